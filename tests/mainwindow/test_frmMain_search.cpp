/*
 * Exercises the main window's search box: delayed searching as the user types, when search history
 * gets saved, Enter stepping through matches, the box's special keys, the drop list's filling,
 * sizing and pointer-driven columns, the sort tabs, the calculator view and cycling the background
 * picture. The fixture builds a bare window holding the search controls and hands them to a
 * SearchBox. A FakeHost, a ViewHost and a StatusView stand in for the rest of the main window, and
 * the window-side guard installs the last two. Tests either send real key and mouse events through
 * QTest or call the timer handlers directly to skip the delays. All shared state (database,
 * searches, main state, settings) lives in the AppContextGuard context, so each test starts fresh.
 */
#include "mainwindow/frmMain_search.h"

#include "mainwindow/frmMain.h"

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_calc.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_render.h"
#include "app/mdlMain_searches.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsMath.h"

#include "common/InertRecordsViewActions.h"
#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"
#include "common/MainWindowSide.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include <optional>

namespace {

// Every test record gets the same fixed stamp after a tab, so records differ only in their body
// text.
QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45000.5);
}

// Counts calls to EditAtPosition and records every key passed to InsertKeyCode, so the keys test
// can check which keystrokes the box handed to its host.
class FakeHost : public SearchBoxHost {
public:
    void EditAtPosition() override { ++edits; }
    bool InsertKeyCode(int key) override
    {
        insertedKeys.append(key);
        // Reports success only for T; the keys test sends Ctrl+T and then checks that the box text
        // is unchanged.
        return key == Qt::Key_T;
    }
    int edits = 0;
    QList<int> insertedKeys;
};

// The main window as the records view reaches it: the records view control, the search box's
// text and the calculator view.
class ViewHost : public TestSupport::InertRecordsViewHost {
public:
    RichText *recordsView() override { return text; }
    void focusRecordsView() override { ++viewFocused; }
    QString searchBoxText() override { return box->text(); }
    // Calculator calls from the records view are sent back to the SearchBox under test, so the
    // calculator view and the search box share one state.
    void ShowCalcHistory(const QString &expr, const QString &result) override
    {
        search->ShowCalcHistory(expr, result);
    }
    bool ShowCalculation() override { return search->ShowCalculation(); }
    // Set in SetUp only after the SearchBox exists; they stay null until then.
    RichText *text = nullptr;
    RichText *box = nullptr;
    SearchBox *search = nullptr;
    int viewFocused = 0;
};

// The main window's status line and its skin refreshes.
class StatusView : public TestSupport::NullMainView {
public:
    // The picture test expects exactly two refreshes after two clicks on the search image.
    void RefreshSkin() override { ++skinRefreshes; }
    int skinRefreshes = 0;
};

