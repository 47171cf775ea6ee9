#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_render.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlLocalize.h"

#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace mdlMain;

QString record(const QString &body, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(45000.5);
}

class TestHost : public TestSupport::InertRecordsViewHost {
public:
    RichText *recordsView() override { return &control; }
    RichText control;
};

// The main window as far as the records view reaches it: the status line.
using StatusView = TestSupport::NullMainView;

class RecordsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        // Every status message comes two seconds after the last, so none is held off.
        state.clock = [this] { return now += 2; };
        host.control.resize(400, 200);
        host.control.show();
        db.list.Records = {record("First\r\nurl: www.example.com"), record("Deleted one", true),
                           record("Second record\r\nPassword*: apple"), record("Third\r\nTags: x, y")};
    }
    QTextCharFormat formatAt(int offset)
    {
        QTextCursor cursor(host.control.document());
        cursor.setPosition(host.control.positionFromOffset(offset) + 1);
        return cursor.charFormat();
    }

    // Clicks into the middle of the character cell at an offset, as the mouse would.
    int hitCharacter(int offset)
    {
        QTextCursor cursor(host.control.document());
        cursor.setPosition(host.control.positionFromOffset(offset));
        const QRect left = host.control.cursorRect(cursor);
        cursor.setPosition(cursor.position() + 1);
        const QRect right = host.control.cursorRect(cursor);
        return host.control.charAt(QPoint((left.left() + right.left()) / 2, left.center().y()));
    }

    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &state = ctx->main;
    double now = 1000;
    StatusView window;
    TestHost host;
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(window), .records = &host}};
    RecordsView &view = ctx->recordsView;
};

TEST_F(RecordsViewTest, ControlOffsetsAgreeWithViewTextAndLinks)
{
    view.ShowRecords(ViewList::search(QString()));
    const ViewModel &m = view.model();
    EXPECT_EQ(m.RecStart, (QList<int>{58, -1, 22, 0}));
    EXPECT_EQ(m.RecEnd, (QList<int>{85, -1, 53, 17}));
    const QString shown = host.control.text();
    ASSERT_EQ(shown.size(), m.displayText.size());
    for (const int r : {0, 2, 3})
        EXPECT_EQ(shown.mid(m.RecStart[r], m.RecEnd[r] - m.RecStart[r]),
                  m.displayText.mid(m.RecStart[r], m.RecEnd[r] - m.RecStart[r]));
    // The separator: line break, one object, line break.
    EXPECT_EQ(shown.mid(17, 5), QStringLiteral("\r\n") + QChar(QChar::ObjectReplacementCharacter) + "\r\n");
    EXPECT_EQ(db.list.ShownRecordNumbers, (QList<RecordIndex>{RecordIndex(3), RecordIndex(2), RecordIndex(0)}));
    EXPECT_TRUE(window.status.contains(mdlLocalize::Translate(Msg::RecordCount, 3)));
    EXPECT_EQ(view.LastSearchText, QString());

    // Selecting a record's range in the control reads the record back from ViewText.
    host.control.setSelection(m.RecStart[2], m.RecEnd[2] - m.RecStart[2]);
    EXPECT_EQ(host.control.selText(), QStringLiteral("Second record\r\nPassword*: *****"));
    EXPECT_EQ(view.ViewText().mid(m.RecStart[2], m.RecEnd[2] - m.RecStart[2]),
              QStringLiteral("Second record\r\nPassword*: apple"));

    // The address: dark blue, underlined; a click on its first and on its last character hits it.
    const Link *address = nullptr;
    for (const Link &l : m.links.links())
        if (l.kind == LinkKind::Address)
            address = &l;
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(formatAt(address->start + 1).foreground().color(), ColorDarkBlue);
    EXPECT_TRUE(formatAt(address->end).fontUnderline());
    EXPECT_FALSE(formatAt(address->end + 1).fontUnderline());
    LinkKind kind = LinkKind::None;
    QString name;
    for (const int offset : {address->start + 1, address->end}) {
        const int hit = hitCharacter(offset);
        EXPECT_EQ(hit, offset);
        EXPECT_EQ(m.links.GetLinkAt(hit, kind, name), "http://www.example.com");
    }
    EXPECT_EQ(m.links.GetLinkAt(hitCharacter(address->start), kind, name), QString());
}

