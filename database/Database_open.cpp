/*
 * Opens a database file and loads its records into the shared Database::State(). ReadDatabase
 * keeps opens a second apart and resolves a quick PIN. It looks for a missing file on other
 * removable volumes, reads the payload by the trailer rule, and sets the reminder dates, header,
 * password and recent list, returning an OpenOutcome. LoadRecords then splits that outcome's
 * records, checks them for damage and builds the display order and the indexes. CompareWithCopy
 * weighs the outcome against another file read with the same password.
 */
#include "database/Database.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseState.h"

#include "BuildSettings.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QtEndian>

#include <cmath>

namespace Database {
namespace {

// Only this many recent paths are written to the settings; the list in memory may hold more.
constexpr qsizetype RecentSettingCount = 5;

// Exactly four ASCII digits: "0123" counts, while "123" and "12a4" do not.
bool isFourDigits(const QString &text)
{
    return text.size() == 4 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return c >= u'0' && c <= u'9';
           });
}

// Reads a comma-separated setting, trims each item and drops empty ones: " a, ,b" gives a and b.
QStringList listSetting(const QString &key)
{
    QStringList items;
    for (const QString &item : mdlINI::Settings().text(key).split(u',')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

void storeRecentFiles(const DatabaseState &state)
{
    // Written TAB-separated, unlike the comma-separated lists that listSetting reads.
    mdlINI::SetOption(Setting::Recent, state.RecentFiles.mid(0, RecentSettingCount).join(u'\t'));
}

void putFirstInRecentFiles(DatabaseState &state, const QString &path)
{
    // Removes every entry for the same path whatever its letter case, so the path appears once, at
    // the top.
    state.RecentFiles.removeIf([&path](const QString &p) { return p.compare(path, Qt::CaseInsensitive) == 0; });
    state.RecentFiles.prepend(path);
}

// The payload part of an open database file, read where the loader asks.
class FilePayload : public DatabaseFile::PayloadSource {
public:
    // Holds the file by reference, so the QFile must outlive this object, as it does inside
    // readDatabaseFile.
    FilePayload(QFile &file, qint64 length) : m_file(file), m_length(length) {}
    qint64 length() const override { return m_length; }
    QByteArray read(qint64 offset, qint64 count) const override
    {
        // Comparing offset with length minus count rejects reads past the payload without
        // computing offset plus count: length 100, offset 90, count 20 gives 90 > 80, so the
        // result is empty.
        if (offset < 0 || count < 0 || offset > m_length - count || !m_file.seek(offset))
            return {};
        return m_file.read(count);
    }

private:
    QFile &m_file;
    qint64 m_length;
};

// Images from this size on take long enough to decrypt that the lock panel says what goes on.
constexpr qint64 LongOpenImageBytes = qint64(4) << 20;

// The least time between the starts of two opens.
constexpr qint64 ReopenSpacingMs = 1000;

// File read: the payload by the trailer rule, then the loader, which reads only what it needs.
// beforeImage runs just before a whole image is read and decrypted.
DatabaseFile::LoadedDatabase readDatabaseFile(const QString &path, const QString &password, qint64 &fileLength,
                                              const std::function<void(qint64)> &beforeImage)
{
    // Every early return reports Damaged unless the payload location names a more specific error.
    DatabaseFile::LoadedDatabase failed;
    failed.error = DatabaseFile::ReadError::Damaged;
    QFile file;
    if (!api::OpenRegularFile(file, path))
        return failed;
    // Set before the length check, so the caller can tell a too-short file from a damaged one of
    // full length.
    fileLength = file.size();
    if (fileLength < DatabaseFile::MinFileLength || !file.seek(fileLength - 4))
        return failed;
    // The last four bytes are the trailer, a little-endian 32-bit value from which locatePayload
    // finds the payload.
    const QByteArray trailer = file.read(4);
    if (trailer.size() != 4)
        return failed;
    const DatabaseFile::PayloadLocation location
        = DatabaseFile::locatePayload(fileLength, qFromLittleEndian<qint32>(trailer.constData()));
    if (location.error != DatabaseFile::ReadError::None) {
        failed.error = location.error;
        return failed;
    }
    // A payload too large to allocate reads as damaged instead of ending the program.
    try {
        return DatabaseFile::loadPayload(FilePayload(file, location.payloadLength), password,
                                         DatabaseFile::defaultCipher(), Crypto::BuiltInPassPhrase(), VbDate::Now(),
                                         beforeImage);
    } catch (const std::bad_alloc &) {
        return failed;
    }
}

// What tells one damage from another: the text of each broken record (a save keeps it as it
// was read), and the order entries and the header text when those are damaged.
QSet<QString> damageParts(const DatabaseFile::Damage &damage, const QString &headerText, const QStringList &records,
                          const QList<qint32> &orderEntries)
{
    // The r, o and h prefixes keep the three kinds apart, so a record text can never equal an
    // order or header part.
    QSet<QString> parts;
    for (const int index : damage.brokenRecords)
        parts.insert(u'r' + records.at(index));
    if (damage.missingOrdered > 0) {
        // Order entries 3 and 1 give "o3,1,": every entry ends in a comma.
        QString entries(QChar(u'o'));
        for (const qint32 value : orderEntries)
            entries += QString::number(value) + u',';
        parts.insert(entries);
    }
    if (damage.header)
        parts.insert(u'h' + headerText);
    return parts;
}

// True when the copy beside the file, read with the same password, holds every part of the
// damage: the user was told of it when the copy was made.
bool copyHoldsDamage(const QString &path, const QString &password, const QSet<QString> &parts)
{
    const QString copy = DamagedCopyPath(path);
    // A copy that is a symbolic link is not read, so the damage is reported again.
    if (QFileInfo(copy).isSymLink())
        return false;
    qint64 length = 0;
    const DatabaseFile::LoadedDatabase loaded = readDatabaseFile(copy, password, length, {});
    if (!loaded.imageRead)
        return false;
    const QStringList records = DatabaseFile::splitRecords(loaded.recordsText);
    const DatabaseFile::Damage damage = DatabaseFile::findDamage(loaded.headerText, records, loaded.orderEntries);
    // QSet::contains with a set is true only when every part of this damage is also a part of the
    // copy's damage.
    return damageParts(damage, loaded.headerText, records, loaded.orderEntries).contains(parts);
}

} // namespace

QString DamageMessage(const DatabaseFile::Damage &damage)
{
    // Names at most ten records, counted from 1: twelve broken records at indexes 0 to 11 show as
    // 1 to 10 followed by "...".
    constexpr qsizetype NamedRecords = 10;
    QStringList parts;
    if (!damage.brokenRecords.isEmpty()) {
        QStringList numbers;
        for (const int index : damage.brokenRecords.mid(0, NamedRecords))
            numbers.append(QString::number(index + 1));
        if (damage.brokenRecords.size() > NamedRecords)
            numbers.append(QStringLiteral("..."));
        parts.append(mdlLocalize::Translate(Msg::DamagedRecords, numbers.join(QStringLiteral(", "))));
    }
    if (damage.missingOrdered > 0)
        parts.append(mdlLocalize::Translate(Msg::DamagedOrderTable, damage.missingOrdered));
    if (damage.header)
        parts.append(mdlLocalize::Translate(Msg::DamagedHeader));
    return mdlLocalize::Translate(Msg::DatabaseDamagedCopyKept, parts.join(QStringLiteral("; ")));
}

QString FindOnOtherVolume(const QString &path, const QStringList &volumeRoots)
{
    // The volume sits one level below /mnt/ and two below /media/ and /run/media/, where a user
    // level comes first.
    static const QStringList mountParents{QStringLiteral("/media/"), QStringLiteral("/run/media/"),
                                          QStringLiteral("/mnt/")};
    // The part of the path below its volume: /media/<user>/<volume>/..., /run/media/<user>/<volume>/...
    // or /mnt/<volume>/...
    QString rest;
    for (const QString &parent : mountParents) {
        if (!path.startsWith(parent))
            continue;
        const int levels = parent == QStringLiteral("/mnt/") ? 1 : 2;
        qsizetype at = parent.size() - 1;
        // For /media/user/STICK/notes/a.dat, at starts at 6, then finds the slashes at 11 and 17,
        // which leaves rest as notes/a.dat.
        for (int i = 0; i < levels && at >= 0; ++i)
            at = path.indexOf(u'/', at + 1);
        if (at >= 0)
            rest = path.mid(at + 1);
        break;
    }
    // A path outside these parents, or one that ends at the volume itself, has nothing to look
    // for.
    if (rest.isEmpty())
        return QString();
    for (const QString &root : volumeRoots) {
        // With root /run/media/user/OTHER that becomes /run/media/user/OTHER/notes/a.dat; the
        // first existing candidate other than the path itself wins.
        const QString candidate = root.endsWith(u'/') ? root + rest : root + u'/' + rest;
        if (candidate != path && api::PathExists(candidate))
            return candidate;
    }
    return QString();
}

QStringList RemovableVolumeRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Only valid, ready volumes mounted under the same three parents count.
        if (volume.isValid() && volume.isReady()
            && (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/"))
                || root.startsWith(QStringLiteral("/mnt/"))))
            roots.append(root);
    }
    return roots;
}

