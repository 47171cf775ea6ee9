// The database layer built and linked alone: every object of its library, with the layers below
// and Qt Core, and nothing of the layers above (an upward call made by a declaration of its own
// would find no definition here and the link would fail). It saves a database and opens it again,
// then makes sure that no library of Qt's window modules was loaded on the way.

#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "foundation/VbDate.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "database alone: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const QTemporaryDir dir;
    if (!dir.isValid())
        return fail("no temporary folder");
    const QString path = dir.filePath(QStringLiteral("alone.dat"));
    const QString password = QStringLiteral("alone-password");
    const QStringList records{
        QStringLiteral("Bank\r\nLogin: jane") + QChar(u'\t') + VbDate::DateToStamp(45306.25),
        QStringLiteral("Shop\r\nTags: food") + QChar(u'\t') + VbDate::DateToStamp(45292.5),
    };

    ModelContextGuard context;
    DatabaseState &state = context->database;
    state.random = [] { return 0.5; };
    state.sleep = [](int) {};
    state.volumeRoots = [] { return QStringList(); };

    state.list.Records = records;
    const Database::SaveOutcome saved = Database::WriteDatabase(std::nullopt, path, password);
    if (saved.result != Database::SaveResult::Saved || !QFile::exists(path))
        return fail("the save did not write the file");

    state.ResetDatabaseState();
    const Database::OpenOutcome opened = Database::ReadDatabase(path, password, false, [](qint64) {});
    if (opened.result != Database::OpenResult::Opened)
        return fail("the open did not unlock the file");
    (void)Database::LoadRecords(opened);
    if (state.list.Records != records)
        return fail("the records read differ from those written");

    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return fail("cannot read the process's mappings");
    const QByteArray mapped = maps.readAll();
    for (const char *module : {"libQt6Gui", "libQt6Widgets"}) {
        if (mapped.contains(module)) {
            std::fprintf(stderr, "database alone: %s is loaded\n", module);
            return 1;
        }
    }
    std::printf("database alone: saved and opened %lld records\n", static_cast<long long>(records.size()));
    return 0;
}
