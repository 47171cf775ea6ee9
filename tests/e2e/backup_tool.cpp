// A helper of the end-to-end tests of the online backup, built on the program's own database
// reader and writer.
//   e2e_backup create FILE PASSWORD FIELD=VALUE...  writes a database without records whose
//       header holds the given fields (BackupEnabled, BackupEmail, UploadId, UploadStatus,
//       LastChangeDate, LastUploadStart, LastUploadDone); a date is "now" or "now-DAYS"
//   e2e_backup show FILE PASSWORD   prints the header fields, one FIELD=VALUE a line (dates as
//       OLE Automation dates), then each record's text as Record=TEXT (line breaks as \n)
//   e2e_backup query EMAIL          prints the upload query the server expects for an address
//   e2e_backup now                  prints the time as an OLE Automation date
#include "BuildSettings.h"
#include "database/Database.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

int fail(const QString &message)
{
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
    return 1;
}

QString dateText(double date)
{
    return QString::number(date, 'f', 10);
}

std::optional<double> readDate(const QString &text)
{
    if (text == QLatin1String("now"))
        return VbDate::Now();
    bool ok = false;
    if (text.startsWith(QLatin1String("now-"))) {
        const double days = text.mid(4).toDouble(&ok);
        return ok ? std::optional<double>(VbDate::Now() - days) : std::nullopt;
    }
    const double date = text.toDouble(&ok);
    return ok ? std::optional<double>(date) : std::nullopt;
}

bool setField(DatabaseFile::Header &header, const QString &name, const QString &value)
{
    if (name == QLatin1String("BackupEnabled")) {
        header.BackupEnabled = quint8(value.toUInt());
        return true;
    }
    for (auto [field, text] : {std::pair{"BackupEmail", &header.BackupEmail}, {"UploadId", &header.UploadId},
                               {"UploadStatus", &header.UploadStatus}}) {
        if (name == QLatin1String(field)) {
            *text = value;
            return true;
        }
    }
    for (auto [field, date] : {std::pair{"LastChangeDate", &header.LastChangeDate},
                               {"LastUploadStart", &header.LastUploadStart}, {"LastUploadDone", &header.LastUploadDone}}) {
        if (name == QLatin1String(field)) {
            const std::optional<double> read = readDate(value);
            if (read)
                *date = *read;
            return read.has_value();
        }
    }
    return false;
}

int create(DatabaseState &state, const QString &path, const QString &password, const QStringList &fields)
{
    for (const QString &entry : fields) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals <= 0 || !setField(state.header, entry.left(equals), entry.mid(equals + 1)))
            return fail(QStringLiteral("not a header field: ") + entry);
    }
    const Database::SaveOutcome outcome = Database::WriteDatabase(QString(), path, password);
    if (outcome.result != Database::SaveResult::Saved)
        return fail(QStringLiteral("not written: ") + path + QLatin1Char(' ') + outcome.text);
    return 0;
}

int show(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + path);
    const DatabaseFile::LoadedDatabase loaded =
        DatabaseFile::loadFileBytes(file.readAll(), password, DatabaseFile::defaultCipher(), Crypto::BuiltInPassPhrase(),
                                    VbDate::Now());
    if (loaded.error != DatabaseFile::ReadError::None || !loaded.imageRead)
        return fail(QStringLiteral("not a database that this password opens: ") + path);
    DatabaseFile::Header header;
    DatabaseFile::readHeaderFields(loaded.headerText, header);
    print(QStringLiteral("BackupEnabled=") + QString::number(header.BackupEnabled));
    print(QStringLiteral("BackupEmail=") + header.BackupEmail);
    print(QStringLiteral("UploadId=") + header.UploadId);
    print(QStringLiteral("UploadStatus=") + header.UploadStatus);
    print(QStringLiteral("LastChangeDate=") + dateText(header.LastChangeDate));
    print(QStringLiteral("LastUploadStart=") + dateText(header.LastUploadStart));
    print(QStringLiteral("LastUploadDone=") + dateText(header.LastUploadDone));
    for (QString record : DatabaseFile::splitRecords(loaded.recordsText)) {
        // The body ends at its TAB; the date stamp after it is left out.
        record.truncate(record.lastIndexOf(QLatin1Char('\t')));
        print(QStringLiteral("Record=") + record.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")));
    }
    return 0;
}

// Worked out here from the build settings rather than by the program's upload code: the e-mail
// hash is the MD5 of the salt and the trimmed lower-case address, the machine hash the MD5 of the
// machine serial in signed decimal, both upper-case hexadecimal.
QString expectedQuery(const QString &email)
{
    const auto md5 = [](const QString &text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
    };
    return QStringLiteral("emailhash=") + md5(QString::fromLatin1(BuildSettings::UploadHashSalt) + email.trimmed().toLower())
           + QStringLiteral("&hardwareidhash=") + md5(QString::number(api::MachineSerial()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const ModelContextGuard context;
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("create") && arguments.size() >= 3)
        return create(context->database, arguments.at(1), arguments.at(2), arguments.mid(3));
    if (command == QLatin1String("show") && arguments.size() == 3)
        return show(arguments.at(1), arguments.at(2));
    if (command == QLatin1String("query") && arguments.size() == 2) {
        print(expectedQuery(arguments.at(1)));
        return 0;
    }
    if (command == QLatin1String("now") && arguments.size() == 1) {
        print(dateText(VbDate::Now()));
        return 0;
    }
    return fail(QStringLiteral("usage: e2e_backup create FILE PASSWORD FIELD=VALUE... | show FILE PASSWORD | "
                               "query EMAIL | now"));
}
