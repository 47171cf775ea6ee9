#pragma once

#include "database/RecordIndex.h"
#include "foundation/WindowMode.h"

#include <QList>
#include <QString>

#include <optional>

// What the database layer (opening, saving, editing, deleting, reminders) needs of application
// control and the main window, which live above it. Application control registers its implementation; until then
// the defaults do nothing visible, so the database layer works and tests without any window.
class DatabaseHooks {
public:
    virtual ~DatabaseHooks() = default;

    // Mode of the main window; the caption is used by Edit only.
    virtual void SetMode(WindowMode /*mode*/, const QString & /*caption*/ = QString()) {}
    [[nodiscard]] virtual WindowMode Mode() const { return WindowMode::None; }
    // One-line status output; keep: it stays until the next message; hold: it keeps later
    // messages away for a moment.
    virtual void ShowStatus(const QString & /*text*/, bool /*keep*/ = false, bool /*hold*/ = false) {}
    // The reminder notice of the lock panel and its text.
    virtual void ShowLockNotice(bool /*show*/, const QString & /*text*/ = QString()) {}
    // The information panel above the records list.
    virtual void SetLockInfo(bool /*show*/) {}
    virtual void FillRecentMenu() {}
    virtual void ShowStartPage(bool /*force*/, bool /*showWindow*/) {}
    virtual void ShowChangePassword() {}
    // Lists the records in a sort mode. saveOption stores the mode for the database; render
    // false only switches the mode; keepRecord is the number (index + 1) of the record to show,
    // 0 for none.
    virtual void ShowSortedList(int /*mode*/, bool /*clearSearch*/, bool /*saveOption*/ = true, bool /*render*/ = true,
                                int /*keepRecord*/ = 0)
    {
    }
    // Lists the records again in the current sort mode.
    virtual void SortList() {}
    // Renders the records view: the given records (nothing: all that match the search text);
    // redraw false keeps what the view shows; keepRecord is the number (index + 1) of the record
    // to show; ascending false walks the list from its end.
    virtual void ShowRecords(const std::optional<QList<RecordIndex>> & /*list*/, bool /*redraw*/, int /*keepRecord*/ = 0,
                             int /*caretPos*/ = 0, bool /*ascending*/ = true)
    {
    }
    // Brings the main window up; slideUp brings it out from a screen edge too.
    virtual void ShowMainWindow(bool /*slideUp*/) {}
    // Refills the search drop-down after the indexes grew.
    virtual void FillSearchList() {}
    // Quick PIN stored for the open database (0 = none).
    [[nodiscard]] virtual int GetQuickPin() { return 0; }
    virtual void LoadSearches() {}
    virtual void RefreshBackupStatus() {}
    // Settles an edit in progress before another database opens; false when the user goes on
    // editing.
    [[nodiscard]] virtual bool CommitPendingEdit() { return true; }
    // Test mode (switch "/t").
    [[nodiscard]] virtual bool TestSwitch() { return false; }
    // The saved sort mode needs the calculator history: true when it holds nothing.
    [[nodiscard]] virtual bool CalcHistoryEmpty() { return true; }

    // Main-window steps of an open. Before reading: empty the password box, the error line and
    // the records view, restore the caption, hide the lock notice, stop the missing-file retry,
    // and with clearSearch empty the search box and stop its timer.
    virtual void resetOpenWindow(bool /*clearSearch*/) {}
    // Error line of the lock panel; it also carries the busy text of a long open.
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
