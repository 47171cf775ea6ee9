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

    // Mode of the main window.
    [[nodiscard]] virtual WindowMode Mode() const { return WindowMode::None; }
    // One-line status output; keep: it stays until the next message; hold: it keeps later
    // messages away for a moment.
    virtual void ShowStatus(const QString & /*text*/, bool /*keep*/ = false, bool /*hold*/ = false) {}
    // The reminder notice of the lock panel and its text.
    virtual void ShowLockNotice(bool /*show*/, const QString & /*text*/ = QString()) {}
    // The information panel above the records list.
    virtual void SetLockInfo(bool /*show*/) {}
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
    virtual void RefreshBackupStatus() {}
};

namespace Database {

// The registered hooks, or inert defaults.
[[nodiscard]] DatabaseHooks &hooks();

// Application control registers its hooks; nullptr goes back to the defaults.
void setHooks(DatabaseHooks *hooks);

} // namespace Database