TEST_F(RecordsViewTest, SearchColoursMaskedValueAndKeepsRecord)
{
    view.ShowRecords(ViewList::search(QStringLiteral("APPLE")), true, 1);
    const ViewModel &m = view.model();
    EXPECT_EQ(m.ShownRecordNumbers, (QList<int>{2, 0}));
    EXPECT_EQ(host.control.text().mid(26, 5), "*****");
    EXPECT_EQ(formatAt(26).foreground().color(), QColor(255, 128, 0));
    EXPECT_EQ(formatAt(30).fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(31).fontWeight(), QFont::Bold);
    // The face prepared for the first search is the one hits are drawn in.
    EXPECT_EQ(formatAt(30).font().resolve(host.control.document()->defaultFont()), mdlMain::HitFace(host.control));
    EXPECT_EQ(view.SearchMatches(), (QList<double>{26.005}));
    EXPECT_EQ(view.SearchMatchIndex, -1);
    EXPECT_EQ(view.LastSearchText, "APPLE");
    EXPECT_EQ(host.control.selStart(), m.RecStart[0]);
}

TEST_F(RecordsViewTest, KeptRecordScrolledToTheTop)
{
    for (int i = 0; i < 60; ++i)
        db.list.Records.append(record(QStringLiteral("line %1\r\nmore").arg(i)));
    view.ShowRecords(ViewList::search(QString()), true, 31);
    const int target = view.model().RecStart[30];
    ASSERT_GT(target, 0);
    EXPECT_EQ(host.control.selStart(), target);
    EXPECT_GT(host.control.verticalScrollBar()->value(), 0);
    EXPECT_LE(std::abs(host.control.charPos(target).y()), 2);
    // The rest of the document is laid out later; the target stays on top.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_LE(std::abs(host.control.charPos(target).y()), 2);
}

TEST_F(RecordsViewTest, RenderAskedForDuringARenderRunsOnceAfterIt)
{
    int renders = 0;
    window.onStatus = [&] {
        if (window.status.back() == mdlLocalize::Translate(Msg::Searching)) {
            ++renders;
            view.ShowRecords(ViewList::search(QStringLiteral("third")));
            view.ShowRecords(ViewList::search(QStringLiteral("second")));
        }
    };
    window.onStatus = [&, inner = window.onStatus] {
        if (renders < 2)
            inner();
    };
    view.ShowRecords(ViewList::search(QString()));
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(view.LastSearchText, "second");
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{2}));
}

TEST_F(RecordsViewTest, SelectionTouchesRecordsAndGivesContext)
{
    view.ShowRecords(ViewList::search(QString()));
    const ViewModel &m = view.model();

    // Caret inside one record.
    host.control.setSelStart(m.RecStart[2] + 3);
    view.OnSelectionChanged();
    EXPECT_EQ(view.SelRecords, QList<int>{2});
    EXPECT_EQ(view.SelRecordOffset, 3);
    EXPECT_EQ(db.CurrentRecord, 3);
    EXPECT_EQ(window.status.back(), mdlLocalize::Translate(Msg::LastChanged, db.list.GetRecordDateText(RecordIndex(2))));

    // Caret on the masked value: the value in clear, the parameter name.
    host.control.setSelStart(m.RecStart[2] + 28);
    view.OnSelectionChanged();
    EXPECT_EQ(view.SelectedText, "apple");
    EXPECT_EQ(view.ContextLinkName, "Password*");
    EXPECT_EQ(view.ContextKind, LinkKind::Value);
    EXPECT_EQ(view.ContextRecord, 2);

    // The separator's first character belongs to the record before it.
    host.control.setSelStart(m.RecEnd[3]);
    view.OnSelectionChanged();
    EXPECT_EQ(view.SelRecords, QList<int>{3});

    // From the middle of one record to the middle of the next: both, widened to whole records.
    host.control.setSelection(m.RecStart[3] + 2, m.RecStart[2] + 4 - (m.RecStart[3] + 2));
    view.OnSelectionChanged();
    EXPECT_EQ(view.SelRecords, (QList<int>{3, 2}));
    EXPECT_EQ(host.control.selStart(), m.RecStart[3]);
    EXPECT_EQ(host.control.selLength(), m.RecEnd[2] - m.RecStart[3]);
    EXPECT_EQ(window.status.back(), mdlLocalize::Translate(Msg::SelectedRecords, 2));
    view.OnSelectionChanged();
    EXPECT_EQ(view.SelectedText, QStringLiteral("Third\r\nTags: x, y\r\n\r\n--------------------\r\n\r\n"
                                                 "Second record\r\nPassword*: apple"));
    EXPECT_EQ(db.CurrentRecord, 3);
}

