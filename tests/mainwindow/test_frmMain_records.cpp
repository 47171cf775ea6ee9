#include "mainwindow/frmMain_records.h"

#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/VbDate.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"

#include "common/InertRecordsViewActions.h"
#include "common/RichTextCells.h"
#include "common/SameLayout.h"
#include "common/LoadedWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>

#include <optional>

namespace {

class FakeActions : public TestSupport::InertRecordsViewActions {
public:
    explicit FakeActions(frmMain &form) : m_form(form) {}
    void BeginEdit(const QString &text) override
    {
        calls << "BeginEdit:" + text;
        m_form.txtEdit->setText(text);
    }
    void ShowTextContextMenu(int action) override
    {
        calls << QStringLiteral("Menu:%1").arg(action);
        if (action != 1)
            return;
        LinkKind kind = LinkKind::None;
        QString name;
        const QString target = RecordsView::instance().linkAt(m_form.text->selStart(), kind, name);
        clicked << target;
        if (!target.isEmpty() && kind == LinkKind::Value)
            clip.Copy(target, true);
    }
    QString templateForHotKey(QChar letter) override { return letter == u'k' ? QStringLiteral("Key") : QString(); }
    void InsertTemplate(const QString &name) override { calls << "Template:" + name; }
    clsClipBoard *clipboard() override { return &clip; }

    QStringList calls;
    QStringList clicked;
    clsClipBoard clip;

private:
    frmMain &m_form;
};

QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45000.5);
}

class RecordsWindow : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        loadWindow({.size = QSize(400, 560)});
        actions = std::make_unique<FakeActions>(*window);
        window->setRecordsActions(actions.get());
        records = window->records();
        records->clock = [this] { return now; };
        db.list.Records = {record("Site: www.example.com/start\r\nPassword*: apple pie"), record("Second")};
        view.ShowRecords(mdlMain::ViewList::search(QString()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        LoadedWindow::TearDown();
        actions.reset();
    }

    QPoint cellOf(int offset) { return TestSupport::cellOf(*window->text, offset); }

    const Link &firstOfKind(LinkKind kind)
    {
        for (const Link &l : view.links().links())
            if (l.kind == kind)
                return l;
        static const Link none;
        return none;
    }

    std::unique_ptr<FakeActions> actions;
    frmMainRecords *records = nullptr;
    double now = 1000;
};

TEST_F(RecordsWindow, ClickOnFirstAndLastCharacterOfALinkHitsIt)
{
    const Link &address = firstOfKind(LinkKind::Address);
    ASSERT_GT(address.end, address.start);
    for (const int offset : {address.start + 1, address.end, address.start}) {
        QTest::mouseClick(window->text->viewport(), Qt::LeftButton, {}, cellOf(offset));
        EXPECT_EQ(window->text->selStart(), offset);
    }
    EXPECT_EQ(actions->clicked, (QStringList{"http://www.example.com/start", "http://www.example.com/start", ""}));

    // While clicks are prevented nothing is acted on.
    window->tmrPreventClick.start(100);
    QTest::mouseClick(window->text->viewport(), Qt::LeftButton, {}, cellOf(address.start + 1));
    EXPECT_EQ(actions->clicked.size(), 3);
}

TEST_F(RecordsWindow, DoubleClickPutsTheClipboardBackAndOpensTheEditor)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const Link &value = firstOfKind(LinkKind::Value);
    const Link *hidden = &value;
    for (const Link &l : view.links().links())
        if (l.kindName == "Password*")
            hidden = &l;
    records->text_MouseUp(Qt::LeftButton, cellOf(hidden->start + 2), {});
    EXPECT_EQ(QApplication::clipboard()->text(), "apple pie");
    now += 0.3;
    EXPECT_TRUE(records->text_DblClick());
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_TRUE(actions->calls.contains("BeginEdit:"));

    // Another double-click mode leaves the double click to the control.
    store.settings().set(QStringLiteral("DblClick"), 1);
    actions->calls.clear();
    EXPECT_FALSE(records->text_DblClick());
    EXPECT_TRUE(actions->calls.isEmpty());
}

