#pragma once

#include <QString>

// The records view's procedures that the window calls: each changes the installed records view
// (RecordsView::instance(), which the window reads), as application control decides.
namespace mdlMain {

// The list shown anew in sort mode (its tab's index), the mode kept in the settings;
// clearSearch empties the search box first.
void ShowListSortedBy(int mode, bool clearSearch);
// The list shown sorted again as it stands.
void SortShownList();
// The database's figures in place of the records.
void ShowFileInfo();
// The copy icon follows the view's selection and scrolling.
void PlaceCopyIcon();
// The view's selection changed in the control.
void FollowViewSelection();
// The search box's text as a calculation: see ShowCalculation (app/mdlMain_calc.h).
[[nodiscard]] bool ShowSearchCalculation(const QString &searchText);
// An entry of the calculator's history chosen: see ShowCalcHistory (app/mdlMain_calc.h).
void ShowChosenCalculation(const QString &expr, const QString &result);

} // namespace mdlMain
