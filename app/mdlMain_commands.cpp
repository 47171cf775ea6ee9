/*
 * Decides which toolbar buttons and menu entries are usable and applies that to the command bar.
 * ComputeCommandState is a pure function of CommandInputs. RefreshCommands gathers the window
 * mode, database and editor state, computes the result and pushes every button and menu state to
 * the view. The setters skip redundant work: enabling compares with the view's current state, and
 * pressing compares with the copy in State().ButtonStates. That copy is updated even without a
 * command bar, so it stays the reference.
 */
#include "app/mdlMain.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain_edit.h"
#include "app/CommandBarView.h"
#include "app/EditorPanelView.h"
#include "app/RecordsPanelView.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "database/DatabaseState.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

namespace mdlMain {

CommandState ComputeCommandState(const CommandInputs &in)
{
    CommandState cs;
    const bool edit = in.mode == WindowMode::Edit;
    const bool main = in.mode == WindowMode::Main;
    cs.buttonEnabled[ToolbarButton::Lock] = !edit && in.hasDatabasePath;
    for (const ToolbarButton button : {ToolbarButton::NewRecord, ToolbarButton::Copy, ToolbarButton::Paste})
        cs.buttonEnabled[button] = !in.noDatabase;
    // Delete acts on the current record in Main mode and on the editor's selection in Edit mode.
    // In any other mode, or without a database, it is disabled and the tip stays empty, which
    // RefreshCommands then leaves unchanged on the button.
    bool deleteEnabled = false;
    if (!in.noDatabase && main) {
        deleteEnabled = in.currentRecordUsable;
        cs.deleteTip = mdlLocalize::Translate(Msg::DeleteRecordTip);
    } else if (!in.noDatabase && edit) {
        deleteEnabled = in.editorHasSelection;
        cs.deleteTip = mdlLocalize::Translate(Msg::DeleteSelectionTip);
    }
    cs.buttonEnabled[ToolbarButton::Delete] = deleteEnabled;
    // Lock shows pressed when a database path is known but NoDatabase holds.
    cs.lockPressed = in.noDatabase && in.hasDatabasePath;

    auto &menu = cs.menuEnabled;
    menu[MenuEntry::Change] = !in.noDatabase && !edit;
    for (const MenuEntry entry : {MenuEntry::StartPage, MenuEntry::Create, MenuEntry::Open, MenuEntry::About, MenuEntry::Exit})
        menu[entry] = !edit;
    // These two entries stay usable in every mode, even without a database.
    menu[MenuEntry::BackupRestore] = true;
    menu[MenuEntry::Restore] = true;
    for (const MenuEntry entry : {MenuEntry::Backup, MenuEntry::Upload, MenuEntry::Tools, MenuEntry::FileInfo})
        menu[entry] = main;
    menu[MenuEntry::QuickPin] = main && in.quickPinAllowed;
    // Settings opens from the main, lock and start modes, but not while editing.
    menu[MenuEntry::Settings] =
        main || in.mode == WindowMode::Lock || in.mode == WindowMode::Start;
    return cs;
}

void RefreshCommands()
{
    CommandBarView *view = Views().commandBar;
    if (view == nullptr)
        return;
    const DatabaseState &db = Database::State();
    CommandInputs in;
    in.mode = State().Mode;
    in.noDatabase = NoDatabase();
    in.hasDatabasePath = HasDatabasePath();
    const RecordIndex current = RecordIndex::fromNumber(db.CurrentRecord);
    // A usable record must be valid in the list and not deleted; a CurrentRecord of 0 fails the
    // first test.
    in.currentRecordUsable = db.list.isValid(current) && !db.list.IsRecordDeleted(current);
    const EditorPanelView *editor = Views().editorPanel;
    in.editorHasSelection = editor != nullptr && editor->editorSelLength() != 0;
    in.quickPinAllowed = !mdlINI::SettingOn(Setting::DisallowQuickPin);
    const CommandState cs = ComputeCommandState(in);
    for (auto it = cs.buttonEnabled.cbegin(); it != cs.buttonEnabled.cend(); ++it)
        SetToolbarButtonEnabled(it.key(), it.value());
    if (!cs.deleteTip.isEmpty())
        view->setToolbarButtonTip(ToolbarButton::Delete, cs.deleteTip);
    SetToolbarButtonPressed(ToolbarButton::Lock, cs.lockPressed);
    for (auto it = cs.menuEnabled.cbegin(); it != cs.menuEnabled.cend(); ++it)
        view->setMenuEnabled(it.key(), it.value());
}

void SetToolbarButtonEnabled(ToolbarButton button, bool value)
{
    CommandBarView *view = Views().commandBar;
    if (view != nullptr && view->toolbarButtonEnabled(button) != value)
        view->setToolbarButtonEnabled(button, value);
}

void SetToolbarButtonPressed(ToolbarButton button, bool value)
{
    // The stored state is compared first, so repeated calls with the same value touch neither the
    // view nor the state.
    bool &pressed = State().ButtonStates.at(ToolbarIndex(button));
    if (pressed == value)
        return;
    if (CommandBarView *view = Views().commandBar)
        view->setToolbarButtonPressed(button, value);
    pressed = value;
}

void ShowSearchPanel(bool show)
{
    RecordsPanelView *view = Views().recordsPanel;
    if (view == nullptr)
        return;
    view->setFileStartVisible(show);
    // Showing the search panel also calls SetLockInfo(false).
    if (show)
        SetLockInfo(false);
}

void ClearSearchBox()
{
    if (RecordsPanelView *view = Views().recordsPanel)
        view->clearSearchBox();
}

} // namespace mdlMain

namespace mdlMain {

// Every call marks the edit changed. With AutoSave on, the timer is stopped and started again, so
// its countdown begins anew from each change.
void RestartAutoSaveTimer()
{
    MarkEditChanged();
    if (!mdlINI::SettingOn(Setting::AutoSave))
        return;
    if (EditorPanelView *view = Views().editorPanel) {
        view->SetAutoSaveTimer(false);
        view->SetAutoSaveTimer(true);
    }
}

} // namespace mdlMain
