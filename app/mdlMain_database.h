#pragma once

#include "database/Database.h"

#include <QString>

#include <optional>

// Opening and saving as the user sees them: the database layer decides and does the work, these
// procedures turn its outcome into modes, messages and views.
namespace mdlMain {

// Writes the database file (Database::WriteDatabase, same arguments) and shows the outcome.
// Returns the path written, or an empty text when nothing was written.
QString SaveDatabase(const std::optional<QString> &RecordsText = std::nullopt, const QString &Path = QString(),
                     const std::optional<QString> &Password = std::nullopt, bool Compact = false,
                     bool TouchDate = false);

// A failure goes to a message box with the system's reason; a save shows "saved" in the status
// line and lists compacted records anew; the backup icon follows the file.
void ShowSaveOutcome(const Database::SaveOutcome &outcome);

} // namespace mdlMain
