#pragma once

// The open database's state as the model and application control change it. This folder is on
// the include roots of database/ and app/ alone: the layers above read the state through
// Database::StateView() and change it only by calling procedures of application control.
class DatabaseState;

namespace Database {

// The program's database state, which the application context installs.
[[nodiscard]] DatabaseState &State();

// Installs a state (nullptr: none) and returns the one installed before. The model context guard
// (database/ModelContext.h) is the one caller.
DatabaseState *SetState(DatabaseState *state);

} // namespace Database
