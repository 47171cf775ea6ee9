#pragma once

#include "database/DatabaseFile.h"
#include "database/RecordList.h"
#include "foundation/Msg.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Opening and saving the notes database: the only reader and the only writer of the file. Both
// work on Database::State().
namespace Database {

// Reads, decrypts and shows the database at Path. An empty password shows its lock panel and
// checks the reminders of its reminder block; the master password (or the quick PIN) unlocks
// it. Outcomes are shown to the user. A call made while another open runs is ignored.
void OpenDatabase(const QString &Path, const QString &Password, bool ClearSearch);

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

// WriteDatabase, with its outcome shown through the database hooks: the saves of editing,
// deleting and acknowledging reminders. Returns the path written, or an empty text.
QString SaveDatabase(const std::optional<QString> &RecordsText = std::nullopt, const QString &Path = QString(),
                     const std::optional<QString> &Password = std::nullopt, bool Compact = false,
                     bool TouchDate = false);

// Records and display order without the deleted records: the survivors keep their order, the
// later records move down by the number of deleted ones before them, and the order loses the
// deleted ones. Vacant slots are kept.
struct CompactedRecords {
    QStringList Records;
    QList<RecordIndex> order;
};
[[nodiscard]] CompactedRecords CompactRecords(const QStringList &records, const QList<RecordIndex> &order);

// Where a database on a removable volume that is gone may be now: the same path below another
// of the given volume roots, the first that exists; empty when none.
[[nodiscard]] QString FindOnOtherVolume(const QString &path, const QStringList &volumeRoots);

// Roots of the removable volumes mounted now.
[[nodiscard]] QStringList RemovableVolumeRoots();

// The safety copy that a compacting save keeps until the new file is in place.
[[nodiscard]] QString SafetyCopyPath(const QString &path);

// The message that tells the user the file read back damaged, naming what is affected.
[[nodiscard]] QString DamageMessage(const DatabaseFile::Damage &damage);

// Where the file as it was read, damaged, is kept before the first save over it:
// "<path>.damaged", or "<path>.damaged-2", "-3", ... when that name is taken.
[[nodiscard]] QString DamagedCopyPath(const QString &path);

} // namespace Database
