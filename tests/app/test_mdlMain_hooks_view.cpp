/*
 * Checks how AppDatabaseHooks drive the records view: showing a given list, showing it again with
 * an edited record, switching to the deleted list and back, and showing all records. The fixture
 * installs its own database, main state, settings store and view as the current ones, and clears
 * them in reverse order after each test.
 */
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_hooks.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"

#include <gtest/gtest.h>

namespace {

class HooksView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database::SetState(&db);
        mdlMain::SetState(&state);
        mdlINI::SetStore(&store);
        RecordsView::setInstance(&view);
        // Three live records, numbered 0, 1 and 2, all with the same date stamp.
        for (const char *body : {"alpha", "beta", "gamma"})
            db.list.Records.append(QString::fromLatin1(body) + u'\t' + VbDate::DateToStamp(45000));
    }
    void TearDown() override
    {
        RecordsView::setInstance(nullptr);
        mdlINI::SetStore(nullptr);
        mdlMain::SetState(nullptr);
        Database::SetState(nullptr);
    }
    DatabaseState db;
    MainState state;
    SettingsStore store;
    RecordsView view;
    AppDatabaseHooks hooks;
};

TEST_F(HooksView, ListsModesAndTheListShownAgain)
{
    hooks.ShowRecords(QList<RecordIndex>{RecordIndex(2), RecordIndex(0)}, true, 0, 0, true);
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{2, 0}));
    // Record 1 is added to the shown list {2, 0} in the current descending order.
    hooks.ShowListAgain(RecordIndex(1));
    // The list comes back in the current order, the caret on the edited record.
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{2, 1, 0}));
    // The caret target is the start of the second shown entry, which is record 1.
    EXPECT_EQ(view.model().caretTarget, view.model().RecStart[1]);

    hooks.ShowSortedList(mdlMain::ListMode::Deleted, true);
    EXPECT_EQ(hooks.SortMode(), mdlMain::ListMode::Deleted);
    // None of the records is deleted, so the deleted list shows nothing.
    EXPECT_EQ(view.NoteCount(), 0);
    hooks.LeaveDeletedList();
    EXPECT_EQ(hooks.SortMode(), mdlMain::ListMode::DisplayOrder);
    EXPECT_FALSE(view.sort.ShowingDeleted);

    hooks.ShowRecords(std::nullopt, true);
    EXPECT_EQ(view.NoteCount(), 3);
    EXPECT_FALSE(hooks.FileInfoShown());
}

} // namespace
