#include "app/mdlMain_startup.h"

#include "app/EditorControl.h"
#include "app/EditorPanelView.h"
#include "app/FrontView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_export.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Database_edit.h"
#include "database/Recovery.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/api_dialogs.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/MessageBoxPresenter.h"

#include <QCoreApplication>

namespace mdlMain {
namespace {

// The steps of an exit once the database is settled: the tray icon, the forms, the channel and
// the settings go, a restarted copy starts or the starter is told, and the process ends.
void finishExit(bool restart, bool hidden)
{
    StartupState &state = Startup();
    state.leaving = true;
    ProgramForms *forms = Forms();
    // A hidden value the program put or selected on the clipboard does not outlive it.
    TakeBackHiddenValues();
    if (state.commandForm)
        state.commandForm->SetTarget(nullptr);
    if (forms != nullptr) {
        forms->RemoveTrayIcon();
        if (forms->MainFormLoaded())
            forms->UnloadAllForms();
    }
    // The channel and the single-instance lock go before a restarted copy looks for them.
    state.commandForm.reset();
    state.instanceLock.reset();
    // The window is gone: a user who chose to exit learns of settings that were not written in a
    // box; a hand-over or a session end has nobody to tell, and a run that never loaded a settings
    // file has none to write.
    const api::WriteResult settingsWritten = mdlINI::SaveSettings();
    if (!settingsWritten && !mdlINI::Store().file().isEmpty() && !restart && !hidden && !state.endingSession)
        api::ReportError(nullptr, SettingsWriteFailure(settingsWritten.reason));

    if (restart) {
        QStringList arguments{QStringLiteral("/lock")};
        if (hidden)
            arguments << QStringLiteral("/hdn");
        state.startDetached(QCoreApplication::applicationFilePath(), arguments);
    } else if (!hidden) {
        state.sendCommand(QStringLiteral("Close"), QString::fromLatin1(CommandChannel::StarterProgram));
    }

    if (!state.TestSwitch) {
        state.terminate(0);
        return;
    }
    QCoreApplication::quit();
}

} // namespace

void ExitProgram(bool restart, bool noSave, bool hidden)
{
    StartupState &state = Startup();
    // A question box of the save, or a second end request arriving meanwhile, must not start
    // the exit again.
    if (state.exiting)
        return;
    state.exiting = true;
    // An edit in progress is committed first; changes that cannot be written end the exit
    // unless the user chooses to lose them.
    if (!noSave && (!CommitPendingEdit() || !SaveBeforeLeaving(true))) {
        state.exiting = false;
        return;
    }
    finishExit(restart, hidden);
}

bool EndSession(const std::function<bool()> &mayAsk)
{
    StartupState &state = Startup();
    if (state.endingSession)
        return true;
    state.endingSession = true;
    state.exiting = true;
    KeepPendingEditUnasked();
    // A question of an exit or an open that the save failure raised has nobody to answer it.
    if (FrontView *view = Views().front)
        view->closeQuestions();
    // Changes that could be written nowhere, not even to a recovery file, are lost only on the
    // user's word, when the session lets the program ask.
    if (!SaveBeforeLeaving(false) && mayAsk && mayAsk()) {
        int answer = MessageBoxAnswer::No;
        api::ReportError(nullptr,
                         mdlLocalize::Translate(Msg::ChangesWrittenNowhere,
                                                Database::RecoveryFolders().join(QStringLiteral(", ")))
                             + QStringLiteral("\r\n\r\n") + mdlLocalize::Translate(Msg::LoseUnsavedChanges),
                         false, MessageBoxStyle::YesNo + MessageBoxStyle::DefaultButton2, &answer);
        if (answer != MessageBoxAnswer::Yes) {
            state.endingSession = false;
            state.exiting = false;
            return false;
        }
    }
    finishExit(false, false);
    return true;
}

void KeepUnsavedAtProcessEnd()
{
    // An exit still asking (whether to save the record, whether to lose what could not be
    // written) has no answer yet: nothing is given up before it has one.
    if (Startup().leaving)
        return;
    DatabaseState &db = Database::State();
    if (db.MasterPassword.isEmpty())
        return;
    EditorPanelView *view = Views().editorPanel;
    EditorControl *editor = view != nullptr ? view->RecordEditor() : nullptr;
    if (State().Mode == WindowMode::Edit && db.EditDirty && editor != nullptr) {
        static_cast<void>(Database::CommitRecordText(editor->text()));
        db.list.Modified = true;
        db.EditDirty = false;
    }
    if (db.list.Modified && !WriteRecoveryFile().isEmpty())
        db.list.Modified = false;
}

} // namespace mdlMain
