#pragma once

#include "app/mdlMain_hooks.h"

#include <QTimer>

class frmMain;

// The database layer's upward calls that work on the main window's own controls.
class frmMainDatabaseHooks : public AppDatabaseHooks {
public:
    explicit frmMainDatabaseHooks(frmMain &form);

    void resetOpenWindow(bool clearSearch) override;
    void setLockError(const QString &text) override;
    void setPasswordEntryEnabled(bool enabled) override;
    void retryMissingFile(const QString &path) override;
    void showLockPrompt(const QString &prompt) override;
    void showLoadingText(const QString &text) override;
    void focusRecordsView() override;
    // The missing-file retry's tick: in "Lock" only, opens the file again.
    void tmrTryFile_Timer();

    // The search box's drop-down list: the saved searches, tags and sites of the open database.
    void FillSearchList() override;

private:
    frmMain &m_form;
    // Opens a missing database again a second later while its lock panel is up.
    QTimer m_tryFile;
    QString m_missingPath;
};
