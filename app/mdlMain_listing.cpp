/*
 * Forwards the window's list, file-info, copy-icon, selection and calculation requests to the
 * installed records view, reached through RecordsViewState.
 */
#include "app/mdlMain_listing.h"

#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain_calc.h"

namespace mdlMain {

void ShowListSortedBy(int mode, bool clearSearch)
{
    // The two true arguments keep the sort mode in the settings and render the list at once.
    RecordsViewState().ShowSortedList(mode, true, true, clearSearch);
}

void SortShownList()
{
    RecordsViewState().SortList();
}

void ShowFileInfo()
{
    RecordsViewState().ShowRecords(ViewList::fileInfo());
}

void PlaceCopyIcon()
{
    RecordsViewState().PositionCopyIcon();
}

void FollowViewSelection()
{
    RecordsViewState().OnSelectionChanged();
}

bool ShowSearchCalculation(const QString &searchText)
{
    return ShowCalculation(RecordsViewState(), searchText);
}

void ShowChosenCalculation(const QString &expr, const QString &result)
{
    ShowCalcHistory(RecordsViewState(), expr, result);
}

} // namespace mdlMain
