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

// Writes the open database to a new recovery file (folder 0700, file 0600) named after the
// database and the time, in the first of the recovery folders that takes it. Returns its path;
// empty when no folder took it.
[[nodiscard]] QString WriteRecoveryFile();
// Names, in one box, every recovery file the user has not dealt with yet, says how to get its
// records back and offers to open the first one now. A recovery file is dealt with once the user
// has unlocked it in the program (or moved it away); none is ever deleted here. The copies of
// unfinished writes in place are not among them: the open of their database tells them. What
// cut writes left in the recovery folders (temporary files, records without their copy) goes.
void TellRecoveryFiles();
// A question about recovery files, shown over the main window; the box takes no key typed before
// it appeared (the rest of a password, a held Enter), so only a deliberate key answers it.
[[nodiscard]] int AskAboutRecovery(const QString &text, int style);

} // namespace mdlMain
