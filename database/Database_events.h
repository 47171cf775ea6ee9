#pragma once

#include "database/RecordIndex.h"

#include <QList>

#include <optional>

// Reminders: the "Event:" lines of the records, or while the database is locked the bare dates
// of the file's reminder block. A reminder is due when its date is after the acknowledged
// cut-off and not after now; dates are local wall-clock OLE dates, and a value that is no date
// is never due. Showing them is application control's (mdlMain::CheckEvents).
namespace Database {

// What a check of the reminders found.
struct DueReminders {
    // Something to show: a reminder newly due, or any check that was asked to be silent.
    bool show = false;
    // The records of every reminder, the earliest date first.
    QList<RecordIndex> records;
    // The record of the latest reminder due; nothing when none is due.
    std::optional<RecordIndex> latest;
    // How many reminders are due.
    int dueCount = 0;
};

// Checks the reminders of Database::State(). Unless silent, a newly due one is marked notified
// and its record goes to the top of the display order. EventsDue is cleared; the caller sets it
// again when it shows the notice of a locked database.
[[nodiscard]] DueReminders CollectReminders(bool Silent);

} // namespace Database