// Builds a shown window with every control the SearchBox needs, plus a four-record database,
// before each test.
class SearchBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fixed clock keeps time-dependent code deterministic; the Enter test swaps in a clock
        // that moves forward instead.
        mainState.clock = [] { return 1000.0; };
        database.MasterPassword = QStringLiteral("pw");
        // The database id keys per-database data: the sort option is read back as "Sort_ID1", and
        // the history test switches to "ID2" to see an empty list.
        database.header.DatabaseId = QStringLiteral("ID1");
        // Records are numbered 0 to 3 in this order: "bank" matches records 0 and 2, and "shop"
        // matches only record 1.
        for (const char *body : {"alpha bank\r\nLogin: one", "beta shop", "gamma bank card", "delta"})
            database.list.append(record(QString::fromUtf8(body)));

        auto *layout = new QVBoxLayout(&window);
        txtSearch = new RichText(&window);
        text = new RichText(&window);
        lstSearch = new QTableView(&window);
        clear = new QLabel(QStringLiteral("x"), &window);
        dropdown = new QLabel(QStringLiteral("v"), &window);
        imgSearch = new QLabel(QStringLiteral("s"), &window);
        imgCalc = new QLabel(QStringLiteral("c"), &window);
        // The braces leave pctSort empty; the loop below fills its seven slots.
        SearchBox::Controls controls{txtSearch, lstSearch, clear, dropdown, {}, imgSearch, imgCalc};
        // Seven sort tabs, kept in tabs[] so tests can click them. As the tests show, tab 0 sorts
        // newest number first, tab 4 sorts ascending and tab 6 opens the calculator.
        for (int i = 0; i < 7; ++i) {
            auto *tab = new QLabel(QString::number(i), &window);
            layout->addWidget(tab);
            controls.pctSort[i] = tab;
            tabs[i] = tab;
        }
        // The drop list stays out of the layout; the next line gives it a starting geometry of 310
        // by 100 instead.
        for (QWidget *w : std::initializer_list<QWidget *>{txtSearch, text, clear, dropdown, imgSearch, imgCalc})
            layout->addWidget(w);
        lstSearch->setGeometry(0, 0, 310, 100);
        // The box is built only after every control exists and gets its host right after, before
        // any event can reach it.
        search = std::make_unique<SearchBox>(controls);
        search->setHost(&host);
        viewHost.text = text;
        viewHost.box = txtSearch;
        viewHost.search = search.get();
        // The window must be shown for isVisible() to be true on any child, and the visibility
        // checks depend on it.
        window.resize(400, 600);
        window.show();
    }
    void TearDown() override
    {
        // Destroys the box while the context, window and hosts it was wired to still exist.
        search.reset();
    }

    // keyClicks sends real key events, so the box's key handling and its timers run as they would
    // for a user.
    void type(const QString &typed) { QTest::keyClicks(txtSearch, typed); }

    // What the drop list shows.
    [[nodiscard]] int listRows() const { return lstSearch->model()->rowCount(); }
    // Display text of one drop-list cell. Column 0 holds history, column 1 tags and column 2
    // sites.
    [[nodiscard]] QString cell(int row, int column) const
    {
        return lstSearch->model()->index(row, column).data().toString();
    }
    [[nodiscard]] QColor cellColor(int row, int column) const
    {
        // Reads the cell's foreground brush; the drop-list tests use it to tell teal, grey and
        // normal text apart.
        return lstSearch->model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    }

    // Declared first, so it is constructed before, and destroyed after, every member that binds a
    // reference to it below.
    AppContextGuard ctx;
    SettingsStore &store = ctx->settings;
    DatabaseState &database = ctx->database;
    mdlMain::SearchState &searchState = ctx->searches;
    MainState &mainState = ctx->main;
    StatusView statusView;
    ViewHost viewHost;
    // Installs statusView and viewHost as the window side for the fixture's lifetime. It has to
    // follow both members in declaration order so it sees them already built.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(statusView), .records = &viewHost}};
    RecordsView &records = ctx->recordsView;
    QWidget window;
    RichText *txtSearch = nullptr;
    RichText *text = nullptr;
    QTableView *lstSearch = nullptr;
    QLabel *clear = nullptr;
    QLabel *dropdown = nullptr;
    QLabel *imgSearch = nullptr;
    QLabel *imgCalc = nullptr;
    std::array<QLabel *, 7> tabs{};
    FakeHost host;
    std::unique_ptr<SearchBox> search;
};

// Record numbers in display order, which follows the current sort mode.
QList<int> Shown(const RecordsView &view)
{
    QList<int> shown = view.model().ShownRecordNumbers;
    return shown;
}

QColor ForegroundAt(const RichText &view, int offset)
{
    // QTextCursor::charFormat gives the format of the character before the cursor, so the +1 reads
    // the character at the offset itself.
    QTextCursor cursor(view.document());
    cursor.setPosition(view.positionFromOffset(offset) + 1);
    return cursor.charFormat().foreground().color();
}

// Same +1 trick as ForegroundAt; fontPointSize is 0 where no size was set on the text.
qreal PointSizeAt(const RichText &view, int offset)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(view.positionFromOffset(offset) + 1);
    return cursor.charFormat().fontPointSize();
}

