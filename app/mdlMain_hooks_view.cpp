#include "app/mdlMain_hooks.h"

#include "app/RecordsView.h"

using mdlMain::ListMode::Deleted;
using mdlMain::ViewList;

void AppDatabaseHooks::ShowSortedList(int mode, bool clearSearch, bool saveOption, bool render, int keepRecord)
{
    RecordsView::instance().ShowSortedList(mode, saveOption, render, clearSearch, std::nullopt, keepRecord);
}

void AppDatabaseHooks::SortList()
{
    RecordsView::instance().SortList();
}

void AppDatabaseHooks::ShowListAgain(RecordIndex record)
{
    // A list of records shown before comes back as it was; a search is applied again.
    RecordsView &view = RecordsView::instance();
    std::optional<ViewList> list;
    if (view.ShownList.kind == ViewList::Kind::Array)
        list = view.ShownList;
    view.SortList(list, record.value());
}

void AppDatabaseHooks::ShowRecords(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord,
                                   int caretPos, bool ascending)
{
    RecordsView &view = RecordsView::instance();
    ViewList what = ViewList::search(view.host().searchBoxText());
    if (list) {
        QList<int> numbers;
        numbers.reserve(list->size());
        for (const RecordIndex index : *list)
            numbers.append(index.value());
        what = ViewList::array(numbers);
    }
    view.ShowRecords(what, redraw, keepRecord, caretPos, ascending);
}

int AppDatabaseHooks::SortMode() const
{
    return RecordsView::instance().sort.SortMode;
}

void AppDatabaseHooks::LeaveDeletedList()
{
    RecordsView &view = RecordsView::instance();
    view.sort.ShowingDeleted = false;
    view.ShowSortedList(view.sort.DefaultSortMode, true, false, false);
}

bool AppDatabaseHooks::FileInfoShown() const
{
    return RecordsView::instance().model().FileInfoShown;
}

QList<RecordIndex> AppDatabaseHooks::SelRecords() const
{
    QList<RecordIndex> out;
    for (const int number : RecordsView::instance().SelRecords)
        out.append(RecordIndex(number));
    return out;
}