TEST_F(RecordsViewTest, OffsetsInsideARecordCountInItsStoredText)
{
    const QString address = QStringLiteral("www.example.com/") + QString(54, u'a');
    db.list.Records = {record("[Action:01 go] " + address + " tail")};
    view.ShowRecords(ViewList::search(QString()));
    // Shown: "go " + 55 characters + "..." + " tail".
    const int tail = 3 + 58 + 1;
    ASSERT_EQ(host.control.text().mid(tail, 4), "tail");
    host.control.setSelection(tail, 4);
    view.OnSelectionChanged();
    const QString stored = db.list.GetRecordText(RecordIndex(0));
    EXPECT_EQ(stored.mid(view.SelRecordOffset, view.SelRecordLength), "tail");
    host.control.setSelStart(tail + 1);
    view.OnSelectionChanged();
    EXPECT_EQ(view.ContextPos, stored.indexOf("tail") + 1);
    EXPECT_EQ(view.ContextWord, "tail");
    // Inside the marker's argument and inside the shortened address.
    EXPECT_EQ(StoredOffset(view.model().edits.value(0), 1), 12);
    EXPECT_EQ(StoredOffset(view.model().edits.value(0), 3 + 10), 15 + 10);
}

TEST_F(RecordsViewTest, SearchMatchIndexFollowsTheCaret)
{
    db.list.Records = {record(QString(10, u'.') + "abc" + QString(37, u'.') + "abc" + QString(37, u'.') + "abc")};
    view.ShowRecords(ViewList::search(QStringLiteral("abc")));
    ASSERT_EQ(view.SearchMatches(), (QList<double>{10.003, 50.003, 90.003}));
    for (const auto &[caret, index] : {std::pair(50, 0), std::pair(95, -1), std::pair(0, -1), std::pair(11, 0)}) {
        view.UpdateSearchMatchIndex(caret);
        EXPECT_EQ(view.SearchMatchIndex, index) << caret;
    }
}

TEST(WordAt, Table)
{
    EXPECT_EQ(WordAt("first.second", 8), "second");
    EXPECT_EQ(WordAt("first.second", 3), "first");
    EXPECT_EQ(WordAt("one two", 7), "two");
    EXPECT_EQ(WordAt("one two", 0), "one");
    EXPECT_EQ(WordAt("a, b", 2), QString());
    EXPECT_EQ(WordAt("", 1), QString());
}

TEST(ColorGrey, BlendsBackgroundAndText)
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    EXPECT_EQ(ColorGrey(palette), QColor(102, 102, 102));
    EXPECT_EQ(ColorGreyLight(palette), QColor(153, 153, 153));
}

} // namespace