// Checks that typing only arms the timers: the view stays empty until the search delay ends, and
// then one search fills it.
TEST_F(SearchBoxTest, TypingSearchesOnceAfterTheLastKeystrokeWithMatchesHighlighted)
{
    EXPECT_TRUE(dropdown->isVisible());
    type(QStringLiteral("bank"));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("bank"));
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_TRUE(search->tmrSearch.isActive());
    EXPECT_EQ(search->tmrSearch.interval(), SearchBox::SearchDelay);
    EXPECT_TRUE(search->tmrSearchList.isActive());
    EXPECT_EQ(search->tmrSearchList.interval(), SearchBox::SaveDelay);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_FALSE(dropdown->isVisible());

    // Waits on real time for the search timer to fire, rather than calling its handler.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !text->text().isEmpty(); }));
    EXPECT_FALSE(search->tmrSearch.isActive());
    QList<int> shown = Shown(records);
    // Sorted because the display order depends on the sort mode; only which records show is
    // checked here.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, QList<int>({0, 2}));
    EXPECT_EQ(records.LastSearchText, QStringLiteral("bank"));
    EXPECT_EQ(records.LastResultCount, 2);
    ASSERT_EQ(records.SearchMatchCount(), 2);
    const mdlMain::SearchMatch first = records.model().SearchMatches.at(0);
    EXPECT_EQ(text->text().mid(first.start, first.length).toLower(), QStringLiteral("bank"));
    // Compares the colour at the start of a match with the colour just past its end, to show the
    // match is highlighted.
    EXPECT_NE(ForegroundAt(*text, first.start), ForegroundAt(*text, first.start + first.length + 1));
    EXPECT_FALSE(imgSearch->isHidden());
    EXPECT_TRUE(imgCalc->isHidden());
}

// History is saved only for a search that found records, never for a calculation or an empty
// result, and never while the drop list is open.
TEST_F(SearchBoxTest, HistorySavedOnlyForFoundSearchesAndNotWhileTheListIsOpen)
{
    type(QStringLiteral("2+3"));
    search->tmrSearch_Timer();
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());
    EXPECT_FALSE(search->tmrSearchList.isActive());

    txtSearch->setText(QStringLiteral("nothing"));
    search->tmrSearch_Timer();
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());

    txtSearch->setText(QStringLiteral("bank"));
    search->tmrSearch_Timer();
    ASSERT_EQ(records.LastResultCount, 2);
    search->ToggleSearchDropDown();
    ASSERT_TRUE(lstSearch->isVisible());
    // With the list open, the save is held back and the timer stays active, so the save is retried
    // after the list closes.
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());
    EXPECT_TRUE(search->tmrSearchList.isActive());

    search->ToggleSearchDropDown();
    search->tmrSearchList_Timer();
    EXPECT_FALSE(search->tmrSearchList.isActive());
    ASSERT_EQ(searchState.SearchHistory.count(), 1);
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("bank"));

    // The history persists for this database only.
    searchState.SearchHistory.clear();
    // Reloads history from the settings store rather than from memory; with the id changed to ID2,
    // nothing is found.
    search->LoadSearches();
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("bank"));
    database.header.DatabaseId = QStringLiteral("ID2");
    search->LoadSearches();
    EXPECT_EQ(listRows(), 0);
}

TEST_F(SearchBoxTest, EnterRunsAChangedSearchOrStepsThroughTheMatches)
{
    double now = 1000;
    // Each read of the clock moves it forward by 2.
    mainState.clock = [&now] { return now += 2; };
    type(QStringLiteral("bank"));
    // The first Enter runs the search, because the text differs from the last one searched; later
    // presses step through the matches.
    QTest::keyClick(txtSearch, Qt::Key_Return);
    ASSERT_EQ(records.LastSearchText, QStringLiteral("bank"));
    ASSERT_EQ(records.SearchMatchCount(), 2);
    const QList<mdlMain::SearchMatch> matches = records.model().SearchMatches;

    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(text->selStart(), matches.at(0).start);
    EXPECT_EQ(text->selLength(), matches.at(0).length);
    EXPECT_EQ(statusView.lastStatus(), QStringLiteral("1 of 2 in 2 notes"));
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(text->selStart(), matches.at(1).start);
    EXPECT_EQ(statusView.lastStatus(), QStringLiteral("2 of 2 in 2 notes"));
    // After the last match, Enter wraps back to the first.
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(text->selStart(), matches.at(0).start);
    EXPECT_EQ(statusView.lastStatus(), QStringLiteral("1 of 2 in 2 notes"));

    // No matches: Enter runs the changed search, then does nothing.
    txtSearch->setText(QStringLiteral("zzz"));
    QTest::keyClick(txtSearch, Qt::Key_Return);
    ASSERT_EQ(records.LastSearchText, QStringLiteral("zzz"));
    const QString status = statusView.lastStatus();
    // With no matches, a second Enter changes neither the status nor the match index, which stays
    // -1.
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(statusView.lastStatus(), status);
    EXPECT_EQ(records.SearchMatchIndex, -1);

    // The first argument is a zero-based index, shown as index + 1. The 150-match case prints
    // "first 150", keeping the double space as it stands, while 99 matches print plainly.
    EXPECT_EQ(mdlMain::SearchMatchStatus(4, 150, 80), QStringLiteral("5 of  first 150 in 80 notes"));
    EXPECT_EQ(mdlMain::SearchMatchStatus(0, 99, 1), QStringLiteral("1 of 99 in 1 notes"));
}

