#include "database/Database_events.h"

#include "database/DatabaseState.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/VbDate.h"

#include <algorithm>

namespace Database {

DueReminders CollectReminders(bool Silent)
{
    DatabaseState &state = State();
    struct Reminder {
        double RunDate;
        RecordIndex DataId;
    };
    QList<Reminder> all;
    const double cutoff = VbDate::key(state.EventCutoff);
    DueReminders due;
    std::optional<double> latestDate;
    bool newlyDue = false;
    // One reading of the clock for the whole pass: every reminder is judged at the same moment
    // (reading the local time costs a microsecond or more, once per reminder it added up).
    const double now = VbDate::Now();
    for (clsEvent &event : state.indexes.Events) {
        all.append({VbDate::key(event.RunDate), event.DataId});
        if (!VbDate::isValid(event.RunDate))
            continue;
        if (!(event.RunDate > cutoff && event.RunDate <= now))
            continue;
        ++due.dueCount;
        if (!latestDate || event.RunDate > *latestDate) {
            latestDate = event.RunDate;
            due.latest = event.DataId;
        }
        if (!Silent && !event.Show) {
            event.Show = true;
            newlyDue = true;
            // While locked nothing is loaded: there is no record to move.
            if (state.list.isValid(event.DataId))
                state.list.MoveKeyToTop(event.DataId);
        }
    }
    state.EventsDue = false;
    due.show = Silent || newlyDue;
    if (!due.show)
        return due;

    std::stable_sort(all.begin(), all.end(),
                     [](const Reminder &a, const Reminder &b) { return a.RunDate < b.RunDate; });
    due.records.reserve(all.size());
    for (const Reminder &reminder : all)
        due.records.append(reminder.DataId);
    return due;
}

} // namespace Database