namespace {

// A hostile record (one value of 200,000 letters) is laid out with breaks anywhere, which takes
// one pass instead of a search for a word boundary on every line; the usual wrapping comes back
// with the next list that has no such run. Its showing time is a benchmark figure.
// A run without a blank or line break wraps anywhere from one character past the longest that
// wraps at words, wherever it stands among the records (the separator after a record's last
// word counts into its run).
TEST_F(RecordsViewTest, OnlyARunPastTheLongestWrappedOneWrapsAnywhere)
{
    const struct {
        QString body;
        bool anywhere;
    } cases[] = {
        {QStringLiteral("Run ") + QString(2000, u'a') + QStringLiteral(" end"), false},
        {QStringLiteral("Run ") + QString(2001, u'a') + QStringLiteral(" end"), true},
        {QStringLiteral("Run ") + QString(2001, u'a'), true},
        {QStringLiteral("Run ") + QString(2001, u'a') + QStringLiteral(" end"), true},
        {QStringLiteral("Run\r\n") + QString(1999, u'a') + QStringLiteral("\r\n") + QString(2000, u'b') + QStringLiteral("\r\n"), false},
        {QStringLiteral("Run ") + QString(1500, u'a') + QStringLiteral(" ") + QString(1500, u'b') + QStringLiteral(" x"), false},
        {QStringLiteral("Run ") + QString(1500, u'a') + QStringLiteral(" ") + QString(2001, u'b'), true},
        {QStringLiteral("Run ") + QString(6000, u' ') + QString(2001, u'c'), true},
        {QStringLiteral("Run ") + QString(1000, u'a') + QString(3000, u' ') + QString(2000, u'c') + QStringLiteral(" "), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.size());
        db.list.Records = {record(QStringLiteral("Other record")), record(c.body), record(QStringLiteral("Last one"))};
        view.ShowRecords(ViewList::search(QStringLiteral("run")));
        ASSERT_EQ(view.NoteCount(), 1);
        EXPECT_EQ(host.control.document()->defaultTextOption().wrapMode(),
                  c.anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

// A run too long to wrap at words in a record far down the list, laid out only when the view
// comes to it, makes the document wrap anywhere from then on, as if it had been there first.
TEST_F(RecordsViewTest, AnOverlongRunFarDownWrapsAnywhereOnceWritten)
{
    db.list.Records.clear();
    db.list.Records.append(record(QStringLiteral("Run ") + QString(5000, u'a')));
    for (int i = 0; i < 200; ++i)
        db.list.Records.append(record(QStringLiteral("Note %1\r\nSome words on a line.").arg(i)));
    view.ShowRecords(ViewList::search(QString()));
    ASSERT_EQ(view.NoteCount(), 201);
    ASSERT_FALSE(host.control.isComplete());
    EXPECT_EQ(host.control.document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    host.control.completeTo();
    EXPECT_TRUE(host.control.text().contains(QString(5000, u'a')));
    EXPECT_EQ(host.control.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(host.control.wordWrapMode(), QTextOption::WrapAnywhere);
}

TEST_F(RecordsViewTest, OverlongRunWrapsAnywhereUntilTheNextUsualList)
{
    const QString overlong = QStringLiteral("Login: ") + QString(200000, u'a');
    db.list.Records.append(record(overlong));
    view.ShowRecords(ViewList::search(QStringLiteral("login")));
    ASSERT_EQ(view.NoteCount(), 1);
    EXPECT_EQ(host.control.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(host.control.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    EXPECT_TRUE(host.control.text().contains(overlong));
    // The whole run is laid out, line by line at the view's width: each line holds no more
    // letters than the width takes.
    QTextDocument *shown = host.control.document();
    const QTextBlock block = shown->findBlock(host.control.positionFromOffset(10000));
    const int perLine = host.control.viewport()->width() / host.control.fontMetrics().horizontalAdvance(u'a') + 1;
    const qreal lines = shown->documentLayout()->blockBoundingRect(block).height() / host.control.fontMetrics().height();
    EXPECT_GE(lines, block.length() / perLine);

    view.ShowRecords(ViewList::search(QStringLiteral("second")));
    EXPECT_EQ(view.NoteCount(), 1);
    EXPECT_EQ(host.control.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(host.control.document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace
