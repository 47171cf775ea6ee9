#include "mainwindow/frmMain_search.h"

#include "app/mdlMain_calc.h"
#include "app/mdlMain_searches.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/mdlINI.h"
#include "tools/clsMath.h"

#include "common/TestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class FakeHost : public SearchBoxHost {
public:
    void SortList() override
    {
        ++searches;
        outcome.LastSearchText = box->text();
    }
    void ShowSortedList(int mode) override { sortModes.append(mode); }
    SearchOutcome searchOutcome() const override { return outcome; }
    void focusRecordsView() override { ++viewFocused; }
    void EditAtPosition() override { ++edits; }
    bool InsertKeyCode(int key) override
    {
        insertedKeys.append(key);
        return key == Qt::Key_T;
    }
    void selectMatch(int start, int length) override { selected = {start, length}; }
    void ShowStatus(const QString &message, bool keep, bool) override
    {
        status = message;
        statusKept = keep;
    }

    RichText *box = nullptr;
    SearchOutcome outcome;
    int searches = 0;
    int viewFocused = 0;
    int edits = 0;
    QList<int> sortModes;
    QList<int> insertedKeys;
    std::pair<int, int> selected{-1, -1};
    QString status;
    bool statusKept = false;
};

class SearchBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        mdlINI::SetStore(&store);
        Database::SetState(&database);
        mdlMain::SetSearches(&searchState);
        database.MasterPassword = QStringLiteral("pw");
        database.header.DatabaseId = QStringLiteral("ID1");

        auto *layout = new QVBoxLayout(&window);
        txtSearch = new RichText(&window);
        lstSearch = new QTableWidget(&window);
        clear = new QLabel(QStringLiteral("x"), &window);
        dropdown = new QLabel(QStringLiteral("v"), &window);
        SearchBox::Controls controls{txtSearch, lstSearch, clear, dropdown, {}};
        for (int i = 0; i < 7; ++i) {
            auto *tab = new QLabel(QString::number(i), &window);
            layout->addWidget(tab);
            controls.pctSort[i] = tab;
            tabs[i] = tab;
        }
        for (QWidget *w : {static_cast<QWidget *>(txtSearch), static_cast<QWidget *>(clear),
                           static_cast<QWidget *>(dropdown)})
            layout->addWidget(w);
        lstSearch->setGeometry(0, 0, 310, 100);
        host.box = txtSearch;
        search = std::make_unique<SearchBox>(controls, host);
        window.resize(400, 400);
        window.show();
    }
    void TearDown() override
    {
        search.reset();
        mdlMain::SetSearches(nullptr);
        Database::SetState(nullptr);
        mdlINI::SetStore(nullptr);
    }

    void type(const QString &text) { QTest::keyClicks(txtSearch, text); }

    SettingsStore store;
    DatabaseState database;
    mdlMain::SearchState searchState;
    QWidget window;
    RichText *txtSearch = nullptr;
    QTableWidget *lstSearch = nullptr;
    QLabel *clear = nullptr;
    QLabel *dropdown = nullptr;
    std::array<QLabel *, 7> tabs{};
    FakeHost host;
    std::unique_ptr<SearchBox> search;
};

TEST_F(SearchBoxTest, TypingSearchesOnceAfterTheLastKeystroke)
{
    EXPECT_TRUE(dropdown->isVisible());
    type(QStringLiteral("abc"));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("abc"));
    EXPECT_EQ(host.searches, 0);
    EXPECT_TRUE(search->tmrSearch.isActive());
    EXPECT_EQ(search->tmrSearch.interval(), SearchBox::SearchDelay);
    EXPECT_TRUE(search->tmrSearchList.isActive());
    EXPECT_EQ(search->tmrSearchList.interval(), SearchBox::SaveDelay);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_FALSE(dropdown->isVisible());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return host.searches > 0; }));
    EXPECT_EQ(host.searches, 1);
    EXPECT_FALSE(search->tmrSearch.isActive());
    EXPECT_EQ(host.outcome.LastSearchText, QStringLiteral("abc"));
}

TEST_F(SearchBoxTest, HistorySavedOnlyForFoundSearchesAndNotWhileTheListIsOpen)
{
    type(QStringLiteral("2+3"));
    search->tmrSearch_Timer();
    host.outcome.LastResultCount = 4;
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());
    EXPECT_FALSE(search->tmrSearchList.isActive());

    txtSearch->setText(QStringLiteral("bank"));
    search->tmrSearch_Timer();
    host.outcome.LastResultCount = 0;
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());

    txtSearch->setText(QStringLiteral("card"));
    search->tmrSearch_Timer();
    host.outcome.LastResultCount = 2;
    search->ToggleSearchDropDown();
    ASSERT_TRUE(lstSearch->isVisible());
    search->tmrSearchList_Timer();
    EXPECT_TRUE(searchState.SearchHistory.isEmpty());
    EXPECT_TRUE(search->tmrSearchList.isActive());

    search->ToggleSearchDropDown();
    search->tmrSearchList_Timer();
    EXPECT_FALSE(search->tmrSearchList.isActive());
    ASSERT_EQ(searchState.SearchHistory.count(), 1);
    EXPECT_EQ(lstSearch->rowCount(), 1);
    EXPECT_EQ(lstSearch->item(0, 0)->text(), QStringLiteral("card"));

    // The stored history comes back for the same database.
    searchState.SearchHistory.clear();
    search->LoadSearches();
    EXPECT_EQ(lstSearch->item(0, 0)->text(), QStringLiteral("card"));
}