OpenGuard::OpenGuard(DatabaseState &state) : m_state(state)
{
    // Stays set until release(); while it is set, nothing may save or start another open.
    m_state.OpenInProgress = true;
}

void OpenGuard::release()
{
    m_state.OpenInProgress = false;
}

QString LoadingText(qint64 fileLength)
{
    // Rounds to kilobytes of 1000 bytes: 2,499,600 bytes show as "(2500 KB) ...".
    return mdlLocalize::Translate(Msg::DatabaseCaption, QStringLiteral("(")
                                                            + QString::number(std::lround(double(fileLength) / 1000.0))
                                                            + QStringLiteral(" KB) ..."));
}

OpenOutcome ReadDatabase(const QString &Path, const QString &Password, bool TestMode,
                         const std::function<void(qint64 fileLength)> &beforeLongRead)
{
    // Only the file and header are read here; LoadRecords splits the records afterwards.
    DatabaseState &state = State();
    if (state.LastOpenTime) {
        // Opens are spaced a second apart; a clock set back leaves no interval to go by.
        const qint64 elapsed = state.LastOpenTime->msecsTo(VbDate::currentDateTime());
        // With the last open 300 ms ago it sleeps 700 ms; a negative interval sleeps the full
        // second.
        if (elapsed < ReopenSpacingMs)
            state.sleep(int(elapsed < 0 ? ReopenSpacingMs : ReopenSpacingMs - elapsed));
    }
    // Stamped after the wait, so the next open is spaced from this one's start.
    state.LastOpenTime = VbDate::currentDateTime();

    OpenOutcome outcome;
    QString &path = outcome.path;
    QString &password = outcome.password;
    path = Path;
    password = Password;
    // A 4-digit entry is the quick PIN of this database: right, it stands for the kept password;
    // wrong, the PIN is rejected and the entry is tried as the password.
    if (isFourDigits(password) && state.QuickPin >= 1 && !mdlINI::SettingOn(Setting::DisallowQuickPin)
        && path == state.QuickPinPath) {
        // The entry is accepted when its value equals the PIN or when it is the kept password
        // itself, so "0123" matches a QuickPin of 123.
        if (password.toInt() != state.QuickPin && password != state.QuickPinPassword) {
            outcome.quickPinRejected = true;
        } else {
            password = state.QuickPinPassword;
        }
    }
    if (TestMode && api::GetFileNamePart(path) == QStringLiteral("tavik.dat"))
        password = QString::fromUtf8(BuildSettings::TestPassword);

    // Set before the reset, which clears the records, password and header but keeps the path.
    state.DatabasePath = path;
    state.ResetDatabaseState();

    // Writes the result, the message and its translated text into the outcome and returns a copy;
    // the argument goes into the translation only when one is given.
    const auto failed = [&outcome](OpenResult result, Msg message, const QString &argument = QString()) {
        outcome.result = result;
        outcome.message = message;
        outcome.text = argument.isNull() ? mdlLocalize::Translate(message) : mdlLocalize::Translate(message, argument);
        return outcome;
    };

    if (!api::PathExists(path)) {
        state.DatabasePath.clear();
        const QString found = path.isEmpty() ? QString() : FindOnOtherVolume(path, state.volumeRoots());
        if (!found.isEmpty()) {
            // The found path replaces both the old and the new spelling in the recent list and is
            // stored at once.
            if (!mdlINI::SettingOn(Setting::DisallowRecent)) {
                state.RecentFiles.removeIf([&](const QString &p) {
                    return p.compare(path, Qt::CaseInsensitive) == 0 || p.compare(found, Qt::CaseInsensitive) == 0;
                });
                state.RecentFiles.prepend(found);
                storeRecentFiles(state);
            }
            outcome.foundElsewhere = true;
            path = found;
            state.DatabasePath = found;
        }
    }
    if (!api::PathExists(path)) {
        // With recent files disallowed, the message does not name the path.
        if (mdlINI::SettingOn(Setting::DisallowRecent))
            return failed(OpenResult::FileMissing, Msg::DatabaseUnavailable);
        return failed(OpenResult::FileMissing, Msg::FileNotFound, api::CompactPath(path, true));
    }

    // beforeLongRead runs only for images of 4 MiB or more, and it gets the whole file length for
    // the loading text.
    outcome.loaded = readDatabaseFile(path, password, outcome.fileLength, [&](qint64 imageLength) {
        if (imageLength >= LongOpenImageBytes && beforeLongRead)
            beforeLongRead(outcome.fileLength);
    });
    const DatabaseFile::ReadError error = outcome.loaded.error;
    // A payload that holds nothing is reported before any lock check.
    if (error == DatabaseFile::ReadError::EmptyPayload)
        return failed(OpenResult::EmptyPayload, Msg::DatabaseDamaged);
    // A damaged file below the minimum length is no database at all; longer damaged files are
    // judged only after the lock check.
    if (error == DatabaseFile::ReadError::Damaged && outcome.fileLength < DatabaseFile::MinFileLength)
        return failed(OpenResult::TooShort, Msg::NotADatabaseFile, api::GetFileNamePart(path));

    // The block dates become bare reminders with no record, so a locked database can still report
    // due reminders.
    state.indexes.Events.clear();
    for (const double date : outcome.loaded.blockDates) {
        clsEvent event;
        event.RunDate = date;
        state.indexes.Events.append(event);
    }

    // When the password yields no key, the open stays locked: the block dates are kept, and
    // neither damage nor a wrong password is reported.
    if (DatabaseFile::keyPassword(password).isEmpty()) {
        outcome.result = OpenResult::Locked;
        return outcome;
    }
    if (error == DatabaseFile::ReadError::Damaged)
        return failed(OpenResult::NotADatabase, Msg::NotADatabaseFile, api::GetFileNamePart(path));
    if (error == DatabaseFile::ReadError::WrongPassword) {
        // A wrong password also marks the quick PIN as rejected, whatever was entered.
        outcome.quickPinRejected = true;
        return failed(OpenResult::WrongPassword, Msg::WrongPassword);
    }

    // From here the open has succeeded: the cut-off, the header values and the password are set,
    // and the path becomes the last database in the settings.
    state.EventCutoff = outcome.loaded.eventCutoff;
    DatabaseFile::readHeaderFields(outcome.loaded.headerText, state.header);
    state.MasterPassword = password;
    mdlINI::SetOption(Setting::Database, path);
    if (!mdlINI::SettingOn(Setting::DisallowRecent)) {
        putFirstInRecentFiles(state, path);
        storeRecentFiles(state);
    }
    static_cast<void>(mdlINI::SaveSettings());
    outcome.result = OpenResult::Opened;
    return outcome;
}

