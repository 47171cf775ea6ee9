/*
 * Forwards the records-view hooks to the single RecordsView instance.
 */
#include "app/mdlMain_hooks.h"

#include "app/RecordsView.h"

void AppDatabaseHooks::ShowSortedList(int mode, bool clearSearch, bool saveOption, bool render, int keepRecord)
{
    // RecordsView takes clearSearch after render, so the arguments are reordered here, and
    // std::nullopt fills its fifth place.
    RecordsView::instance().ShowSortedList(mode, saveOption, render, clearSearch, std::nullopt, keepRecord);
}

void AppDatabaseHooks::SortList()
{
    RecordsView::instance().SortList();
}

void AppDatabaseHooks::ShowRecords(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord,
                                   int caretPos, bool ascending)
{
    // The arguments keep the same order as in ShowRecords.
    RecordsView::instance().ShowListed(list, redraw, keepRecord, caretPos, ascending);
}