TEST_F(SearchBoxTest, EnterRunsAChangedSearchOrStepsThroughTheMatches)
{
    type(QStringLiteral("word"));
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(host.searches, 1);
    EXPECT_EQ(txtSearch->text(), QStringLiteral("word"));

    // No matches: nothing is selected and no counter is shown.
    host.status.clear();
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::make_pair(-1, -1));
    EXPECT_TRUE(host.status.isEmpty());

    host.outcome.SearchMatches = {{10, 4}, {30, 4}, {50, 4}};
    host.outcome.NoteCount = 2;
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::make_pair(30, 4));
    EXPECT_EQ(host.status, QStringLiteral("2 of 3 in 2 notes"));
    EXPECT_TRUE(host.statusKept);
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::make_pair(50, 4));
    QTest::keyClick(txtSearch, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::make_pair(10, 4));
    EXPECT_EQ(host.status, QStringLiteral("1 of 3 in 2 notes"));
    EXPECT_EQ(host.searches, 1);

    EXPECT_EQ(SearchMatchStatus(4, 150, 80), QStringLiteral("5 of  first 150 in 80 notes"));
    EXPECT_EQ(SearchMatchStatus(0, 99, 1), QStringLiteral("1 of 99 in 1 notes"));
}

TEST_F(SearchBoxTest, KeysOfTheSearchBox)
{
    QTest::keyClick(txtSearch, Qt::Key_Space);
    EXPECT_EQ(host.edits, 1);
    EXPECT_TRUE(txtSearch->text().isEmpty());

    type(QStringLiteral("a b"));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("a b"));
    EXPECT_EQ(host.edits, 1);

    QTest::keyClick(txtSearch, Qt::Key_Down);
    EXPECT_EQ(host.viewFocused, 1);
    QTest::keyClick(txtSearch, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(lstSearch->isVisible());
    QTest::keyClick(txtSearch, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(host.insertedKeys, QList<int>({Qt::Key_T}));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("a b"));
}