// Where the view lists no record there is nothing to edit: the double click is the control's.
TEST_F(RecordsWindow, DoubleClickWhereThereIsNoRecordOpensNothing)
{
    view.ShowRecords(mdlMain::ViewList::search(QStringLiteral("no record holds this")));
    QApplication::processEvents();
    ASSERT_TRUE(view.model().ShownRecordNumbers.isEmpty());
    now += 0.3;
    EXPECT_FALSE(records->text_DblClick());
    EXPECT_TRUE(actions->calls.isEmpty());
}

TEST_F(RecordsWindow, TypingSearchesOrStartsTheFirstRecord)
{
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_A);
    EXPECT_EQ(window->txtSearch->text(), "a");
    QTest::keyClick(window->text, Qt::Key_B);
    EXPECT_EQ(window->txtSearch->text(), "b");

    db.list.Records.clear();
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_A);
    EXPECT_EQ(actions->calls.back(), "BeginEdit:a");
    EXPECT_EQ(window->txtEdit->selStart(), 1);
}

// A search keeps what its keystrokes build on, sharing the record strings; each way of ending
// it (Enter on an emptied box, the clear button, a sort tab) lets go of them.
TEST_F(RecordsWindow, EndingASearchLetsGoOfWhatItKept)
{
    struct Ending {
        const char *name;
        std::function<void()> end;
    };
    const QList<Ending> endings{
        {"Enter on the emptied box",
         [this] {
             window->txtSearch->setText(QString());
             QTest::keyClick(window->txtSearch, Qt::Key_Return);
         }},
        {"the clear button", [this] { QTest::mouseClick(window->pctClearSearch, Qt::LeftButton); }},
        {"a sort tab", [this] { QTest::mouseClick(window->pctSort[0], Qt::LeftButton); }},
    };
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.name);
        window->txtSearch->setText(QStringLiteral("apple"));
        QTest::keyClick(window->txtSearch, Qt::Key_Return);
        ASSERT_EQ(view.LastResultCount, 1);
        EXPECT_FALSE(db.list.Records.isDetached());
        ending.end();
        EXPECT_TRUE(window->txtSearch->text().isEmpty());
        EXPECT_EQ(view.LastResultCount, 2);
        EXPECT_TRUE(db.list.Records.isDetached());
    }
}

TEST_F(RecordsWindow, KeysOfTheView)
{
    window->text->setSelStart(0);
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), window->txtSearch);

    window->text->setFocus();
    window->text->setSelStart(view.model().RecStart[0] + 30);
    QTest::keyClick(window->text, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), window->text);

    QTest::keyClick(window->text, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(actions->calls.back(), "Template:Key");
    QTest::keyClick(window->text, Qt::Key_Return);
    EXPECT_EQ(actions->calls.back(), "BeginEdit:");
}

TEST_F(RecordsWindow, SelectorStripShowsWhereTheRangeCrossesTheViewsEdges)
{
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("line %1").arg(i);
    db.list.Records = {record(lines.join("\r\n")), record("short")};
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    window->text->setSelStart(view.model().RecStart[0] + 2);
    view.OnSelectionChanged();
    EXPECT_TRUE(window->pctSelector->isVisibleTo(window.get()));
    EXPECT_FALSE(window->pctScrollTop->isVisibleTo(window.get()));
    EXPECT_TRUE(window->pctScrollBottom->isVisibleTo(window.get()));

    window->text->verticalScrollBar()->setValue(window->text->verticalScrollBar()->maximum() / 2);
    view.PositionCopyIcon();
    EXPECT_TRUE(window->pctScrollTop->isVisibleTo(window.get()));

    window->text->setSelStart(view.model().RecStart[1] + 1);
    view.OnSelectionChanged();
    window->text->ensureCursorVisible();
    view.PositionCopyIcon();
    EXPECT_FALSE(window->pctScrollTop->isVisibleTo(window.get()));
    EXPECT_FALSE(window->pctScrollBottom->isVisibleTo(window.get()));
}

