#pragma once

#include "database/Database.h"
#include "database/DatabaseState.h"

#include <QStringList>

namespace TestSupport {

// Makes a database state repeatable and quick for tests: a fixed random value, no pauses
// between tries, and no other volumes to look for a missing file on.
inline void MakeRepeatable(DatabaseState &state)
{
    state.random = [] { return 0.5; };
    state.sleep = [](int) {};
    state.volumeRoots = [] { return QStringList(); };
}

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
