#pragma once

#include "database/Database.h"

#include <QString>

#include <optional>

// Opening and saving as the user sees them: the database layer decides and does the work, these
// procedures turn its outcome into modes, messages and views.
namespace mdlMain {

// Reads, decrypts and shows the database at Path. An edit in progress is settled and a changed
// database saved first; when it cannot be saved and the user keeps the changes, nothing is read.
// An unlock names the recovery files not named yet. An empty password shows its lock panel and checks the reminders of its
// reminder block; the master password (or the quick PIN) unlocks it and lists its records.
// Failures are told on the lock panel. A call made while another open runs is ignored.
void OpenDatabase(const QString &Path, const QString &Password, bool ClearSearch);

// The lock panel's request: the database it shows is opened with password, its master password
// or its quick PIN.
void UnlockDatabase(const QString &password);

// The records of the unlocked database: listed in its stored order, or the reminders that are
// due; an empty database shows the start page.
void ShowOpenedRecords(bool clearSearch);

// Writes the database file (Database::WriteDatabase, same arguments) and shows the outcome.
// Returns the path written, or an empty text when nothing was written.
QString SaveDatabase(const std::optional<QString> &RecordsText = std::nullopt, const QString &Path = QString(),
                     const std::optional<QString> &Password = std::nullopt, bool Compact = false,
                     bool TouchDate = false);

// A failure goes to a message box with the system's reason; a save shows "saved" in the status
// line and lists compacted records anew; the backup icon follows the file.
void ShowSaveOutcome(const Database::SaveOutcome &outcome);

// Before the open database is dropped (another one opened, a lock, the program ending): unsaved
// changes are written. When they cannot be and the user is there, one box names the failure and
// asks whether to go on and lose them (default No); when nobody can answer, nothing is shown
// and the same encrypted image goes to a recovery file instead. True: the caller may drop the
// database, whose changes count as settled. False: the changes are still only in memory (the
// user chose to stay, or not even a recovery file could be written) and the caller must keep it.
[[nodiscard]] bool SaveBeforeLeaving(bool userPresent);

// The private folder of the recovery files: <data home>/Korvanlet/recovery.
[[nodiscard]] QString RecoveryFolder();
// Writes the open database to a new file in the recovery folder (folder 0700, file 0600), named
// after the database and the time. Returns its path; empty when it could not be written.
[[nodiscard]] QString WriteRecoveryFile();
// Names the recovery files written since the last time they were named, once, in one box.
void TellRecoveryFiles();

} // namespace mdlMain
