#pragma once

#include "app/mdlMain_hooks.h"

class frmMain;

// The database layer's upward calls that work on the main window's own controls.
class frmMainDatabaseHooks : public AppDatabaseHooks {
public:
    explicit frmMainDatabaseHooks(frmMain &form);

    // The search box's drop-down list: the saved searches, tags and sites of the open database.
    void FillSearchList() override;

private:
    frmMain &m_form;
};
