#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/internal/DatabaseStateAccess.h"

namespace Database {

SaveOutcome WriteDatabaseCopy(const QString &path)
{
    if (path.isEmpty())
        return {};
    DatabaseState &state = State();
    // The open database's own file was not written: its changes stay marked for the next save.
    const bool modified = state.list.Modified;
    SaveOutcome outcome = WriteDatabase(std::nullopt, path);
    state.list.Modified = modified;
    return outcome;
}

} // namespace Database
