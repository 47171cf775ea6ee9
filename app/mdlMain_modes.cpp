/*
 * Keeps the main window's state and view pointers and switches the window between its modes.
 * State() hands out the installed MainState and fills its clock on first use; SetState and
 * SetViews install replacements. SetMode stores the mode, builds a ModeView through ModeViewFor
 * from the mode, settings and database state, and hands it to the mode panels. Any view pointer
 * may be null, so each use checks it first.
 */
#include "app/mdlMain.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"
#include "app/mdlMain_export.h"
#include "app/RecordsPanelView.h"

#include "database/DatabaseState.h"
#include "foundation/ContextSlot.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

namespace mdlMain {
namespace {

ContextSlot<MainState> g_state("mdlMain::State()");
MainWindowViews g_views;

} // namespace

MainState &State()
{
    MainState &state = g_state.get();
    // A state installed without a clock gets VbDate::Timer here, so every caller of State finds
    // one set.
    if (!state.clock)
        state.clock = VbDate::Timer;
    return state;
}

const MainState &StateView()
{
    return State();
}

MainState *SetState(MainState *state)
{
    return g_state.install(state);
}

MainWindowViews SetViews(const MainWindowViews &views)
{
    // Returns the views installed before, so a caller can put them back.
    return std::exchange(g_views, views);
}

const MainWindowViews &Views()
{
    return g_views;
}

bool NoDatabase()
{
    // Holding no master password counts as no database, even when a path is known.
    return Database::State().MasterPassword.isEmpty();
}

bool HasDatabasePath()
{
    return !Database::State().DatabasePath.isEmpty();
}

// Depends only on its arguments: for example, Edit with autoSave on gives no Save panel, and an
// empty caption falls back to the translated edit caption.
ModeView ModeViewFor(WindowMode mode, const QString &caption, bool hasDatabasePath, bool pinAllowed,
                     bool autoSave, const MainState &state)
{
    ModeView view;
    const QColor black(0, 0, 0);
    switch (mode) {
    case WindowMode::None:
        break;
    case WindowMode::Main:
        view.pctMain = true;
        view.pctInfo = true;
        view.focus = ModeView::Focus::RecordsUnlessSearch;
        break;
    case WindowMode::Edit:
        view.pctEdit = true;
        view.pctInfo = true;
        view.pctCaption = true;
        view.pctSave = !autoSave;
        view.pctCaptionClose = true;
        view.caption = caption.isEmpty() ? mdlLocalize::Translate(Msg::EditRecordCaption) : caption;
        view.captionColor = state.ColorGrey;
        break;
    case WindowMode::Lock:
        view.pctLock = true;
        view.pctPin = pinAllowed;
        view.focus = ModeView::Focus::Password;
        break;
    case WindowMode::New:
        view.pctNew = true;
        view.pctCaption = true;
        view.pctCaptionClose = true;
        view.caption = mdlLocalize::Translate(Msg::CreateDatabaseCaption);
        view.captionColor = black;
        break;
    case WindowMode::Change:
        view.pctChange = true;
        view.pctCaption = true;
        view.pctCaptionClose = true;
        view.captionColor = black;
        break;
    case WindowMode::Start:
        view.pctStart = true;
        view.pctCaption = true;
        // The start page can be closed only when a database path is set.
        view.pctCaptionClose = hasDatabasePath;
        view.caption = mdlLocalize::Translate(Msg::WelcomeCaption);
        view.captionColor = state.ColorGrey;
        break;
    }
    return view;
}

void ArrangeCaption()
{
    MainState &state = State();
    // The alert icon shows only in Main mode while the lock info is on.
    if (g_views.modePanels != nullptr)
        g_views.modePanels->setAlertIconVisible(state.Mode == WindowMode::Main && state.LockInfoShown);
}

void SetLockInfo(bool show)
{
    MainState &state = State();
    state.LockInfoShown = show;
    ArrangeCaption();
    if (g_views.recordsPanel != nullptr)
        g_views.recordsPanel->setLockInfo(show, mdlLocalize::Translate(Msg::DueRemindersNotice), state.ColorLightBlue);
}

void SetMode(WindowMode newMode, const QString &caption)
{
    MainState &state = State();
    state.Mode = newMode;
    ArrangeCaption();
    const DatabaseState &db = Database::State();
    // A quick PIN of 0 leaves the PIN entry off, whatever the setting says.
    const bool pinAllowed = db.QuickPin >= 1 && !mdlINI::SettingOn(Setting::DisallowQuickPin);
    const ModeView view = ModeViewFor(newMode, caption, HasDatabasePath(), pinAllowed,
                                      mdlINI::SettingOn(Setting::AutoSave), state);
    if (newMode == WindowMode::Main || newMode == WindowMode::Edit)
        ShowSearchPanel(false);
    if (g_views.modePanels != nullptr)
        g_views.modePanels->applyMode(view);
    if (newMode == WindowMode::Main) {
        // The stored lock info is sent to the records panel again for the Main layout.
        SetLockInfo(state.LockInfoShown);
        ToggleCopyStack();
    }
    RefreshCommands();
    if (g_views.modePanels != nullptr)
        g_views.modePanels->Form_Resize();
    ArrangeCaption();
}

} // namespace mdlMain