// A long list is shown a screenful at a time: scrolling down writes the records below, and a click
// on one of them puts the caret on it with the whole list's offsets.
TEST_F(RecordsWindow, ClickOnARecordWrittenWhileScrollingSelectsIt)
{
    db.list.Records.clear();
    for (int i = 0; i < 200; ++i)
        db.list.Records.append(
            record(QStringLiteral("Note %1\r\nLogin: user%1\r\nPassword*: pass%1\r\nMore text.").arg(i)));
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    QApplication::processEvents();
    const QTextDocument &shown = *window->text->document();
    const int firstWritten = RichTextDocument::offsetLength(shown);
    ASSERT_FALSE(window->text->isComplete());
    // The first record that was not written at first, scrolled into view step by step.
    int number = 0;
    while (view.model().RecStart[number] <= firstWritten)
        ++number;
    const int target = view.model().RecStart[number] + 1;
    QScrollBar *bar = window->text->verticalScrollBar();
    int scrolls = 0;
    while (RichTextDocument::offsetLength(shown) <= target + 20 && scrolls < 50) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        ++scrolls;
    }
    ASSERT_GT(RichTextDocument::offsetLength(shown), target + 20);
    EXPECT_GE(scrolls, 1);
    const QPoint at = cellOf(target);
    if (at.y() > window->text->viewport()->height() - 10)
        bar->setValue(bar->value() + at.y() - window->text->viewport()->height() / 2);
    QApplication::processEvents();
    QTest::mouseClick(window->text->viewport(), Qt::LeftButton, {}, cellOf(target));
    EXPECT_EQ(window->text->selStart(), target);
    EXPECT_EQ(view.ContextRecord, number);
    EXPECT_EQ(db.CurrentRecord, number + 1);
    EXPECT_EQ(view.GetRecordAtCaret(), number + 1);
}

// A long list is laid out only as far as the view writes it. Keys, a selection over records, a
// click on a record written while scrolling and the hover over a link answer, while the rest is
// not laid out, as they answer the same selection once the whole list is.
TEST_F(RecordsWindow, KeysAndClicksOnAListLaidOutAsWrittenAnswerAsOnTheWholeList)
{
    db.list.Records.clear();
    for (int i = 0; i < 300; ++i)
        db.list.Records.append(record(QStringLiteral("Note %1 www.site%1.com\r\nLogin: user%1\r\n"
                                                     "Password*: apple%1\r\nMore text about apple.")
                                          .arg(i)));
    view.ShowRecords(mdlMain::ViewList::search(QStringLiteral("apple")));
    ASSERT_EQ(view.NoteCount(), 300);
    ASSERT_FALSE(view.laidOut().whole());
    EXPECT_LT(view.laidOut().laidOut, 100);
    RichText *text = window->text;
    text->setFocus();

    struct Seen {
        int anchor = 0;
        int position = 0;
        QList<int> selected;
        int context = 0;
        int contextPos = 0;
        LinkKind kind = LinkKind::None;
        QString selectedText;
        QString shown;
        bool hidden = false;
        QString word;
        int offset = 0;
        int length = 0;
        int matchIndex = 0;
        int current = 0;
        bool operator==(const Seen &) const = default;
    };
    const auto seen = [&] {
        const QTextCursor cursor = text->textCursor();
        return Seen{cursor.anchor(),       cursor.position(),     view.SelRecords,       view.ContextRecord,
                    view.ContextPos,       view.ContextKind,      view.SelectedText,     view.SelectedShown,
                    view.ContextHidden,    view.ContextWord,      view.SelRecordOffset,  view.SelRecordLength,
                    view.SearchMatchIndex, db.CurrentRecord};
    };
    std::vector<Seen> partial;
    const auto look = [&] {
        if (!view.laidOut().whole())
            partial.push_back(seen());
    };
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(text, Qt::Key_Down);
        look();
    }
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(text, Qt::Key_PageDown);
        look();
    }
    QTest::keyClick(text, Qt::Key_End);
    look();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
    look();
    QTest::keyClick(text, Qt::Key_PageUp);
    look();
    // A click on a record below the first part, once scrolling has written it.
    const QTextDocument &shown = *text->document();
    const int firstWritten = RichTextDocument::offsetLength(shown);
    QScrollBar *bar = text->verticalScrollBar();
    for (int scrolls = 0; RichTextDocument::offsetLength(shown) <= firstWritten + 2000 && scrolls < 50; ++scrolls) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    const int target = RichTextDocument::offsetLength(shown) - 400;
    ASSERT_GT(target, firstWritten);
    const QPoint at = cellOf(target);
    if (at.y() > text->viewport()->height() - 10 || at.y() < 10)
        bar->setValue(bar->value() + at.y() - text->viewport()->height() / 2);
    QApplication::processEvents();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, cellOf(target));
    EXPECT_EQ(text->selStart(), target);
    look();
    QTest::keyClick(text, Qt::Key_Down);
    look();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
    look();
    QTest::keyClick(text, Qt::Key_Left);
    look();
    // Over the address of the record at the caret: the link is found in the part laid out.
    LinkKind kind = LinkKind::None;
    QString name;
    const int context = view.ContextRecord;
    const QString link = view.linkAt(view.laidOut().RecStart[context] + 12, kind, name);
    EXPECT_TRUE(link.endsWith(QStringLiteral("www.site%1.com").arg(context))) << link.toStdString();
    EXPECT_EQ(kind, LinkKind::Address);
    EXPECT_FALSE(view.laidOut().whole());
    ASSERT_GE(partial.size(), 10U);

    // Laid out in parts, the list is what one pass lays out; the same selections are then
    // answered as before.
    const mdlMain::ViewModel &model = view.model();
    ASSERT_TRUE(model.whole());
    mdlMain::ViewContext settings;
    settings.records = &db.list;
    settings.endings = mdlMain::DomainEndingsFrom(mdlLocalize::Translate(Msg::DomainEndings));
    const mdlMain::ViewModel onePass = mdlMain::BuildView(
        mdlMain::ViewRequest{mdlMain::ViewList::search(QStringLiteral("apple")), 0, 0, false, std::nullopt}, settings);
    ExpectSameLayout(model, onePass);
    for (const Seen &before : partial) {
        QTextCursor cursor(text->document());
        cursor.setPosition(before.anchor);
        cursor.setPosition(before.position, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        view.UpdateSelection();
        view.UpdateSearchMatchIndex(text->selStart());
        EXPECT_EQ(seen(), before) << "selection " << before.anchor << "-" << before.position;
    }
    EXPECT_EQ(partial.front().context, 299);
    EXPECT_TRUE(std::any_of(partial.cbegin(), partial.cend(), [](const Seen &s) { return s.matchIndex > 0; }));
    EXPECT_TRUE(std::any_of(partial.cbegin(), partial.cend(), [](const Seen &s) { return s.selected.size() > 1; }));
}