TEST_F(SearchBoxTest, KeysOfTheSearchBox)
{
    // Space in an empty box goes to the host's EditAtPosition and is not typed; once the box has
    // text, spaces type normally.
    QTest::keyClick(txtSearch, Qt::Key_Space);
    EXPECT_EQ(host.edits, 1);
    EXPECT_TRUE(txtSearch->text().isEmpty());

    type(QStringLiteral("a b"));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("a b"));
    EXPECT_EQ(host.edits, 1);

    // Plain Down moves focus to the records view; Ctrl+Down opens the drop list instead.
    QTest::keyClick(txtSearch, Qt::Key_Down);
    EXPECT_EQ(viewHost.viewFocused, 1);
    QTest::keyClick(txtSearch, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(lstSearch->isVisible());
    QTest::keyClick(txtSearch, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(host.insertedKeys, QList<int>({Qt::Key_T}));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("a b"));
}

// A long drop list is cut to the rows that fit whole.
TEST_F(SearchBoxTest, ALongDropListShowsWholeRows)
{
    for (int i = 0; i < 40; ++i)
        database.indexes.SiteNames.add(QStringLiteral("w%1").arg(i), QStringLiteral("w%1").arg(i));
    search->FillSearchList();
    ASSERT_EQ(listRows(), 40);
    const int row = lstSearch->verticalHeader()->defaultSectionSize();
    EXPECT_LE(lstSearch->height(), mdlMain::SearchListMaxHeight);
    EXPECT_GT(lstSearch->height() + row, mdlMain::SearchListMaxHeight);
    EXPECT_EQ((lstSearch->height() - 4) % row, 0) << lstSearch->height() << " for rows of " << row;
}

