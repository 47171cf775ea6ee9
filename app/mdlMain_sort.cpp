/*
 * Builds the record orders the list can be sorted by and switches the list's sort mode.
 * DisplayOrderList and DateOrderList turn a RecordList into lists of record numbers.
 * ShowSortedList records the mode in the SortState and saves it per database. For the modes that
 * list records, it then hands the host a base order through ShowRecords or Calculate. SortList
 * picks the mode when none is given and calls ShowSortedList with saving and rendering on.
 */
#include "app/mdlMain_sort.h"
#include "foundation/SettingKeys.h"

#include "database/RecordList.h"
#include "foundation/mdlINI.h"

#include <algorithm>
#include <vector>

namespace mdlMain {

QList<int> DisplayOrderList(const RecordList &records)
{
    // The order holds each record once; a record it lists is not listed again after it.
    // Written from the end, so that the list comes out reversed without a pass to reverse it.
    const int total = static_cast<int>(records.Records.size());
    // One flag per record, set when RecOrder names that record. Entries outside 0..total-1 set no
    // flag but still take a slot in the result, as repeated entries do.
    std::vector<char> ordered(static_cast<std::size_t>(total), 0);
    qsizetype orderedCount = 0;
    for (const RecordIndex index : records.RecOrder) {
        if (index.value() >= 0 && index.value() < total)
            ordered[static_cast<std::size_t>(index.value())] = 1;
        ++orderedCount;
    }
    qsizetype unordered = 0;
    for (const char in : ordered)
        unordered += in == 0;
    QList<int> list(orderedCount + unordered);
    // Example: with four records and RecOrder [2, 0], 2 goes to slot 3 and 0 to slot 2. The
    // unlisted 3 and 1 then fill slots 1 and 0, giving [1, 3, 0, 2]: unlisted records ascending
    // first, then RecOrder reversed.
    int *at = list.data() + list.size();
    for (const RecordIndex index : records.RecOrder)
        *--at = index.value();
    for (int i = total - 1; i >= 0; --i) {
        if (ordered[static_cast<std::size_t>(i)] == 0)
            *--at = i;
    }
    return list;
}

QList<int> DateOrderList(const RecordList &records)
{
    struct Dated {
        double date;
        int number;
    };
    QList<Dated> dated;
    for (int i = 0; i < records.Records.size(); ++i) {
        const QString &record = records.Records[i];
        // Empty records, and records whose first character is NUL, are left out of the date order.
        if (record.isEmpty() || record.front() == QChar(0))
            continue;
        dated.append({records.GetRecordDate(RecordIndex(i)), i});
    }
    // The sort is stable, so records with equal dates keep ascending number order; the earliest
    // date comes first.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) { return a.date < b.date; });
    QList<int> list;
    list.reserve(dated.size());
    for (const Dated &d : dated)
        list.append(d.number);
    return list;
}

void ShowSortedList(const SortContext &context, int mode, bool saveOption, bool render,
                    bool clearSearch, const std::optional<ViewList> &list, int keepRecord)
{
    SortState &state = *context.state;
    SortHost &host = *context.host;
    if (mode < 0)
        mode = ListMode::DisplayOrder;
    // AppliedSortMode keeps the mode that was current before a change; choosing the same mode
    // again leaves both fields untouched.
    if (mode != state.SortMode) {
        state.AppliedSortMode = state.SortMode;
        state.SortMode = mode;
    }
    host.markSortTab(mode);
    if (saveOption)
        mdlINI::SetOption(Setting::SortPrefix + context.databaseId, mode);
    // Without render, only the tab mark and the saved setting change.
    if (!render)
        return;

    bool ascending = false;
    std::optional<QList<int>> base;
    switch (mode) {
    case ListMode::NumberDescending:
    case ListMode::NumberAscending:
    case ListMode::Deleted:
        state.ShowingDeleted = mode == ListMode::Deleted;
        host.SetLockInfo(false);
        ascending = mode == ListMode::NumberAscending;
        // Deleted is never stored as DefaultSortMode; only the two number modes are.
        if (mode != ListMode::Deleted)
            state.DefaultSortMode = mode;
        break;
    case ListMode::DisplayOrder:
        state.ShowingDeleted = false;
        host.SetLockInfo(false);
        if (context.records)
            base = DisplayOrderList(*context.records);
        state.DefaultSortMode = mode;
        break;
    case ListMode::Reminders:
        state.ShowingDeleted = false;
        // Reminders and Calculator end here: they show no sorted list and leave DefaultSortMode as
        // it was.
        host.CheckEvents(true);
        return;
    case ListMode::ByDate:
        state.ShowingDeleted = false;
        host.SetLockInfo(false);
        // With no records, the by-date mode returns before DefaultSortMode is set or anything is
        // shown.
        if (!context.records || context.records->Records.isEmpty())
            return;
        base = DateOrderList(*context.records);
        state.DefaultSortMode = mode;
        break;
    case ListMode::Calculator:
        state.ShowingDeleted = false;
        host.focusSearchBox();
        host.ClearSearchBox();
        host.SetLockInfo(false);
        host.ShowCalcHistory(QString(), QString());
        return;
    default:
        return;
    }

    // clearSearch empties the box and shows the list for an empty search with the chosen order and
    // base; otherwise Calculate gets the given list with the same order and base.
    if (clearSearch) {
        host.ClearSearchBox();
        host.ShowRecords(ViewRequest{ViewList::search(QString()), keepRecord, 0, ascending, base});
    } else {
        host.Calculate(ascending, list, keepRecord, base);
    }
}

void SortList(const SortContext &context, const std::optional<ViewList> &list, int record, int sortBy)
{
    int mode = sortBy;
    // With no mode given, the current mode is kept when it is one of the listing modes; Reminders,
    // Calculator or any other value falls back to DefaultSortMode. The record is passed on one
    // higher as keepRecord.
    if (sortBy < 0) {
        mode = context.state->SortMode;
        if (mode != ListMode::NumberDescending && mode != ListMode::DisplayOrder && mode != ListMode::ByDate
            && mode != ListMode::NumberAscending && mode != ListMode::Deleted)
            mode = context.state->DefaultSortMode;
    }
    ShowSortedList(context, mode, true, true, false, list, record + 1);
}

} // namespace mdlMain