// The selector strip follows the selected record when the view scrolls.
TEST_F(RecordsWindow, SelectorStripMovesWithTheScrolledView)
{
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("line %1").arg(i);
    db.list.Records = {record("short"), record(lines.join("\r\n"))};
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    window->text->setSelStart(view.model().RecStart[0] + 1);
    view.OnSelectionChanged();
    window->text->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    ASSERT_TRUE(window->pctSelector->isVisibleTo(window.get()));
    const int top = window->pctSelector->y();
    window->text->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_TRUE(window->pctSelector->isHidden() || window->pctSelector->y() != top);
}

// A record far longer than the view (a pasted log) is written and laid out in the background
// while the window answers: showing it and placing the selector strip beside it write only its
// start, and the strip is placed again as the rest is written, past the view's bottom.
TEST_F(RecordsWindow, AHugeRecordIsLaidOutInTheBackgroundAndTheSelectorStripFollows)
{
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("log line %1 of a pasted export that runs on and on").arg(i);
    db.list.Records = {record(lines.join("\r\n"))};
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    window->text->setSelStart(view.model().RecStart[0] + 1);
    view.OnSelectionChanged();
    EXPECT_FALSE(window->text->isComplete());
    EXPECT_LT(window->text->document()->blockCount(), lines.size() / 10);
    EXPECT_TRUE(window->pctSelector->isVisibleTo(window.get()));
    EXPECT_TRUE(window->pctScrollBottom->isVisibleTo(window.get()));

    window->pctSelector->hide();
    QTRY_VERIFY_WITH_TIMEOUT(window->pctSelector->isVisibleTo(window.get()), 60000);
    EXPECT_TRUE(window->pctScrollBottom->isVisibleTo(window.get()));
}

