#include "app/AppContext.h"
#include "app/mdlMain_sort.h"
#include "database/RecordList.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace mdlMain;

QString record(const QString &body, double date, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(date);
}

class FakeSortHost : public SortHost {
public:
    void markSortTab(int mode) override { tab = mode; }
    void SetLockInfo(bool) override {}
    void focusSearchBox() override {}
    void CheckEvents(bool) override { calls << "CheckEvents"; }
    void ClearSearchBox() override { calls << "ClearSearchBox"; }
    void ShowCalcHistory(const QString &, const QString &) override { calls << "ShowCalcHistory"; }
    void ShowRecords(const ViewRequest &request) override
    {
        calls << "ShowRecords";
        last = request;
    }
    void Calculate(bool ascending, const std::optional<ViewList> &, int keep,
                   const std::optional<QList<int>> &subset) override
    {
        calls << "Calculate";
        last = ViewRequest{ViewList::search(QString()), keep, 0, ascending, subset};
    }
    QStringList calls;
    ViewRequest last;
    int tab = -1;
};

class SortFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            list.Records.append(record(QStringLiteral("r%1").arg(i), 45000 + (i % 3), i == 4));
        list.RecOrder.add(RecordIndex(2));
        list.RecOrder.moveToTop(RecordIndex(7));
        context = SortContext{&state, &host, &list, QStringLiteral("db1")};
    }

    AppContextGuard ctx;
    SettingsStore &store = ctx->settings;
    RecordList list;
    SortState state;
    FakeSortHost host;
    SortContext context;
};

TEST_F(SortFixture, DisplayOrderPutsOrderedRecordsFirst)
{
    EXPECT_EQ(DisplayOrderList(list), (QList<int>{0, 1, 3, 4, 5, 6, 8, 9, 2, 7}));
}

// Shown with the search box cleared, the display order is listed as it is and stored as the
// database's list mode.
TEST_F(SortFixture, DisplayOrderShownAfresh)
{
    ShowSortedList(context, ListMode::DisplayOrder, true, true, true);
    EXPECT_EQ(host.calls, (QStringList{"ClearSearchBox", "ShowRecords"}));
    EXPECT_FALSE(host.last.ascending);
    EXPECT_EQ(host.last.subset, DisplayOrderList(list));
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("sort_DB1")).toInt(), 1);
}

TEST_F(SortFixture, DisplayOrderKeepsAnEntryBeyondTheRecords)
{
    list.RecOrder.add(RecordIndex(12));
    EXPECT_EQ(DisplayOrderList(list), (QList<int>{0, 1, 3, 4, 5, 6, 8, 9, 12, 2, 7}));
}

TEST_F(SortFixture, DateOrderIsStableAndSkipsDeleted)
{
    // Dates 45000 + i % 3; record 4 deleted.
    EXPECT_EQ(DateOrderList(list), (QList<int>{0, 3, 6, 9, 1, 7, 2, 5, 8}));
}

TEST_F(SortFixture, DateOrderOfNoRecordsShowsNothing)
{
    RecordList empty;
    context.records = &empty;
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    EXPECT_TRUE(host.calls.isEmpty());
}

// What showing each list mode does: the tab it marks, what it asks of the window, whether it
// becomes the record order to fall back on, and whether the deleted records are listed.
TEST_F(SortFixture, EachModeTable)
{
    constexpr int Before = 99; // a record order no mode has, to see whether a mode replaces it
    const struct {
        int mode;
        int shownMode;
        QStringList calls;
        int defaultMode;
        std::optional<bool> deleted; // none: left as it was
    } cases[] = {
        {ListMode::NumberDescending, ListMode::NumberDescending, {"Calculate"}, ListMode::NumberDescending, false},
        {ListMode::DisplayOrder, ListMode::DisplayOrder, {"Calculate"}, ListMode::DisplayOrder, false},
        {ListMode::Reminders, ListMode::Reminders, {"CheckEvents"}, Before, false},
        {ListMode::ByDate, ListMode::ByDate, {"Calculate"}, ListMode::ByDate, false},
        {ListMode::NumberAscending, ListMode::NumberAscending, {"Calculate"}, ListMode::NumberAscending, false},
        {ListMode::Deleted, ListMode::Deleted, {"Calculate"}, Before, true},
        {ListMode::Calculator, ListMode::Calculator, {"ClearSearchBox", "ShowCalcHistory"}, Before, false},
        {-5, ListMode::DisplayOrder, {"Calculate"}, ListMode::DisplayOrder, false},
        {9, 9, {}, Before, std::nullopt},
    };
    int reached = 0;
    for (const auto &c : cases) {
        for (const bool deletedBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", deleted listed before: " << deletedBefore);
            state = SortState{};
            state.DefaultSortMode = Before;
            state.ShowingDeleted = deletedBefore;
            host.calls.clear();
            host.tab = -1;
            ShowSortedList(context, c.mode, false, true, false);
            EXPECT_EQ(host.tab, c.shownMode);
            EXPECT_EQ(state.SortMode, c.shownMode);
            EXPECT_EQ(host.calls, c.calls);
            EXPECT_EQ(state.DefaultSortMode, c.defaultMode);
            EXPECT_EQ(state.ShowingDeleted, c.deleted.value_or(deletedBefore));
            ++reached;
        }
    }
    EXPECT_EQ(reached, 18);
}

// Showing the reminders again keeps the record order that was shown before them as the applied
// one, and asks for the reminders each time.
TEST_F(SortFixture, RemindersKeepTheAppliedRecordOrder)
{
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    ShowSortedList(context, ListMode::Reminders, false, true, false);
    EXPECT_EQ(state.AppliedSortMode, ListMode::ByDate);
    ShowSortedList(context, ListMode::Reminders, false, true, false);
    EXPECT_EQ(state.AppliedSortMode, ListMode::ByDate);
    EXPECT_EQ(host.calls.count("CheckEvents"), 2);
}

// Listing again from the reminders or the calculator goes back to the last record order, with
// the record to keep in view.
TEST_F(SortFixture, SortListFallsBackFromRemindersAndCalculator)
{
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    ShowSortedList(context, ListMode::Reminders, false, true, false);
    SortList(context);
    EXPECT_EQ(state.SortMode, ListMode::ByDate);
    ShowSortedList(context, ListMode::Calculator, false, true, false);
    EXPECT_EQ(host.calls.back(), "ShowCalcHistory");
    SortList(context, std::nullopt, 3);
    EXPECT_EQ(state.SortMode, ListMode::ByDate);
    EXPECT_EQ(host.last.keepRecord, 4);
}

// Listing again keeps the deleted records listed; a negative mode leaves them for the display order.
TEST_F(SortFixture, SortListKeepsTheDeletedList)
{
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    SortList(context, std::nullopt, -1, ListMode::Deleted);
    EXPECT_TRUE(state.ShowingDeleted);
    SortList(context);
    EXPECT_EQ(state.SortMode, ListMode::Deleted);
    EXPECT_TRUE(state.ShowingDeleted);
    ShowSortedList(context, -5, false, true, false);
    EXPECT_EQ(state.SortMode, ListMode::DisplayOrder);
    EXPECT_FALSE(state.ShowingDeleted);
}

} // namespace