// The drop list shows the sites as they were at its fill: a site list the database changes or
// sorts anew afterwards shows at the next fill.
TEST_F(SearchBoxTest, DropListKeepsItsSitesUntilTheNextFill)
{
    database.indexes.SiteNames.add(QStringLiteral("kzeta"), QStringLiteral("zeta"));
    database.indexes.SiteNames.add(QStringLiteral("kbeta"), QStringLiteral("beta"));
    // The new site and the re-sort after this fill must not reach the list until FillSearchList
    // runs again.
    search->FillSearchList();
    database.indexes.SiteNames.add(QStringLiteral("kalpha"), QStringLiteral("alpha"));
    RecordIndexes::SortCollection(database.indexes.SiteNames);
    ASSERT_EQ(listRows(), 2);
    EXPECT_EQ(cell(0, 2), QStringLiteral("zeta"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("beta"));

    search->FillSearchList();
    ASSERT_EQ(listRows(), 3);
    EXPECT_EQ(QStringList({cell(0, 2), cell(1, 2), cell(2, 2)}),
              QStringList({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));
}

// One history entry, two tags and one site give two rows, one per entry of the longest column, so
// history's second row is empty.
TEST_F(SearchBoxTest, DropListPicksACellAndTypesIntoTheBox)
{
    searchState.SearchHistory.add(QStringLiteral("_s1"), QStringLiteral("s1"));
    database.indexes.TagNames2.add(QStringLiteral("t1"), QStringLiteral("t1"));
    database.indexes.TagNames2.add(QStringLiteral("shop"), QStringLiteral("shop"));
    database.indexes.SiteNames.add(QStringLiteral("w1"), QStringLiteral("w1"));
    search->FillSearchList();
    ASSERT_EQ(listRows(), 2);
    EXPECT_EQ(cell(1, 0), QString());
    // History entries show in teal.
    EXPECT_EQ(cellColor(0, 0), mainState.ColorTeal);
    // Two rows give a height of two row heights plus the same 4 extra pixels seen in the long-list
    // test.
    EXPECT_EQ(lstSearch->height(), lstSearch->verticalHeader()->defaultSectionSize() * 2 + 4);

    search->ToggleSearchDropDown();
    // The columns share the width inside the list's frame.
    const int room = lstSearch->width() - 2 * lstSearch->frameWidth();
    // Before the pointer moves, column 0 is room / 3.1 wide and the three widths still add up to
    // the whole room.
    EXPECT_EQ(lstSearch->columnWidth(0), static_cast<int>(room / 3.1));
    EXPECT_EQ(lstSearch->columnWidth(0) + lstSearch->columnWidth(1) + lstSearch->columnWidth(2), room);
    // Picking the "shop" tag types it into the box with the caret at its end (4), closes the list
    // and searches at once.
    lstSearch->setCurrentIndex(lstSearch->model()->index(1, 1));
    QTest::keyClick(lstSearch, Qt::Key_Return);
    EXPECT_EQ(txtSearch->text(), QStringLiteral("shop"));
    EXPECT_EQ(txtSearch->selStart(), 4);
    EXPECT_FALSE(lstSearch->isVisible());
    // The search ran at once, without the delay.
    EXPECT_FALSE(search->tmrSearch.isActive());
    EXPECT_EQ(Shown(records), QList<int>({1}));

    // Typing in the list goes on in the box at its caret; Backspace at the start does nothing.
    txtSearch->setSelStart(1);
    // A handled key returns true: "x" goes in at caret 1, giving "sxhop" with the caret at 2, and
    // Backspace then deletes it again.
    EXPECT_TRUE(search->lstSearch_KeyPress(QStringLiteral("x"), Qt::Key_X, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("sxhop"));
    EXPECT_EQ(txtSearch->selStart(), 2);
    EXPECT_TRUE(search->lstSearch_KeyPress(QString(QChar(8)), Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("shop"));
    txtSearch->setSelStart(0);
    EXPECT_TRUE(search->lstSearch_KeyPress(QString(QChar(8)), Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("shop"));
    // Space and Ctrl+C are not handled by the list, so they return false and the text stays as it
    // is.
    EXPECT_FALSE(search->lstSearch_KeyPress(QStringLiteral(" "), Qt::Key_Space, Qt::NoModifier));
    EXPECT_FALSE(search->lstSearch_KeyPress(QStringLiteral("c"), Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("shop"));
}

// SearchListColumns(x, W, W0, W1) picks the column under x, using W0 and W1 as the widths of the
// first two columns. The picked column gets 70% of W, another column gets 10%, and the last column
// takes whatever is left.
TEST_F(SearchBoxTest, DropListColumnsFollowThePointer)
{
    struct Case {
        int x;
        std::array<int, 3> widths;
        int active;
    };
    // W = 1000, W0 = 300, W1 = 300
    const Case cases[] = {{0, {700, 100, 200}, 0},   {300, {700, 100, 200}, 0},
                          {301, {100, 700, 200}, 1}, {600, {100, 700, 200}, 1},
                          {601, {100, 100, 800}, 2}, {5000, {100, 100, 800}, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(SearchListColumns(c.x, 1000, 300, 300), (SearchColumns{c.widths, c.active})) << c.x;
    EXPECT_FALSE(SearchListColumns(-1, 1000, 300, 300));

    searchState.SearchHistory.add(QStringLiteral("_s"), QStringLiteral("s"));
    search->FillSearchList();
    lstSearch->resize(1000, lstSearch->height());
    search->ToggleSearchDropDown();
    // Moving five pixels into column 1 makes it active, so it gets lround(room * 0.7) and the
    // other columns share the rest.
    search->lstSearch_MouseMove(lstSearch->columnWidth(0) + 5);
    const int room = 1000 - 2 * lstSearch->frameWidth();
    EXPECT_EQ(lstSearch->columnWidth(1), std::lround(room * 0.7));
    EXPECT_EQ(lstSearch->columnWidth(0) + lstSearch->columnWidth(1) + lstSearch->columnWidth(2), room);
    // Inactive history text turns light grey, while the active column uses the palette's normal
    // window text colour.
    EXPECT_EQ(cellColor(0, 0), mdlMain::ColorGreyLight(QApplication::palette()));
    EXPECT_EQ(cellColor(0, 1), QApplication::palette().color(QPalette::WindowText));
}

TEST_F(SearchBoxTest, SortTabsChangeTheOrderAndClearShowsEverything)
{
    // Tab 4 lists records by ascending number and tab 0 by descending number. The choice is saved
    // as Sort_ID1 = 0, and a later search keeps that order.
    QTest::mouseClick(tabs[4], Qt::LeftButton);
    EXPECT_EQ(Shown(records), QList<int>({0, 1, 2, 3}));
    QTest::mouseClick(tabs[0], Qt::LeftButton);
    EXPECT_EQ(Shown(records), QList<int>({3, 2, 1, 0}));
    EXPECT_EQ(mdlINI::GetOption(QStringLiteral("Sort_ID1"), 1).toInt(), 0);

    type(QStringLiteral("bank"));
    search->tmrSearch_Timer();
    EXPECT_EQ(Shown(records), QList<int>({2, 0}));
    // Clear empties the box, stops the pending search and shows every record in the current order,
    // and the drop-down arrow comes back.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(txtSearch->text().isEmpty());
    EXPECT_FALSE(search->tmrSearch.isActive());
    EXPECT_EQ(Shown(records), QList<int>({3, 2, 1, 0}));
    EXPECT_TRUE(dropdown->isVisible());

    QTest::mouseClick(dropdown, Qt::LeftButton);
    EXPECT_TRUE(lstSearch->isVisible());
}

// The calculator tab shows the calculator image; a tab that lists records brings the search
// image back, whether a calculation was on view or the calculator tab.
TEST_F(SearchBoxTest, LeavingTheCalculatorForARecordsTabShowsTheSearchImage)
{
    // Both paths into the calculator, a typed calculation and the calculator tab, must end the
    // same way.
    const struct {
        const char *name;
        bool typed;
    } rows[] = {{"calculation typed", true}, {"calculator tab", false}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.typed) {
            txtSearch->setText(QStringLiteral("2+3"));
            search->tmrSearch_Timer();
        } else {
            search->pctSort_Click(mdlMain::ListMode::Calculator);
        }
        ASSERT_FALSE(imgCalc->isHidden());
        ASSERT_TRUE(imgSearch->isHidden());
        search->pctSort_Click(mdlMain::ListMode::NumberDescending);
        EXPECT_TRUE(imgCalc->isHidden());
        EXPECT_FALSE(imgSearch->isHidden());
        EXPECT_FALSE(Shown(records).isEmpty());
        ++reached;
    }
    // Proves that both rows ran, since an ASSERT inside the loop would leave the test early.
    EXPECT_EQ(reached, 2);
}

TEST_F(SearchBoxTest, AnExpressionInTheSearchBoxShowsItsResultLarge)
{
    type(QStringLiteral("bank"));
    search->tmrSearch_Timer();
    ASSERT_TRUE(records.ViewText().contains(QStringLiteral("alpha bank")));

    // A leading space still counts as a calculation. The view then holds CRLF, the entry, CRLF, an
    // object-replacement character and CRLF, and offset 3 + 7 = 10 lands on the result "5".
    txtSearch->setText(QStringLiteral(" 2+3"));
    search->tmrSearch_Timer();
    const QString entry = QStringLiteral("2+3\r\n=\r\n5");
    EXPECT_EQ(text->text(), QStringLiteral("\r\n") + entry + QStringLiteral("\r\n\uFFFC\r\n"));
    EXPECT_EQ(PointSizeAt(*text, 3 + 7), mdlMain::CalcResultPointSize);
    EXPECT_NE(PointSizeAt(*text, 2), mdlMain::CalcResultPointSize);
    EXPECT_EQ(text->selStart(), 0);
    EXPECT_TRUE(imgSearch->isHidden());
    EXPECT_FALSE(imgCalc->isHidden());
    EXPECT_TRUE(Shown(records).isEmpty());

    // A copy in the calculator view reads the calculation, not the records shown before.
    EXPECT_EQ(records.ViewText(), QStringLiteral("\r\n") + entry + QStringLiteral("\r\n\t\r\n"));
    text->setSelection(2, 3);
    records.UpdateSelection();
    EXPECT_EQ(records.SelectedText, QStringLiteral("2+3"));

    // The same calculation again adds nothing; another one goes on top.
    search->tmrSearch_Timer();
    EXPECT_EQ(searchState.CalcHistory, entry + QStringLiteral("~~~~~"));
    txtSearch->setText(QStringLiteral("10/4"));
    search->tmrSearch_Timer();
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("\r\n10/4\r\n=\r\n2.5\r\n\uFFFC\r\n2+3")));
    // The newer entry goes on top, and 4 + 7 = 11 is the offset of its result "2.5".
    EXPECT_EQ(PointSizeAt(*text, 4 + 7), mdlMain::CalcResultPointSize);
    EXPECT_NE(PointSizeAt(*text, 4 + 7 + 3 + 5 + 3 + 7), mdlMain::CalcResultPointSize);
    // Expression and value of every entry are links over exactly their text.
    QStringList spans;
    for (const Link &link : records.links().links())
        spans << text->text().mid(link.start + 1, link.end - link.start) + u'=' + link.target;
    EXPECT_EQ(spans, QStringList({QStringLiteral("10/4=10/4"), QStringLiteral("2.5=2.5"), QStringLiteral("2+3=2+3"),
                                  QStringLiteral("5=5")}));

    // A word shows the records again.
    txtSearch->setText(QStringLiteral("shop"));
    search->tmrSearch_Timer();
    EXPECT_EQ(Shown(records), QList<int>({1}));
    EXPECT_FALSE(imgSearch->isHidden());
    EXPECT_TRUE(imgCalc->isHidden());
}

TEST_F(SearchBoxTest, CalculatorTabWithAnEmptyHistoryShowsALineBreak)
{
    // With no calculator history, the calculator view and its copy text are both just one CRLF.
    QTest::mouseClick(tabs[6], Qt::LeftButton);
    EXPECT_EQ(text->text(), QStringLiteral("\r\n"));
    EXPECT_EQ(records.ViewText(), QStringLiteral("\r\n"));
    EXPECT_FALSE(imgCalc->isHidden());
}

TEST_F(SearchBoxTest, NextBackgroundPictureIsStoredAndPainted)
{
    QTemporaryDir program;
    for (const char *name : {"skin/1.jpg", "skin/2.jpg"})
        ASSERT_TRUE(TestSupport::writeAll(program.filePath(QString::fromUtf8(name)), "x"));
    // KORVANLET_PROGRAM_DIR is pointed at a temporary folder holding skin/1.jpg and skin/2.jpg,
    // and the old value is put back at the end.
    const QByteArray saved = qgetenv("KORVANLET_PROGRAM_DIR");
    qputenv("KORVANLET_PROGRAM_DIR", program.path().toLocal8Bit());
    mdlINI::SetOption(QStringLiteral("skin"), 0);
    mdlINI::SetOption(QStringLiteral("skinfile"), program.filePath(QStringLiteral("skin/1.jpg")));
    // Each click on the search image stores the next picture and its number. After 2.jpg it wraps
    // back to 1.jpg, and every click triggers one skin refresh.
    search->pctSearchClick();
    EXPECT_EQ(mdlINI::GetOption(QStringLiteral("skinfile"), QString()).toString(),
              program.filePath(QStringLiteral("skin/2.jpg")));
    EXPECT_EQ(mdlINI::GetOption(QStringLiteral("skin"), 0).toInt(), 1);
    search->pctSearchClick();
    EXPECT_EQ(mdlINI::GetOption(QStringLiteral("skinfile"), QString()).toString(),
              program.filePath(QStringLiteral("skin/1.jpg")));
    EXPECT_EQ(statusView.skinRefreshes, 2);
    qputenv("KORVANLET_PROGRAM_DIR", saved);
}

// The main window's search row: typing a calculation shows the calculator view in the window's
// records view, a word shows the matching records.
TEST(MainWindowSearchRow, CalculationAndSearchInTheWindow)
{
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    mdlLocalize::LoadLanguage(0);
    db.DatabasePath = QStringLiteral("/tmp/a.db");
    db.MasterPassword = QStringLiteral("pw");
    db.list.append(record(QStringLiteral("alpha bank")));
    db.list.append(record(QStringLiteral("beta shop")));
    {
        frmMain window;
        window.Form_Load();
        // Held in an optional so the window side can be removed before Form_Unload runs.
        std::optional<WindowSideGuard> side(TestSupport::MainWindowSide(window));
        window.resize(300, 560);
        window.show();
        mdlMain::SetMode(WindowMode::Main);
        ASSERT_TRUE(window.searchBox());

        // Space at the start of the box edits the record at the view's caret; the calculator stays
        // the search row's.
        struct EditActions : TestSupport::InertRecordsViewActions {
            explicit EditActions(SearchBox &box) : search(box) {}
            void EditAtPosition(const QString &text, int caret) override { edits.append({text, caret}); }
            bool ShowCalculation() override { return search.ShowCalculation(); }
            void ShowCalcHistory(const QString &expr, const QString &result) override
            {
                search.ShowCalcHistory(expr, result);
            }
            SearchBox &search;
            QList<std::pair<QString, int>> edits;
        } actions(*window.searchBox());
        window.setRecordsActions(&actions);
        window.txtSearch->setFocus();
        QTest::keyClick(window.txtSearch, Qt::Key_Space);
        // Space in the empty box edits at the records view's caret, passing empty text and caret
        // 0.
        EXPECT_EQ(actions.edits, (QList<std::pair<QString, int>>{{QString(), 0}}));
        EXPECT_TRUE(window.txtSearch->text().isEmpty());

        QTest::keyClicks(window.txtSearch, QStringLiteral("6*7"));
        window.searchBox()->tmrSearch_Timer();
        EXPECT_TRUE(window.text->text().startsWith(QStringLiteral("\r\n6*7\r\n=\r\n42")));
        EXPECT_FALSE(window.imgCalc->isHidden());

        window.txtSearch->setText(QStringLiteral("shop"));
        window.searchBox()->tmrSearch_Timer();
        EXPECT_TRUE(window.text->text().contains(QStringLiteral("beta shop")));
        EXPECT_FALSE(window.text->text().contains(QStringLiteral("alpha")));
        EXPECT_TRUE(window.imgCalc->isHidden());
        // Drops the window's pointer to the local actions object before that object goes out of
        // scope.
        window.setRecordsActions(nullptr);
        side.reset();
        window.Form_Unload();
    }
}

// NextSkinFile(current, folder, count) returns the next numbered picture in the folder, wrapping
// from count back to 1. A current file outside the folder, or an empty one, starts again at 1.jpg.
TEST(NextSkinFileTest, CyclesThroughTheNumberedPictures)
{
    QTemporaryDir dir;
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        ASSERT_TRUE(TestSupport::writeAll(dir.filePath(QString::fromUtf8(name)), "x"));
    const QString folder = dir.path();
    EXPECT_EQ(mdlMain::NextSkinFile(dir.filePath("1.jpg"), folder, 3), dir.filePath("2.jpg"));
    EXPECT_EQ(mdlMain::NextSkinFile(dir.filePath("3.jpg"), folder, 3), dir.filePath("1.jpg"));
    EXPECT_EQ(mdlMain::NextSkinFile(QStringLiteral("/elsewhere/sky.jpg"), folder, 3), dir.filePath("1.jpg"));
    EXPECT_EQ(mdlMain::NextSkinFile(QString(), folder, 3), dir.filePath("1.jpg"));
    // A missing picture falls back to the first.
    EXPECT_EQ(mdlMain::NextSkinFile(dir.filePath("1.jpg"), folder, 5), dir.filePath("2.jpg"));
    EXPECT_EQ(mdlMain::NextSkinFile(dir.filePath("3.jpg"), folder, 5), dir.filePath("1.jpg"));
}

} // namespace
