/*
 * Checks how the records view moves between a chosen list of records, that list shown again after
 * an edit, the deleted-records list and the full list. Before each test it adds three records that
 * share one date stamp.
 */
#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"

#include <gtest/gtest.h>

namespace {

class RecordsViewLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each record is its body text, a tab, then the date stamp for day number 45000.
        for (const char *body : {"alpha", "beta", "gamma"})
            db.list.Records.append(QString::fromLatin1(body) + u'\t' + VbDate::DateToStamp(45000));
    }

    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &state = ctx->main;
    SettingsStore &store = ctx->settings;
    RecordsView &view = ctx->recordsView;
};

TEST_F(RecordsViewLists, ListsModesAndTheListShownAgain)
{
    view.ShowListed(QList<RecordIndex>{RecordIndex(2), RecordIndex(0)}, true, 0, 0, true);
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{2, 0}));
    // The shown list was {2, 0}. Showing it again with record 1 puts record 1 between them, giving
    // {2, 1, 0}.
    view.ShowListAgain(RecordIndex(1));
    // The list comes back in the current order, the caret on the edited record.
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{2, 1, 0}));
    EXPECT_EQ(view.model().caretTarget, view.model().RecStart[1]);

    view.ShowSortedList(mdlMain::ListMode::Deleted, true, true, true);
    EXPECT_EQ(view.sort.SortMode, mdlMain::ListMode::Deleted);
    // The deleted list shows no notes here.
    EXPECT_EQ(view.NoteCount(), 0);
    // Leaving the deleted list puts the sort mode back to display order and clears ShowingDeleted.
    view.LeaveDeletedList();
    EXPECT_EQ(view.sort.SortMode, mdlMain::ListMode::DisplayOrder);
    EXPECT_FALSE(view.sort.ShowingDeleted);

    // With no list given, the full list comes back: all three notes show, and the file info is not
    // shown.
    view.ShowListed(std::nullopt, true);
    EXPECT_EQ(view.NoteCount(), 3);
    EXPECT_FALSE(view.model().FileInfoShown);
}

} // namespace