// A record of one huge line (a pasted log) is shown in paragraphs of a few thousand characters,
// cut after a blank, which are written and laid out a few at a time between events: the view
// shows its start at once and the rest is written while the window answers. The cuts are the
// view's alone: a click deep in the line, a selection across a cut, its offsets in the record and
// a copy of it see the line as stored.
TEST_F(RecordsWindow, AHugeOneLineRecordIsLaidOutInSlicesAndReadsAsStored)
{
    QString line = QStringLiteral("Pasted log");
    while (line.size() < 150000)
        line += QStringLiteral(" entry%1").arg(line.size() % 977);
    const int linkAt = int(line.size()) + 1;
    line += QStringLiteral(" www.example.org/deep");
    while (line.size() < 300000)
        line += QStringLiteral(" entry%1").arg(line.size() % 977);
    db.list.Records = {record(line)};
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    ASSERT_EQ(view.model().RecStart[0], 0);
    RichText *text = window->text;
    const QTextDocument *doc = text->document();
    const auto laidOut = [](const QTextBlock &block) { return block.layout()->lineCount() > 0; };
    EXPECT_TRUE(laidOut(doc->begin()));
    EXPECT_FALSE(text->isComplete());
    // Some turn of the event loop sees the line written and laid out part-way down.
    const int firstParts = doc->blockCount();
    bool partWay = false;
    QElapsedTimer clock;
    clock.start();
    while (!text->isComplete() && clock.elapsed() < 60000) {
        QTest::qWait(1);
        partWay = partWay || (!text->isComplete() && doc->blockCount() > firstParts && laidOut(doc->lastBlock()));
    }
    EXPECT_TRUE(text->isComplete());
    EXPECT_TRUE(partWay);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length(), 10000) << "paragraph " << block.blockNumber();
    EXPECT_EQ(text->text().indexOf(QStringLiteral("\r\n")), line.size());
    EXPECT_EQ(text->text().left(line.size()), line);

    // A click on a link deep in the line.
    text->setSelStart(linkAt + 12);
    text->ensureCursorVisible();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, cellOf(linkAt));
    EXPECT_EQ(text->selStart(), linkAt);
    EXPECT_EQ(actions->clicked, QStringList{QStringLiteral("http://www.example.org/deep")});

    // A selection across the first cut, which stands after a blank.
    const int cut = text->offsetFromPosition(doc->begin().next().position());
    ASSERT_GT(cut, 3);
    EXPECT_EQ(line[cut - 1], u' ');
    text->setSelection(cut - 3, 6);
    view.OnSelectionChanged();
    EXPECT_EQ(text->selText(), line.mid(cut - 3, 6));
    EXPECT_EQ(view.SelectedText, line.mid(cut - 3, 6));
    EXPECT_EQ(line.mid(view.SelRecordOffset, view.SelRecordLength), line.mid(cut - 3, 6));
    text->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line.mid(cut - 3, 6));
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// The rest of a long list is written while the program is idle, in short steps; meanwhile the
// scroll bar shows the growing range a few times a second, and the whole range at the end, rather
// than after every step.
TEST_F(RecordsWindow, TheScrollBarShowsTheRangeAFewTimesASecondWhileTheListIsWritten)
{
    QStringList records;
    for (int i = 0; i < 1000; ++i)
        records << record(QStringLiteral("Record %1\r\nwith a second line\r\nand a third one").arg(i));
    db.list.Records = records;
    view.ShowRecords(mdlMain::ViewList::search(QString()), true, 0, 0, true);
    QApplication::processEvents();
    ASSERT_FALSE(window->text->isComplete());
    QScrollBar *bar = window->text->verticalScrollBar();
    const int startRange = bar->maximum();
    PaintCounter paints;
    bar->installEventFilter(&paints);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(window->text->isComplete(), 60000);
    QApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    EXPECT_GT(bar->maximum(), startRange);
    EXPECT_GE(paints.count, 1);
    EXPECT_LE(paints.count, 2 + elapsed / 250) << paints.count << " paints in " << elapsed << " ms";
}

