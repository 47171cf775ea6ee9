#pragma once

#include "database/Database.h"

namespace TestSupport {

// Opens a database file through the database layer alone, the way an open reads it: the file,
// then, unlocked, its records. No window is involved.
inline Database::OpenOutcome OpenDatabaseFile(const QString &path, const QString &password)
{
    const Database::OpenOutcome outcome = Database::ReadDatabase(path, password, false, {});
    if (outcome.result == Database::OpenResult::Opened)
        static_cast<void>(Database::LoadRecords(outcome));
    return outcome;
}

} // namespace TestSupport
