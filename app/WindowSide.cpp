/*
 * Swaps a whole window side into the global registries and back again. install passes each member
 * to its setter and gathers what each setter returns. The guard's constructor keeps that as the
 * previous side, and its destructor installs it again. The slide wake is swapped only by a side
 * that has one.
 */
#include "app/WindowSide.h"

#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlIcon.h"
#include "app/mdlMain.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "foundation/ShellHooks.h"

namespace {

// Installs every member of side and returns what was installed before.
WindowSide install(const WindowSide &side)
{
    WindowSide previous;
    previous.forms = mdlMain::SetForms(side.forms);
    previous.views = mdlMain::SetViews(side.views);
    previous.lifecycle = mdlMain::SetLifecycleView(side.lifecycle);
    previous.commands = mdlMain::SetCommandsView(side.commands);
    previous.stack = mdlMain::SetCopyStack(side.stack);
    previous.exportDesktop = mdlMain::SetExportDesktop(side.exportDesktop);
    previous.host = mdlIcon::SetTrayHost(side.host);
    previous.hooks = Shell::setHooks(side.hooks);
    previous.records = RecordsView::SetHost(side.records);
    previous.editor = mdlTemplates::SetEditor(side.editor);
    return previous;
}

} // namespace

WindowSideGuard::WindowSideGuard(const WindowSide &side)
    : m_previous(install(side)), m_setsWake(static_cast<bool>(side.slideWake))
{
    mdlMain::WatchSelections();
    // m_setsWake records whether the wake was replaced, so the destructor puts back only what the
    // constructor changed.
    if (m_setsWake)
        m_previous.slideWake = mdlMain::State().WindowSlide.setWake(side.slideWake);
}

WindowSideGuard::~WindowSideGuard()
{
    // Every member is restored, including null ones, so registries that were empty before become
    // empty again.
    install(m_previous);
    if (m_setsWake)
        mdlMain::State().WindowSlide.setWake(m_previous.slideWake);
}