TEST_F(RecordsWindow, SelectorStripAndPanelHandTheFocusToTheRecords)
{
    window->txtSearch->setFocus();
    QTest::mousePress(window->pctSelector, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), window->text);
    QTest::mouseRelease(window->pctSelector, Qt::LeftButton);

    window->txtSearch->setFocus();
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->pctMain, &move);
    EXPECT_EQ(QApplication::focusWidget(), window->text);
}

TEST(HoverHint, ByKindSettingAndCtrl)
{
    const struct {
        LinkKind kind;
        CopyStackClick click;
        bool ctrl;
        std::optional<Msg> message;
        MouseCursor cursor;
    } rows[] = {
        {LinkKind::Address, CopyStackClick::Off, false, Msg::OpenLinkHint, MouseCursor::Arrow},
        {LinkKind::Tag, CopyStackClick::AddsValue, true, Msg::SearchTagHint, MouseCursor::Arrow},
        {LinkKind::Action, CopyStackClick::AddsLine, false, std::nullopt, MouseCursor::Arrow},
        {LinkKind::Value, CopyStackClick::AddsValue, false, Msg::CopyStackAddOrRecordHint, MouseCursor::Hand},
        {LinkKind::Email, CopyStackClick::AddsValue, true, Msg::CopyStackCtrlRecordHint, MouseCursor::Hand},
        {LinkKind::Value, CopyStackClick::AddsLine, false, Msg::CopyStackRecordOrAddHint, MouseCursor::Hand},
        {LinkKind::Value, CopyStackClick::AddsLine, true, Msg::CopyStackCtrlAddHint, MouseCursor::Hand},
        {LinkKind::Email, CopyStackClick::Off, true, Msg::CopyValueHint, MouseCursor::Hand},
    };
    for (const auto &row : rows) {
        const HoverHint hint = HoverHintFor(row.kind, row.click, row.ctrl);
        EXPECT_EQ(hint.message, row.message) << static_cast<int>(row.kind) << " " << static_cast<int>(row.click);
        EXPECT_EQ(hint.cursor, row.cursor);
    }
}

} // namespace

TEST_F(RecordsWindow, CopyIconFollowsTheSelectionOrTheCaretLine)
{
    // The view calls this after a click or a widened selection; here it is called directly.
    QLabel *icon = window->pctCopyIco;
    const int second = static_cast<int>(view.ViewText().indexOf(QStringLiteral("Second")));
    ASSERT_GE(second, 0);
    window->text->setSelection(second, 6);
    view.OnSelectionChanged();
    records->CopyIco(false);
    EXPECT_TRUE(icon->isVisibleTo(window.get()));
    EXPECT_EQ(icon->property("Tag").toString(), QStringLiteral("Second"));
    EXPECT_EQ(icon->toolTip(), mdlLocalize::Translate(Msg::CopySelectionTip));
    EXPECT_EQ(icon->x(), window->text->charPos(second + 6).x() + window->Gap);
    // A click on the icon copies its text and takes it away.
    QApplication::clipboard()->clear();
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Second"));
    EXPECT_FALSE(icon->isVisibleTo(window.get()));
    records->CopyIco(false);

    // Without a selection the caret line is offered only with "ShowCopyLineIcon" on.
    window->text->setSelection(second + 2, 0);
    view.OnSelectionChanged();
    records->CopyIco(false);
    EXPECT_FALSE(icon->isVisibleTo(window.get()));
    mdlINI::SetOption(QStringLiteral("ShowCopyLineIcon"), 1);
    view.OnSelectionChanged();
    records->CopyIco(false);
    EXPECT_TRUE(icon->isVisibleTo(window.get()));
    EXPECT_EQ(icon->property("Tag").toString(), QStringLiteral("Second"));
    EXPECT_EQ(icon->toolTip(), mdlLocalize::Translate(Msg::CopyLineTip));

    // A link under the caret has its own click: the icon stays away.
    const Link &address = firstOfKind(LinkKind::Address);
    window->text->setSelection(address.start + 1, 0);
    view.OnSelectionChanged();
    records->CopyIco(false);
    EXPECT_FALSE(icon->isVisibleTo(window.get()));
}
