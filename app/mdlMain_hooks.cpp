/*
 * AppDatabaseHooks passes each of these database-layer calls, with its arguments unchanged, to the
 * matching mdlMain function. The database layer thereby reaches the window mode, status line, lock
 * notice, window and backup status through the DatabaseHooks interface.
 */
#include "app/mdlMain_hooks.h"

#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"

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

void AppDatabaseHooks::ShowMainWindow(bool slideUp)
{
    mdlMain::ShowMainWindow(slideUp);
}

void AppDatabaseHooks::RefreshBackupStatus()
{
    mdlMain::RefreshBackupStatus();
}
