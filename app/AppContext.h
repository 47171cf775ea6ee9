#pragma once

#include "app/RecordsView.h"
#include "app/mdlIcon.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_timers.h"
#include "app/mdlTemplates.h"
#include "database/ModelContext.h"

#include <memory>

// Every program-wide state object, one of each: the model's (settings store, database state) and
// application control's. program/main.cpp creates one for the run; each test makes a fresh one.
struct AppContext : ModelContext {
    MainState main;
    StartupState startup;
    mdlMain::SearchState searches;
    mdlTemplates::TemplatesState templates;
    IconState icon;
    RecordsView recordsView;
    BackupState backup;
    TimerState timers;
    // What the lock, new-database and re-key steps call out to; tests replace single ones.
    LifecycleServices lifecycle = mdlMain::DefaultLifecycleServices();
};

// Installs an application context for its lifetime: mdlINI::Store(), Database::State(),
// mdlMain::State(), Startup(), Searches(), mdlTemplates::State(), mdlIcon::State(),
// RecordsView::instance(), mdlMain::Backup(), mdlMain::Timers() and mdlMain::Lifecycle() are then
// its objects. When it goes it puts back what was installed
// before, so an early return or a failed test assertion never leaves a context installed. Made
// without an argument it installs a fresh context of its own (tests).
class AppContextGuard {
public:
    AppContextGuard();
    explicit AppContextGuard(AppContext &context);
    ~AppContextGuard();
    AppContextGuard(const AppContextGuard &) = delete;
    AppContextGuard &operator=(const AppContextGuard &) = delete;

    [[nodiscard]] AppContext &operator*() const { return m_context; }
    [[nodiscard]] AppContext *operator->() const { return &m_context; }

private:
    // Installs context, or own when context is null.
    AppContextGuard(std::unique_ptr<AppContext> own, AppContext *context);

    std::unique_ptr<AppContext> m_own;
    AppContext &m_context;
    ModelContextGuard m_model;
    MainState *m_previousMain;
    StartupState *m_previousStartup;
    mdlMain::SearchState *m_previousSearches;
    mdlTemplates::TemplatesState *m_previousTemplates;
    IconState *m_previousIcon;
    RecordsView *m_previousRecordsView;
    BackupState *m_previousBackup;
    TimerState *m_previousTimers;
    LifecycleServices *m_previousLifecycle;
};
