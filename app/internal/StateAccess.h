#pragma once

// The application's states as application control changes them. This folder is on the include
// root of app/ alone: the window layer reads the states through the const accessors
// (mdlMain::StateView(), StartupView(), SearchesView(), mdlTemplates::StateView()) and changes
// them only by calling procedures of application control.
class RecordsView;
struct MainState;
struct StartupState;
struct IconState;
struct BackupState;
struct TimerState;

namespace mdlMain {
struct SearchState;
} // namespace mdlMain
namespace mdlTemplates {
struct TemplatesState;
} // namespace mdlTemplates

// Each state's accessor, and its installer: it installs a state (nullptr: none) and returns the
// one installed before. The context guard (app/AppContext.h) is the installers' one caller.
namespace mdlMain {

[[nodiscard]] MainState &State();
MainState *SetState(MainState *state);

[[nodiscard]] StartupState &Startup();
StartupState *SetStartup(StartupState *state);

[[nodiscard]] SearchState &Searches();
SearchState *SetSearches(SearchState *state);

[[nodiscard]] BackupState &Backup();
BackupState *SetBackup(BackupState *state);

[[nodiscard]] TimerState &Timers();
TimerState *SetTimers(TimerState *state);

// The records view (installed with RecordsView::setInstance).
[[nodiscard]] RecordsView &RecordsViewState();

} // namespace mdlMain

namespace mdlTemplates {

[[nodiscard]] TemplatesState &State();
TemplatesState *SetState(TemplatesState *state);

} // namespace mdlTemplates

namespace mdlIcon {

[[nodiscard]] IconState &State();
IconState *SetState(IconState *state);

} // namespace mdlIcon
