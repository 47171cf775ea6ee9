#pragma once

#include <QString>

// What opening and saving a database need of application control and the main window, which
// live above the database layer. Application control registers its implementation; until then
// the defaults do nothing visible, so the database layer works and tests without any window.
class DatabaseHooks {
public:
    virtual ~DatabaseHooks() = default;

    // Mode of the main window ("Lock", "Main", ...).
    virtual void SetMode(const QString & /*mode*/) {}
    // One-line status output.
    virtual void ShowStatus(const QString & /*text*/) {}
    // The reminder notice of the lock panel.
    virtual void ShowLockNotice(bool /*show*/) {}
    // The information panel above the records list.
    virtual void SetLockInfo(bool /*show*/) {}
    virtual void FillRecentMenu() {}
    virtual void ShowStartPage(bool /*force*/, bool /*showWindow*/) {}
    virtual void ShowChangePassword() {}
    // Lists the records in a sort mode.
    virtual void ShowSortedList(int /*mode*/, bool /*clearSearch*/) {}
    // Lists the records again in the current sort mode.
    virtual void SortList() {}
    // Reminder check; true when it went on to show reminders.
    [[nodiscard]] virtual bool CheckEvents(bool /*silent*/) { return false; }
    // Quick PIN stored for the open database (0 = none).
    [[nodiscard]] virtual int GetQuickPin() { return 0; }
    virtual void LoadSearches() {}
    virtual void RefreshBackupStatus() {}
    // Test mode (switch "/t").
    [[nodiscard]] virtual bool TestSwitch() { return false; }
    // The saved sort mode needs the calculator history: true when it holds nothing.
    [[nodiscard]] virtual bool CalcHistoryEmpty() { return true; }

    // Main-window steps of an open. Before reading: empty the password box, the error line and
    // the records view, restore the caption, hide the lock notice, stop the missing-file retry,
    // and with clearSearch empty the search box and stop its timer.
    virtual void resetOpenWindow(bool /*clearSearch*/) {}
    // Error line of the lock panel.
    virtual void setLockError(const QString & /*text*/) {}
    // Password box and unlock button.
    virtual void setPasswordEntryEnabled(bool /*enabled*/) {}
    // Retries the open of a missing file a second later while the lock panel is shown.
    virtual void retryMissingFile(const QString & /*path*/) {}
    // Pressed state of the lock button of the main toolbar.
    virtual void setLockButtonPressed(bool /*pressed*/) {}
    // Lock panel after a failure: the prompt, the keyboard layout to show, focus to the password.
    virtual void showLockPrompt(const QString & /*prompt*/) {}
    // Whole text of the records view while the records are parsed; the view is repainted.
    virtual void showLoadingText(const QString & /*text*/) {}
    // After the records are listed: focus to the records view, its caret hidden.
    virtual void focusRecordsView() {}
};

namespace Database {

// The registered hooks, or inert defaults.
[[nodiscard]] DatabaseHooks &hooks();

// Application control registers its hooks; nullptr goes back to the defaults.
void setHooks(DatabaseHooks *hooks);

} // namespace Database
