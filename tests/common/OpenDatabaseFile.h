#pragma once

#include "database/Database.h"
#include "database/DatabaseState.h"

#include <QStringList>

#include <gtest/gtest.h>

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
// then, unlocked, its records. No window is involved. The files these tests write are sound: any
// damage the open finds fails the test.
inline Database::OpenOutcome OpenDatabaseFile(const QString &path, const QString &password)
{
    const Database::OpenOutcome outcome = Database::ReadDatabase(path, password, false, {});
    if (outcome.result == Database::OpenResult::Opened) {
        const Database::LoadedRecords loaded = Database::LoadRecords(outcome);
        EXPECT_FALSE(loaded.damage.any()) << "the file read back damaged: " << Database::DamageMessage(loaded.damage).toStdString();
        EXPECT_FALSE(loaded.tellDamage);
    }
    return outcome;
}

} // namespace TestSupport
