#pragma once

#include "app/mdlMain_view.h"
#include "database/ListMode.h"

#include <QList>
#include <QString>

#include <optional>

class RecordList;

namespace mdlMain {

namespace ListMode = Database::ListMode;

// Order in which the main window lays out the sort tabs, top to bottom.
inline constexpr ListMode::Value SortTabOrder[ListMode::Count] = {
    ListMode::DisplayOrder, ListMode::NumberDescending, ListMode::ByDate,    ListMode::NumberAscending,
    ListMode::Deleted,      ListMode::Reminders,        ListMode::Calculator};

// Mode 1's base list: the display order from its top, then every other record from the
// highest number down, each once; reversed, so that walking it from the end lists the top first.
[[nodiscard]] QList<int> DisplayOrderList(const RecordList &records);

// Mode 3's base list: the records that are not deleted by the date of their last change,
// oldest first (equal dates by record number); walked from the end, the newest comes first.
[[nodiscard]] QList<int> DateOrderList(const RecordList &records);

// What listing needs of the window and of the search box.
class SortHost {
public:
    virtual ~SortHost() = default;
    // Marks the tab of the mode as the selected one.
    virtual void markSortTab(int mode) = 0;
    virtual void SetLockInfo(bool show) = 0;
    virtual void CheckEvents(bool silent) = 0;
    virtual void focusSearchBox() = 0;
    virtual void ClearSearchBox() = 0;
    virtual void ShowCalcHistory(const QString &expr, const QString &result) = 0;
    virtual void ShowRecords(const ViewRequest &request) = 0;
    // Applies the search box's text (a calculation or a search) and shows the list; list is
    // missing when the search box's text is to be used.
    virtual void Calculate(bool ascending, const std::optional<ViewList> &list, int keepRecord,
                           const std::optional<QList<int>> &subset) = 0;
};

// The list modes in use.
struct SortState {
    int SortMode = -1;
    int AppliedSortMode = -1;
    int DefaultSortMode = ListMode::DisplayOrder;
    bool ShowingDeleted = false;
};

struct SortContext {
    SortState *state = nullptr;
    SortHost *host = nullptr;
    const RecordList *records = nullptr;
    QString databaseId;
};

// Switches to a list mode, marks its tab, stores it for the database when saveOption, and, when
// render, builds the order and shows it (through the search box unless clearSearch).
void ShowSortedList(const SortContext &context, int mode, bool saveOption, bool render,
                    bool clearSearch, const std::optional<ViewList> &list = std::nullopt,
                    int keepRecord = 0);

// Shows the list again: in sortBy, or when it is below 0 in the current record order.
// record is a record number (-1: none) that is listed and gets the caret.
void SortList(const SortContext &context, const std::optional<ViewList> &list = std::nullopt,
              int record = -1, int sortBy = -1);

} // namespace mdlMain
