#pragma once

#include "database/Database.h"

#include <QString>

#include <optional>

// Opening and saving as the user sees them: the database layer decides and does the work, these
// procedures turn its outcome into modes, messages and views.
namespace mdlMain {

// Reads, decrypts and shows the database at Path. An edit in progress is settled and a changed
// database saved first. An empty password shows its lock panel and checks the reminders of its
// reminder block; the master password (or the quick PIN) unlocks it and lists its records.
// Failures are told on the lock panel. A call made while another open runs is ignored.
void OpenDatabase(const QString &Path, const QString &Password, bool ClearSearch);

// Writes the database file (Database::WriteDatabase, same arguments) and shows the outcome.
// Returns the path written, or an empty text when nothing was written.
QString SaveDatabase(const std::optional<QString> &RecordsText = std::nullopt, const QString &Path = QString(),
                     const std::optional<QString> &Password = std::nullopt, bool Compact = false,
                     bool TouchDate = false);

// A failure goes to a message box with the system's reason; a save shows "saved" in the status
// line and lists compacted records anew; the backup icon follows the file.
void ShowSaveOutcome(const Database::SaveOutcome &outcome);

} // namespace mdlMain
