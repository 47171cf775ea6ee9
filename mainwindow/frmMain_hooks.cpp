/*
 * Forwards the database layer's search-list refresh to the main window's own FillSearchList.
 */
#include "mainwindow/frmMain_hooks.h"

#include "mainwindow/frmMain.h"

frmMainDatabaseHooks::frmMainDatabaseHooks(frmMain &form) : m_form(form) {}

void frmMainDatabaseHooks::FillSearchList()
{
    m_form.FillSearchList();
}
