#pragma once

#include "database/DatabaseFile.h"
#include "database/ListMode.h"
#include "database/RecordList.h"
#include "foundation/Msg.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DatabaseState;

// Opening and saving the notes database: the only reader and the only writer of the file. Both
// work on Database::State().
namespace Database {

// Marks an open as running for its lifetime, so that nothing saves a half-loaded database or
// starts another open from the events that run meanwhile.
class OpenGuard {
public:
    explicit OpenGuard(DatabaseState &state);
    ~OpenGuard() { release(); }
    OpenGuard(const OpenGuard &) = delete;
    OpenGuard &operator=(const OpenGuard &) = delete;
    void release();

private:
    DatabaseState &m_state;
};

// How the read of a database file ended, in the order of its checks.
enum class OpenResult {
    FileMissing,   // nothing at the path, nor on another volume
    EmptyPayload,  // the trailer leaves no payload: the file is damaged
    TooShort,      // too short to be a database file
    Locked,        // no password: only the reminder block was read
    NotADatabase,  // the file cannot be read as a database
    WrongPassword, // the password does not fit; a quick PIN is forgotten
    Opened,        // unlocked: LoadRecords reads its records next
};

struct OpenOutcome {
    OpenResult result = OpenResult::FileMissing;
    // A failure's message for the lock panel's error line, and its text.
    std::optional<Msg> message;
    QString text;
    // The file read: the path asked for, or where it was found on another volume; empty when
    // no path was given.
    QString path;
    // The file was found on another volume: the recent list names it now.
    bool foundElsewhere = false;
    qint64 fileLength = 0;
    // The password used: the one given, the one a quick PIN stands for, or the test password.
    QString password;
    // The kept quick PIN no longer holds: a 4-digit entry for it was wrong, or the password was.
    // Application control forgets it.
    bool quickPinRejected = false;
    DatabaseFile::LoadedDatabase loaded;
};

// The first step of an open: waits out the second since the previous open, resolves a quick PIN
// (a wrong one is tried as the password and rejected, as it is by a wrong password),
// forgets the open database, then finds, reads and decrypts the file at Path. The dates of the
// reminder block become the reminders. Opened, the database is the open one: its master
// password, header and reminder cut-off are kept, and it becomes the last database and the first
// of the recent list. TestMode opens the test database with the test password. beforeLongRead
// runs with the file's length just before a decryption that takes long. Shows nothing.
[[nodiscard]] OpenOutcome ReadDatabase(const QString &Path, const QString &Password, bool TestMode,
                                       const std::function<void(qint64 fileLength)> &beforeLongRead);

// How the copy of an unfinished write in place (Recovery.h) stands to its database as the first
// step of an open read it: the copy is read with the same password.
enum class CopyComparison {
    Same,             // both open and hold the same header, records, order and reminders
    Differ,           // both open and differ
    OnlyTheCopyOpens, // the database does not open (cut part-way), the copy does
    CopyDoesNotOpen,  // the database opens, the copy does not (another password at that save)
    NeitherOpens,     // most likely a mistyped password
};
[[nodiscard]] CopyComparison CompareWithCopy(const OpenOutcome &database, const QString &copy);

// What the second step of an open found damaged in the file.
struct LoadedRecords {
    DatabaseFile::Damage damage;
    // The damage is news to the user: DamageMessage tells it. A damage that the copy beside the
    // file (DamagedCopyPath) already holds was told when that copy was made and is not told again.
    bool tellDamage = false;
};

// The second step of an open that ended Opened: the records, their order and their indexes,
// with the default parameters and tags of the settings. A damage not told before is told once:
// the file as it was found replaces the copy beside it (or, when that cannot be made now, is
// copied before the first save over it).
[[nodiscard]] LoadedRecords LoadRecords(const OpenOutcome &opened);

// The list an opened database shows first: its stored record order, or the calculator history
// when that has something to show; the reminders and the deleted records are lists one visits.
[[nodiscard]] ListMode::Value StoredSortMode(bool calcHistoryEmpty);

// The busy text of an open: "Database (<n> KB) ...".
[[nodiscard]] QString LoadingText(qint64 fileLength);

// How a write of the database file ended.
enum class SaveResult {
    Saved,
    NotWritten, // no path, no password (a locked database), or an open is running
    Failed,     // the old file is kept as it was and Modified stays set
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotWritten;
    // The file written (Saved only).
    QString path;
    // Failed: the message to tell the user, its text with its file name and the system's
    // reason (errorString()) appended when there is one, and that reason alone.
    std::optional<Msg> message;
    QString text;
    QString reason;
    // A failure of the cipher library (of the image, or of the reminder block, which a save goes
    // on without): its message, which application control shows before anything else.
    QString cipherError;
    // Failed in the middle of a write in place: the recovery file that holds the complete new
    // database (the file itself may be cut part-way).
    QString recoveryCopy;
    // Saved by a compacting save: the records were renumbered, lists show them anew.
    bool compacted = false;
    // The backup icon shows the file's state afresh.
    bool refreshBackupStatus = false;
};

// Encrypts and writes the database file. RecordsText replaces the joined records (a new
// database passes an empty text); Path and Password default to the open database's. Compact
// drops the deleted records, behind a ".bac" copy of the old file. TouchDate sets the last-change
// date to now. A failure leaves Modified set, so that the next save tries again. Nothing is shown:
// application control tells the user the outcome.
[[nodiscard]] SaveOutcome WriteDatabase(const std::optional<QString> &RecordsText = std::nullopt,
                                        const QString &Path = QString(),
                                        const std::optional<QString> &Password = std::nullopt, bool Compact = false,
                                        bool TouchDate = false);

// Writes a new, empty database file at path under password, with header values of its own; the
// open database and its state are left as they are, whatever the outcome.
[[nodiscard]] SaveOutcome CreateDatabaseFile(const QString &path, const QString &password);

// Writes the open database, the same encrypted bytes a save writes, to another file (created
// owner-only); the open database's file and its changed mark are left as they are.
[[nodiscard]] SaveOutcome WriteDatabaseCopy(const QString &path);

// Records and display order without the deleted records: the survivors keep their order, the
// later records move down by the number of deleted ones before them, and the order loses the
// deleted ones. Vacant slots are kept.
struct CompactedRecords {
    QStringList Records;
    QList<RecordIndex> order;
};
[[nodiscard]] CompactedRecords CompactRecords(const QStringList &records, const QList<RecordIndex> &order);

// What a save writes, decided from the state before anything touches the disk: the file, the
// key (the password trimmed), the records text, and for a compacting save the records and order
// that replace the state's once the file is written.
struct SavePlan {
    QString path;
    QString key;
    QString recordsText;
    std::optional<CompactedRecords> compacted;
    bool creating = false; // no file at the path yet
};
// The plan of a save to path (not empty); nothing when the key is empty (a locked database is
// never written). Changes nothing.
[[nodiscard]] std::optional<SavePlan> PlanSave(const DatabaseState &state, const std::optional<QString> &RecordsText,
                                               const QString &path, const std::optional<QString> &Password,
                                               bool Compact);
// The encrypted image of the header, the plan's records, the reminder cut-off and the display
// order, the reminder block and its length, as the file holds them before its trailer; nothing
// when the image cannot be encrypted. cipherError receives the message of a failure of the cipher
// library ("" when there was none).
[[nodiscard]] std::optional<QByteArray> BuildPayload(const DatabaseState &state, const SavePlan &plan,
                                                     QString &cipherError);

// Where a database on a removable volume that is gone may be now: the same path below another
// of the given volume roots, the first that exists; empty when none.
[[nodiscard]] QString FindOnOtherVolume(const QString &path, const QStringList &volumeRoots);

// Roots of the removable volumes mounted now.
[[nodiscard]] QStringList RemovableVolumeRoots();

// The safety copy that a compacting save keeps until the new file is in place.
[[nodiscard]] QString SafetyCopyPath(const QString &path);

// The message that tells the user the file read back damaged, naming what is affected.
[[nodiscard]] QString DamageMessage(const DatabaseFile::Damage &damage);

// Where the file as it was found damaged is kept: "<path>.damaged", one copy per file, replaced
// by the next damage that is told.
[[nodiscard]] QString DamagedCopyPath(const QString &path);

// Copies the file as it is now to DamagedCopyPath, replacing the copy there; a link or anything
// but a regular file at that name is left alone, and the copy then fails.
[[nodiscard]] bool KeepDamagedCopy(const QString &path);

} // namespace Database
