#include "database/DatabaseState.h"

#include "database/Database.h"
#include "foundation/ContextSlot.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

DatabaseState::DatabaseState()
    : random([] { return QRandomGenerator::global()->generateDouble(); }),
      sleep([](int milliseconds) {
          QEventLoop loop;
          QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
          loop.exec(QEventLoop::ExcludeUserInputEvents);
      }),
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
    // The block of a locked database holds only its own unacknowledged reminders; another
    // database's cut-off must not hide them.
    EventCutoff = 0;
    EventsDue = false;
    DamagedFile.clear();
    UnfinishedWriteCopies.clear();
    CurrentRecord = 0;
    SavedCurrentRecord = 0;
    AutoSavedRecord = 0;
    EditDirty = false;
    EditUndo.clear();
    TagPositions.clear();
    // Its indexes would restore unrelated records of the next database.
    RecordUndo.clear();
}

namespace Database {
namespace {
ContextSlot<DatabaseState> g_state("Database::State()");
} // namespace

DatabaseState &State()
{
    return g_state.get();
}

const DatabaseState &StateView()
{
    return State();
}

const RecordIndexes &IndexLists()
{
    RecordIndexes &indexes = State().indexes;
    indexes.EnsureLists();
    return indexes;
}

DatabaseState *SetState(DatabaseState *state)
{
    return g_state.install(state);
}

} // namespace Database
