#include "database/Database_events.h"

#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "foundation/VbDate.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Second = 1.0 / 86400.0;

class DueRemindersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VbDate::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0)); });
        Now = VbDate::Now();
        Cutoff = Now - 6.25;
    }
    void TearDown() override { VbDate::setClock({}); }

    double Now = 0;
    double Cutoff = 0;

    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;
};

// A reminder is due when its date lies after the acknowledged cut-off and not after now: at the
// cut-off it was seen already, at now it is due, a second later it is not; no date is never due.
TEST_F(DueRemindersTest, DueAfterTheCutoffUpToNowAndNeverWithoutADate)
{
    const struct {
        const char *what;
        double date;
        bool due;
    } cases[] = {
        {"before the cut-off", Cutoff - 1, false},
        {"at the cut-off", Cutoff, false},
        {"just after the cut-off", Cutoff + Second, true},
        {"between", (Cutoff + Now) / 2, true},
        {"at now", Now, true},
        {"a second after now", Now + Second, false},
        {"no date", 0, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto &c : cases) {
        state.indexes.Events.clear();
        state.EventCutoff = Cutoff;
        clsEvent event;
        event.RunDate = c.date;
        event.DataId = RecordIndex(0);
        state.indexes.Events.append(event);

        const Database::DueReminders due = Database::CollectReminders(false);
        EXPECT_EQ(due.dueCount, c.due ? 1 : 0) << c.what;
        EXPECT_EQ(due.latest.has_value(), c.due) << c.what;
        EXPECT_EQ(due.show, c.due) << c.what << ": shown only when newly due";
        EXPECT_EQ(state.indexes.Events.at(0).Show, c.due) << c.what;
    }
}

// Of several due reminders the latest names its record; one notified already is counted but is
// no news; a silent check shows every reminder, earliest first, and notifies none.
TEST_F(DueRemindersTest, LatestDueNamesItsRecordAndOnlyNewsIsShown)
{
    state.EventCutoff = Cutoff;
    const double dates[] = {Now - 2, Now + 1, Now - 1, Cutoff - 3};
    for (int i = 0; i < 4; ++i) {
        clsEvent event;
        event.RunDate = dates[i];
        event.DataId = RecordIndex(i);
        state.indexes.Events.append(event);
    }
    const Database::DueReminders silent = Database::CollectReminders(true);
    EXPECT_TRUE(silent.show);
    EXPECT_EQ(silent.dueCount, 2);
    EXPECT_EQ(silent.records, (QList<RecordIndex>{RecordIndex(3), RecordIndex(0), RecordIndex(2), RecordIndex(1)}));
    EXPECT_FALSE(state.indexes.Events.at(0).Show);

    const Database::DueReminders first = Database::CollectReminders(false);
    EXPECT_TRUE(first.show);
    EXPECT_EQ(first.latest, RecordIndex(2));
    const Database::DueReminders again = Database::CollectReminders(false);
    EXPECT_FALSE(again.show);
    EXPECT_EQ(again.dueCount, 2);
}

} // namespace
