#include "app/mdlMain_startup.h"

#include "app/mdlMain_database.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_export.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"

#include <QCoreApplication>

namespace mdlMain {

void ExitProgram(bool restart, bool noSave, bool hidden)
{
    StartupState &state = Startup();
    // A question box of the save, or a second end request arriving meanwhile, must not start
    // the exit again.
    if (state.exiting)
        return;
    state.exiting = true;
    ProgramForms *forms = Forms();
    if (!noSave) {
        // An edit in progress is committed first, so that ending the session loses nothing.
        if (!mdlMain::CommitPendingEdit()) {
            state.exiting = false;
            return;
        }
        if (Database::State().list.Modified)
            (void)mdlMain::SaveDatabase();
    }
    ClipboardHelper().TakeBackHidden();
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
    (void)mdlINI::SaveSettings();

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

} // namespace mdlMain