CopyComparison CompareWithCopy(const OpenOutcome &database, const QString &copy)
{
    // The open database counts as opening only when it was opened and its image was read.
    const bool databaseOpens = database.result == OpenResult::Opened && database.loaded.imageRead;
    qint64 length = 0;
    // The copy is read with the same password only when that password yields a key.
    const DatabaseFile::LoadedDatabase loaded
        = DatabaseFile::keyPassword(database.password).isEmpty()
              ? DatabaseFile::LoadedDatabase()
              : readDatabaseFile(copy, database.password, length, {});
    if (!loaded.imageRead)
        return databaseOpens ? CopyComparison::CopyDoesNotOpen : CopyComparison::NeitherOpens;
    if (!databaseOpens)
        return CopyComparison::OnlyTheCopyOpens;
    const DatabaseFile::LoadedDatabase &own = database.loaded;
    // Same requires all five parts to be equal, including the block dates and the cut-off; any
    // other difference gives Differ.
    const bool same = own.headerText == loaded.headerText && own.recordsText == loaded.recordsText
                      && own.orderEntries == loaded.orderEntries && own.blockDates == loaded.blockDates
                      && own.eventCutoff == loaded.eventCutoff;
    return same ? CopyComparison::Same : CopyComparison::Differ;
}

LoadedRecords LoadRecords(const OpenOutcome &opened)
{
    DatabaseState &state = State();
    const DatabaseFile::LoadedDatabase &loaded = opened.loaded;
    // The records' reminder lines replace the bare dates of the block.
    state.indexes.Events.clear();
    state.list.Records = DatabaseFile::splitRecords(loaded.recordsText);
    LoadedRecords result;
    result.damage = DatabaseFile::findDamage(loaded.headerText, state.list.Records, loaded.orderEntries);
    const DatabaseFile::Damage &damage = result.damage;
    // Damage is reported only when the copy beside the file lacks some part of it; a copy that
    // holds all of it means the user was already told.
    if (damage.any()
        && !copyHoldsDamage(opened.path, opened.password,
                            damageParts(damage, loaded.headerText, state.list.Records, loaded.orderEntries))) {
        result.tellDamage = true;
        // When no copy is kept now, DamagedFile makes the first save over the file copy it
        // beforehand.
        if (!KeepDamagedCopy(opened.path))
            state.DamagedFile = opened.path;
    }
    // The stored order table is turned into record indexes against the record count and added in
    // that order.
    for (const int index : DatabaseFile::orderFromEntries(loaded.orderEntries, state.list.Records.size()))
        state.list.RecOrder.add(RecordIndex(index));
    // The reminders are checked as the records show; the other lists are built meanwhile.
    state.indexes.IndexEventsOfAll(state.list);
    // The default tags and parameters come from comma-separated settings.
    state.indexes.BuildListsLater(state.list.Records, listSetting(Setting::DefaultParams),
                                  listSetting(Setting::DefaultTags));
    return result;
}

ListMode::Value StoredSortMode(bool calcHistoryEmpty)
{
    // Stored per database under SortPrefix plus its DatabaseId; DisplayOrder when nothing is
    // stored.
    const int sortMode =
        mdlINI::GetOption(Setting::SortPrefix + State().header.DatabaseId, int(ListMode::DisplayOrder)).toInt();
    // The reminders and the deleted records are never reopened, nor an empty calculator.
    if (sortMode < 0 || sortMode >= ListMode::Count || sortMode == ListMode::Reminders || sortMode == ListMode::Deleted
        || (sortMode == ListMode::Calculator && calcHistoryEmpty))
        return ListMode::DisplayOrder;
    return static_cast<ListMode::Value>(sortMode);
}

} // namespace Database
