#pragma once

#include "database/DatabaseHooks.h"

// Application control's side of the database layer's upward calls: modes, status line, lock
// notice, recent menu, start and change-password pages, showing the window and the quick PIN.
// The main window derives from it for the steps that work on its own controls.
class AppDatabaseHooks : public DatabaseHooks {
public:
    void SetMode(WindowMode mode, const QString &caption = QString()) override;
    [[nodiscard]] WindowMode Mode() const override;
    void ShowStatus(const QString &text, bool keep = false, bool hold = false) override;
    void ShowLockNotice(bool show, const QString &text = QString()) override;
    void SetLockInfo(bool show) override;
    void FillRecentMenu() override;
    void ShowStartPage(bool force, bool showWindow) override;
    void ShowChangePassword() override;
    void ShowMainWindow(bool slideUp) override;
    [[nodiscard]] int GetQuickPin() override;
    void setLockButtonPressed(bool pressed) override;
    void RefreshBackupStatus() override;
    // The open's steps on the lock panel and the records view, through the main window.
    void resetOpenWindow(bool clearSearch) override;
    void setLockError(const QString &text) override;
    void setPasswordEntryEnabled(bool enabled) override;
    void retryMissingFile(const QString &path) override;
    void showLockPrompt(const QString &prompt) override;
    void showLoadingText(const QString &text) override;
    void focusRecordsView() override;

    // The records view (mdlMain_hooks_view.cpp).
    void ShowSortedList(int mode, bool clearSearch, bool saveOption = true, bool render = true,
                        int keepRecord = 0) override;
    void SortList() override;
    void ShowRecords(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord = 0,
                     int caretPos = 0, bool ascending = true) override;
    [[nodiscard]] bool CommitPendingEdit() override;
    // The switch "/t" of the command line.
    [[nodiscard]] bool TestSwitch() override;

    // The saved searches and the calculator (mdlMain_hooks_search.cpp). LoadSearches fills the
    // drop list through FillSearchList, which the main window provides.
    void LoadSearches() override;
    [[nodiscard]] bool CalcHistoryEmpty() override;
};
