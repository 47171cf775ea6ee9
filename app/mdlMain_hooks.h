#pragma once

#include "database/DatabaseHooks.h"

// Application control's side of the database layer's upward calls: mode, status line, lock
// notice, showing the window, the backup icon and the records view. The main window registers it
// while it lives.
class AppDatabaseHooks : public DatabaseHooks {
public:
    [[nodiscard]] WindowMode Mode() const override;
    void ShowStatus(const QString &text, bool keep = false, bool hold = false) override;
    void ShowLockNotice(bool show, const QString &text = QString()) override;
    void SetLockInfo(bool show) override;
    void ShowMainWindow(bool slideUp) override;
    void RefreshBackupStatus() override;

    // The records view (mdlMain_hooks_view.cpp).
    void ShowSortedList(int mode, bool clearSearch, bool saveOption = true, bool render = true,
                        int keepRecord = 0) override;
    void SortList() override;
    void ShowRecords(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord = 0,
                     int caretPos = 0, bool ascending = true) override;
};
