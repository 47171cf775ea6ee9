#include "app/AppContext.h"
#include "app/mdlMain_sort.h"
#include "database/RecordList.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"

#include <gtest/gtest.h>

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
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    EXPECT_EQ(host.calls, (QStringList{"Calculate"}));
    EXPECT_EQ(state.DefaultSortMode, ListMode::ByDate);

    RecordList empty;
    host.calls.clear();
    context.records = &empty;
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(SortFixture, ModeBookkeeping)
{
    ShowSortedList(context, ListMode::ByDate, false, true, false);
    EXPECT_EQ(host.tab, ListMode::ByDate);
    ShowSortedList(context, ListMode::Reminders, false, true, false);
    EXPECT_EQ(host.tab, ListMode::Reminders);
    EXPECT_EQ(state.AppliedSortMode, ListMode::ByDate);
    ShowSortedList(context, ListMode::Reminders, false, true, false);
    EXPECT_EQ(state.AppliedSortMode, ListMode::ByDate);
    EXPECT_EQ(host.calls.count("CheckEvents"), 2);

    // Reminders and calculator fall back to the last record order; the deleted list stays.
    SortList(context);
    EXPECT_EQ(state.SortMode, ListMode::ByDate);
    ShowSortedList(context, ListMode::Calculator, false, true, false);
    EXPECT_EQ(host.calls.back(), "ShowCalcHistory");
    SortList(context, std::nullopt, 3);
    EXPECT_EQ(state.SortMode, ListMode::ByDate);
    EXPECT_EQ(host.last.keepRecord, 4);
    SortList(context, std::nullopt, -1, ListMode::Deleted);
    EXPECT_TRUE(state.ShowingDeleted);
    SortList(context);
    EXPECT_EQ(state.SortMode, ListMode::Deleted);
    ShowSortedList(context, -5, false, true, false);
    EXPECT_EQ(state.SortMode, ListMode::DisplayOrder);
    EXPECT_FALSE(state.ShowingDeleted);

    host.calls.clear();
    ShowSortedList(context, 9, true, true, false);
    EXPECT_EQ(state.SortMode, 9);
    EXPECT_TRUE(host.calls.isEmpty());
}

} // namespace
