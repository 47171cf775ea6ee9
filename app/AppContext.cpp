/*
 * Points the program-wide state accessors at one AppContext for the guard's lifetime. The
 * constructor installs each state object of the context and keeps what every setter returns as the
 * one installed before. The destructor hands those back.
 */
#include "app/AppContext.h"
#include "app/internal/StateAccess.h"

#include <utility>

AppContextGuard::AppContextGuard() : AppContextGuard(std::make_unique<AppContext>(), nullptr) {}

AppContextGuard::AppContextGuard(AppContext &context) : AppContextGuard(nullptr, &context) {}

// m_own is declared before m_context, so an owned context already exists when the reference binds;
// a null context selects it.
AppContextGuard::AppContextGuard(std::unique_ptr<AppContext> own, AppContext *context)
    : m_own(std::move(own)), m_context(context != nullptr ? *context : *m_own), m_model(m_context),
      m_previousMain(mdlMain::SetState(&m_context.main)),
      m_previousStartup(mdlMain::SetStartup(&m_context.startup)),
      m_previousSearches(mdlMain::SetSearches(&m_context.searches)),
      m_previousTemplates(mdlTemplates::SetState(&m_context.templates)),
      m_previousIcon(mdlIcon::SetState(&m_context.icon)),
      m_previousRecordsView(RecordsView::setInstance(&m_context.recordsView)),
      m_previousBackup(mdlMain::SetBackup(&m_context.backup)),
      m_previousTimers(mdlMain::SetTimers(&m_context.timers)),
      m_previousLifecycle(mdlMain::SetLifecycle(&m_context.lifecycle))
{
}

// Restores in the reverse of install order; m_model is destroyed after this body, so the model's
// states go back last.
AppContextGuard::~AppContextGuard()
{
    mdlMain::SetLifecycle(m_previousLifecycle);
    mdlMain::SetTimers(m_previousTimers);
    mdlMain::SetBackup(m_previousBackup);
    RecordsView::setInstance(m_previousRecordsView);
    mdlIcon::SetState(m_previousIcon);
    mdlTemplates::SetState(m_previousTemplates);
    mdlMain::SetSearches(m_previousSearches);
    mdlMain::SetStartup(m_previousStartup);
    mdlMain::SetState(m_previousMain);
}
