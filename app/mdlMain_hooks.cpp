#include "app/mdlMain_hooks.h"

#include "app/MainView.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"

void AppDatabaseHooks::SetMode(WindowMode mode, const QString &caption)
{
    mdlMain::SetMode(mode, caption);
}

WindowMode AppDatabaseHooks::Mode() const
{
    return mdlMain::State().Mode;
}

void AppDatabaseHooks::ShowStatus(const QString &text, bool keep, bool hold)
{
    mdlMain::ShowStatus(text, keep, hold);
}

void AppDatabaseHooks::ShowLockNotice(bool show, const QString &text)
{
    mdlMain::ShowLockNotice(show, text);
}

void AppDatabaseHooks::SetLockInfo(bool show)
{
    mdlMain::SetLockInfo(show);
}

void AppDatabaseHooks::FillRecentMenu()
{
    mdlMain::FillRecentMenu();
}

void AppDatabaseHooks::ShowStartPage(bool force, bool showWindow)
{
    mdlMain::ShowStartPage(force, showWindow);
}

void AppDatabaseHooks::ShowChangePassword()
{
    mdlMain::ShowChangePassword();
}

void AppDatabaseHooks::ShowMainWindow(bool slideUp)
{
    mdlMain::ShowMainWindow(slideUp);
}

int AppDatabaseHooks::GetQuickPin()
{
    return mdlMain::GetQuickPin();
}

void AppDatabaseHooks::setLockButtonPressed(bool pressed)
{
    mdlMain::SetToolbarButtonPressed(ToolbarButton::Lock, pressed);
}

void AppDatabaseHooks::RefreshBackupStatus()
{
    mdlMain::RefreshBackupStatus();
}

bool AppDatabaseHooks::CommitPendingEdit()
{
    return mdlMain::CommitPendingEdit();
}

bool AppDatabaseHooks::TestSwitch()
{
    return mdlMain::Startup().TestSwitch;
}

void AppDatabaseHooks::resetOpenWindow(bool clearSearch)
{
    if (MainView *view = mdlMain::View())
        view->resetOpenWindow();
    RecordsView::instance().ForgetShownText();
    mdlMain::ShowLockNotice(false, QString());
    if (clearSearch)
        mdlMain::ClearSearchBox();
}

void AppDatabaseHooks::setLockError(const QString &text)
{
    if (MainView *view = mdlMain::View())
        view->setLockError(text);
}

void AppDatabaseHooks::setPasswordEntryEnabled(bool enabled)
{
    if (MainView *view = mdlMain::View())
        view->setPasswordEntryEnabled(enabled);
}

void AppDatabaseHooks::retryMissingFile(const QString &path)
{
    if (MainView *view = mdlMain::View())
        view->retryMissingFile(path);
}

void AppDatabaseHooks::showLockPrompt(const QString &prompt)
{
    if (MainView *view = mdlMain::View())
        view->showLockPrompt(prompt);
}

void AppDatabaseHooks::showLoadingText(const QString &text)
{
    if (MainView *view = mdlMain::View())
        view->showLoadingText(text);
}

void AppDatabaseHooks::focusRecordsView()
{
    RecordsView::instance().host().focusRecordsView();
}
