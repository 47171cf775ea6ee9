#include "database/DatabaseState.h"

#include "database/Database.h"

#include <QRandomGenerator>
#include <QThread>

DatabaseState::DatabaseState()
    : random([] { return QRandomGenerator::global()->generateDouble(); }),
      sleep([](int milliseconds) { QThread::msleep(milliseconds); }),
      volumeRoots(&Database::RemovableVolumeRoots)
{
}

void DatabaseState::ResetDatabaseState()
{
    list.clear();
    indexes.clear();
    MasterPassword.clear();
    // LastChangeDate and UploadStatus go too: a header that lacks them must not inherit the
    // previous database's backup state.
    header = DatabaseFile::Header();
}

namespace Database {
namespace {
DatabaseState *g_installed = nullptr;
} // namespace

DatabaseState &State()
{
    static DatabaseState own;
    return g_installed != nullptr ? *g_installed : own;
}

void SetState(DatabaseState *state)
{
    g_installed = state;
}

} // namespace Database