TEST_F(SearchBoxTest, DropListPicksACellAndTypesIntoTheBox)
{
    searchState.SearchHistory.add(QStringLiteral("_s1"), QStringLiteral("s1"));
    database.indexes.TagNames2.add(QStringLiteral("t1"), QStringLiteral("t1"));
    database.indexes.TagNames2.add(QStringLiteral("t2"), QStringLiteral("t2"));
    database.indexes.SiteNames.add(QStringLiteral("w1"), QStringLiteral("w1"));
    search->FillSearchList();
    ASSERT_EQ(lstSearch->rowCount(), 2);
    EXPECT_EQ(lstSearch->item(1, 0)->text(), QString());
    EXPECT_EQ(lstSearch->height(), lstSearch->verticalHeader()->defaultSectionSize() * 2 + 4);

    search->ToggleSearchDropDown();
    EXPECT_EQ(lstSearch->columnWidth(0), static_cast<int>(310 / 3.1));
    lstSearch->setCurrentCell(1, 1);
    QTest::keyClick(lstSearch, Qt::Key_Return);
    EXPECT_EQ(txtSearch->text(), QStringLiteral("t2"));
    EXPECT_EQ(txtSearch->selStart(), 2);
    EXPECT_FALSE(lstSearch->isVisible());
    EXPECT_EQ(host.searches, 1);
    EXPECT_FALSE(search->tmrSearch.isActive());

    // Typing in the list goes on in the box at its caret; Backspace at the start does nothing.
    txtSearch->setSelStart(1);
    EXPECT_TRUE(search->lstSearch_KeyPress(QStringLiteral("x"), Qt::Key_X, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("tx2"));
    EXPECT_EQ(txtSearch->selStart(), 2);
    EXPECT_TRUE(search->lstSearch_KeyPress(QString(QChar(8)), Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("t2"));
    txtSearch->setSelStart(0);
    EXPECT_TRUE(search->lstSearch_KeyPress(QString(QChar(8)), Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("t2"));
    EXPECT_FALSE(search->lstSearch_KeyPress(QStringLiteral(" "), Qt::Key_Space, Qt::NoModifier));
    EXPECT_FALSE(search->lstSearch_KeyPress(QStringLiteral("c"), Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(txtSearch->text(), QStringLiteral("t2"));
}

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
    search->lstSearch_MouseMove(lstSearch->columnWidth(0) + 5);
    EXPECT_EQ(lstSearch->columnWidth(1), 700);
    EXPECT_EQ(lstSearch->item(0, 0)->foreground().color(), QColor(153, 153, 153));
}

TEST_F(SearchBoxTest, ButtonsAndSortTabs)
{
    QTest::mouseClick(tabs[3], Qt::LeftButton);
    EXPECT_EQ(host.sortModes, QList<int>({3}));

    type(QStringLiteral("abc"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(txtSearch->text().isEmpty());
    EXPECT_EQ(host.searches, 1);
    EXPECT_FALSE(search->tmrSearch.isActive());
    EXPECT_TRUE(dropdown->isVisible());

    QTest::mouseClick(dropdown, Qt::LeftButton);
    EXPECT_TRUE(lstSearch->isVisible());
}

qreal PointSizeAt(const RichText &view, int offset)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(view.positionFromOffset(offset) + 1);
    return cursor.charFormat().fontPointSize();
}

TEST_F(SearchBoxTest, AnExpressionInTheSearchBoxShowsItsResultLarge)
{
    RichText view(&window);
    view.setText(QStringLiteral("secret record text"));
    // The window's search: a calculation shows the calculator view, anything else the records.
    struct CalcHost : FakeHost {
        void SortList() override
        {
            FakeHost::SortList();
            clsMath calculator(QLatin1Char('.'));
            if (const auto calc = mdlMain::CalculationOf(box->text(), calculator))
                model = ShowCalcHistory(*view, calc->expr, calc->result, 12, QColor(153, 153, 153));
        }
        RichText *view = nullptr;
        mdlMain::CalcViewModel model;
    } calcHost;
    calcHost.box = txtSearch;
    calcHost.view = &view;
    SearchBox::Controls controls{txtSearch, lstSearch, clear, dropdown, {}};
    std::copy(tabs.begin(), tabs.end(), controls.pctSort.begin());
    search.reset();
    SearchBox box(controls, calcHost);

    type(QStringLiteral(" 2+3"));
    box.tmrSearch_Timer();
    const QString entry = QStringLiteral("2+3\r\n=\r\n5");
    EXPECT_EQ(view.text(), QStringLiteral("\r\n") + entry + QStringLiteral("\r\n\uFFFC\r\n"));
    EXPECT_EQ(view.textLength(), calcHost.model.displayText.size());
    EXPECT_EQ(PointSizeAt(view, 3 + 7), mdlMain::CalcResultPointSize);
    EXPECT_NE(PointSizeAt(view, 2), mdlMain::CalcResultPointSize);
    EXPECT_EQ(view.selStart(), 0);
    EXPECT_EQ(calcHost.model.ViewText, QStringLiteral("\r\n") + entry + QStringLiteral("\r\n\t\r\n"));

    // The same calculation again adds nothing; another one goes on top.
    box.tmrSearch_Timer();
    EXPECT_EQ(searchState.CalcHistory, entry + QStringLiteral("~~~~~"));
    txtSearch->setText(QStringLiteral("10/4"));
    box.tmrSearch_Timer();
    EXPECT_TRUE(view.text().startsWith(QStringLiteral("\r\n10/4\r\n=\r\n2.5\r\n\uFFFC\r\n2+3")));
    EXPECT_EQ(PointSizeAt(view, 4 + 7), mdlMain::CalcResultPointSize);
    EXPECT_NE(PointSizeAt(view, 4 + 7 + 3 + 5 + 3 + 7), mdlMain::CalcResultPointSize);
}

TEST_F(SearchBoxTest, EmptyCalculatorHistoryShowsALineBreak)
{
    RichText view(&window);
    view.setText(QStringLiteral("old"));
    const mdlMain::CalcViewModel model = ShowCalcHistory(view, QString(), QString(), 12, Qt::gray);
    EXPECT_EQ(view.text(), QStringLiteral("\r\n"));
    EXPECT_EQ(model.ViewText, QStringLiteral("\r\n"));
}

TEST(NextSkinFileTest, CyclesThroughTheNumberedPictures)
{
    QTemporaryDir dir;
    for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
        ASSERT_TRUE(TestSupport::writeAll(dir.filePath(QString::fromUtf8(name)), "x"));
    const QString folder = dir.path();
    EXPECT_EQ(NextSkinFile(dir.filePath("1.jpg"), folder, 3), dir.filePath("2.jpg"));
    EXPECT_EQ(NextSkinFile(dir.filePath("3.jpg"), folder, 3), dir.filePath("1.jpg"));
    EXPECT_EQ(NextSkinFile(QStringLiteral("/elsewhere/sky.jpg"), folder, 3), dir.filePath("1.jpg"));
    EXPECT_EQ(NextSkinFile(QString(), folder, 3), dir.filePath("1.jpg"));
    // A missing picture falls back to the first.
    EXPECT_EQ(NextSkinFile(dir.filePath("1.jpg"), folder, 5), dir.filePath("2.jpg"));
    EXPECT_EQ(NextSkinFile(dir.filePath("3.jpg"), folder, 5), dir.filePath("1.jpg"));
}

} // namespace
