#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_render.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/VbDate.h"
#include "foundation/mdlLocalize.h"

#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using namespace mdlMain;

QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45000.5);
}

// Notes with every kind of link, a masked value, a reminder and running text; every seventh one
// long enough to wrap over many lines.
QStringList notes(int count)
{
    QStringList records;
    for (int i = 0; i < count; ++i) {
        QString body = QStringLiteral("Site %1 www.site%1.com\r\nLogin: user%1\r\nPassword*: secret%1\r\n"
                                      "Event: 1/%2/2020 10:00 AM\r\nTags: t%1, common\r\nSome text about note %1.")
                           .arg(i)
                           .arg(i % 28 + 1);
        if (i % 7 == 3)
            body += QStringLiteral(" word").repeated(300);
        records.append(record(body));
    }
    return records;
}

class TestHost : public TestSupport::InertRecordsViewHost {
public:
    RichText *recordsView() override { return &control; }
    RichText control;
};

// A document as runs of one look (paragraph and character format, stand-ins, objects), each
// paragraph break one position of the paragraph's look.
struct Run {
    QString look;
    int length = 0;
    friend bool operator==(const Run &, const Run &) = default;
};

void addRun(QList<Run> &runs, const QString &look, int length)
{
    if (!runs.isEmpty() && runs.last().look == look)
        runs.last().length += length;
    else
        runs.append({look, length});
}

QList<Run> looks(const QTextDocument &doc)
{
    QList<Run> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        const QString paragraphLook = QStringLiteral("%1/%2/%3")
                                          .arg(paragraph.leftMargin())
                                          .arg(paragraph.lineHeight())
                                          .arg(paragraph.lineHeightType());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            addRun(runs,
                   paragraphLook + QStringLiteral("|%1|%2|%3|%4|%5|%6")
                                       .arg(fragment.text(), format.foreground().color().name())
                                       .arg(format.fontWeight())
                                       .arg(format.fontUnderline())
                                       .arg(format.objectType())
                                       .arg(format.intProperty(RichTextDocument::OriginalCharProperty)),
                   fragment.length());
        }
        if (block.next().isValid())
            addRun(runs, paragraphLook, 1);
    }
    return runs;
}

// The looks of a document's first `length` positions.
QList<Run> firstLooks(QList<Run> runs, int length)
{
    QList<Run> out;
    for (const Run &run : runs) {
        if (length <= 0)
            break;
        out.append({run.look, std::min(run.length, length)});
        length -= run.length;
    }
    return out;
}

using StatusView = TestSupport::NullMainView;

class LazyRecordsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        state.clock = [this] { return now += 2; };
        host.control.show();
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

// The view shows a screenful below what is visible and the rest later, scrolled to or idle; what
// it shows is, position for position, what a whole rendering shows: texts, formats, masks,
// separators, offsets and the caret. For several lists and view sizes, while partial and once
// whole (written on demand or when idle).
TEST_F(LazyRecordsViewTest, ShowsWhatTheWholeRenderingShows)
{
    struct List {
        const char *name;
        int records;
        QString search;
        int keep;
    };
    const List lists[] = {{"all", 300, QString(), 0},
                          {"search", 300, QStringLiteral("user1 secret"), 0},
                          {"kept deep in the list", 300, QString(), 151},
                          {"few", 3, QString(), 0}};
    const QSize sizes[] = {{400, 200}, {260, 700}, {900, 120}};
    int cases = 0;
    int partial = 0;
    for (const List &list : lists) {
        for (const QSize &size : sizes) {
            SCOPED_TRACE(std::string(list.name) + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            db.list.Records = notes(list.records);
            host.control.resize(size);
            view.ShowRecords(ViewList::search(list.search), true, list.keep);
            const ViewModel &model = view.model();
            const std::unique_ptr<QTextDocument> whole =
                RenderViewDocument(host.control, model, StyleFor(host.control, host.TextMargin()));
            const QString wholeText = RichTextDocument::text(*whole);
            const QTextDocument &shown = *host.control.document();

            // As first shown: the start of the whole text, in the same looks and offsets.
            const int positions = shown.characterCount() - 1;
            const int offsets = RichTextDocument::offsetLength(shown);
            EXPECT_EQ(RichTextDocument::text(shown), wholeText.left(offsets));
            EXPECT_EQ(looks(shown), firstLooks(looks(*whole), positions));
            for (int p = 0; p <= positions; p += 17)
                ASSERT_EQ(RichTextDocument::offsetFromPosition(shown, p),
                          RichTextDocument::offsetFromPosition(*whole, p));
            EXPECT_EQ(host.control.textCursor().position(),
                      RichTextDocument::positionFromOffset(*whole, model.caretTarget));
            if (list.keep > 0) {
                EXPECT_EQ(view.GetRecordAtCaret(), list.keep);
            }
            if (!host.control.isComplete()) {
                ++partial;
                EXPECT_LT(offsets, wholeText.size());
                // Written down to a quarter screen below the visible part.
                const qreal bottom = shown.documentLayout()->blockBoundingRect(shown.lastBlock()).bottom();
                EXPECT_GE(bottom, host.control.verticalScrollBar()->value() + 1.25 * host.control.viewport()->height());
            }

            // Once whole: every position as the whole rendering has it.
            if (cases % 2 == 0)
                host.control.completeTo();
            else
                EXPECT_TRUE(QTest::qWaitFor([this] { return host.control.isComplete(); }, 20000));
            EXPECT_TRUE(host.control.isComplete());
            EXPECT_EQ(host.control.text(), wholeText);
            EXPECT_EQ(looks(*host.control.document()), looks(*whole));
            ++cases;
        }
    }
    EXPECT_EQ(cases, 12);
    // Every list of 300 notes starts partial in every size.
    EXPECT_EQ(partial, 9);
}

// A record far longer than a screen, in lines or on one line, is written a part at a time: the
// first part holds its start alone, and what is shown, in part and once whole, has the looks
// and offsets of the whole rendering.
TEST_F(LazyRecordsViewTest, AHugeRecordIsWrittenInPartsWithTheWholeRenderingsLooks)
{
    QString lines = QStringLiteral("Huge www.example.com\r\nPassword*: secret");
    while (lines.size() < 300000)
        lines += QStringLiteral("\r\nword%1 user word").arg(lines.size() % 977);
    QString oneLine = QStringLiteral("Huge on one line");
    while (oneLine.size() < 300000)
        oneLine += QStringLiteral(" word%1 user").arg(oneLine.size() % 977);
    struct Case {
        const char *name;
        QString body;
        QString search;
    };
    const Case cases[] = {
        {"in lines", lines, QString()},
        {"in lines, searched", lines, QStringLiteral("user")},
        {"on one line, searched", oneLine, QStringLiteral("user")},
    };
    host.control.resize(400, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.list.Records = {record(QStringLiteral("Short user note")), record(c.body)};
        view.ShowRecords(ViewList::search(c.search), true);
        const std::unique_ptr<QTextDocument> whole =
            RenderViewDocument(host.control, view.model(), StyleFor(host.control, host.TextMargin()));
        const QString wholeText = RichTextDocument::text(*whole);
        const QTextDocument &shown = *host.control.document();
        const int positions = shown.characterCount() - 1;
        const int offsets = RichTextDocument::offsetLength(shown);
        EXPECT_FALSE(host.control.isComplete());
        EXPECT_LT(offsets, 20000);
        EXPECT_EQ(RichTextDocument::text(shown), wholeText.left(offsets));
        EXPECT_EQ(looks(shown), firstLooks(looks(*whole), positions));

        EXPECT_TRUE(QTest::qWaitFor([this] { return host.control.isComplete(); }, 60000));
        EXPECT_EQ(host.control.text(), wholeText);
        EXPECT_EQ(looks(*host.control.document()), looks(*whole));
    }
}

// A selection or caret set by the program beyond the written part (a search match stepped to, a
// record selected) writes the text down to it first, so its offsets are the whole text's.
TEST_F(LazyRecordsViewTest, SelectionBeyondTheWrittenPartUsesTheWholeTextsOffsets)
{
    db.list.Records = notes(300);
    host.control.resize(400, 200);
    view.ShowRecords(ViewList::search(QString()));
    ASSERT_FALSE(host.control.isComplete());
    const ViewModel &model = view.model();
    const int number = 20;
    ASSERT_GT(model.RecStart[number], RichTextDocument::offsetLength(*host.control.document()));
    host.control.setSelection(model.RecStart[number], model.RecEnd[number] - model.RecStart[number]);
    EXPECT_FALSE(host.control.isComplete());
    EXPECT_EQ(host.control.selStart(), model.RecStart[number]);
    const int length = model.RecEnd[number] - model.RecStart[number];
    EXPECT_EQ(host.control.selText(), model.displayText.mid(model.RecStart[number], length));
    EXPECT_EQ(view.UpdateSelection(), 1);
    EXPECT_EQ(view.SelRecords, QList<int>{number});
    EXPECT_EQ(db.CurrentRecord, number + 1);
}

// A line longer than a few thousand characters is cut into paragraphs: after a blank where the
// stretch has one, else at its length but never between the halves of a surrogate pair; lines
// end at line breaks and at record separators, so shorter lines and records are never cut. The
// cuts hold no text: the document reads as the records.
TEST_F(LazyRecordsViewTest, OverlongLinesAreCutIntoParagraphsThatHoldNoText)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString words;
    while (words.size() < 20000)
        words += QStringLiteral(" word%1").arg(words.size() % 97);
    struct Case {
        const char *name;
        QStringList bodies;
        bool cut;
    };
    const Case cases[] = {
        {"words on one line", {words}, true},
        {"no blank, pairs across each cut", {u'x' + emoji.repeated(10000)}, true},
        {"records shorter than a paragraph, one after the other", {words.left(3000), words.mid(3000, 3000)}, false},
        {"short lines", {QStringList(7, words.left(3000)).join(QStringLiteral("\r\n"))}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.list.Records.clear();
        for (const QString &body : c.bodies)
            db.list.Records.append(record(body));
        view.ShowRecords(ViewList::search(QString()), true, 0, 0, true);
        const std::unique_ptr<QTextDocument> doc =
            RenderViewDocument(host.control, view.model(), StyleFor(host.control, host.TextMargin()));
        const QString text = RichTextDocument::text(*doc);
        for (const QString &body : c.bodies)
            EXPECT_TRUE(text.contains(body));
        const int hardBreaks = int(text.count(QStringLiteral("\r\n")));
        EXPECT_EQ(doc->blockCount() - 1 > hardBreaks, c.cut);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QString paragraph = block.text();
            EXPECT_LE(paragraph.size(), 5000);
            if (!paragraph.isEmpty()) {
                EXPECT_FALSE(paragraph.front().isLowSurrogate()) << "paragraph " << block.blockNumber();
            }
            // A cut takes no offset: the next paragraph starts at this one's end. In the words,
            // each cut stands after a blank.
            const QTextBlock next = block.next();
            const int end = RichTextDocument::offsetFromPosition(*doc, block.position() + int(paragraph.size()));
            if (next.isValid() && RichTextDocument::offsetFromPosition(*doc, next.position()) == end
                && c.bodies.front() == words) {
                EXPECT_TRUE(paragraph.endsWith(u' ')) << "paragraph " << block.blockNumber();
            }
        }
    }
}

// The document a rendering replaces lives until the new one has been painted, then goes.
TEST_F(LazyRecordsViewTest, ReplacedDocumentIsFreedAfterThePaint)
{
    db.list.Records = notes(20);
    host.control.resize(400, 200);
    view.ShowRecords(ViewList::search(QString()));
    const QPointer<QTextDocument> first = host.control.document();
    view.ShowRecords(ViewList::search(QStringLiteral("user1")));
    ASSERT_NE(host.control.document(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first.isNull());
    host.control.viewport()->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 500));
}

// The rendering a new one replaces stays whole until the view has painted the new one, and is
// freed after that.
TEST_F(LazyRecordsViewTest, ReplacedRenderingIsFreedAfterThePaint)
{
    db.list.Records = notes(20);
    host.control.resize(400, 200);
    view.ShowRecords(ViewList::search(QString()));
    QString oldText = view.ViewText();
    ASSERT_FALSE(oldText.isEmpty());
    view.ShowRecords(ViewList::search(QStringLiteral("user1")));
    ASSERT_NE(view.ViewText(), oldText);
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(oldText.isDetached());
    host.control.viewport()->repaint();
    EXPECT_TRUE(QTest::qWaitFor(
        [&oldText] {
            QThreadPool::globalInstance()->waitForDone();
            return oldText.isDetached();
        },
        500));
}

// What waits for the view to settle runs once, after the document is whole and the one it
// replaced has been freed.
TEST_F(LazyRecordsViewTest, SettledMeansWholeAndThePreviousDocumentFreed)
{
    db.list.Records = notes(300);
    host.control.resize(400, 200);
    view.ShowRecords(ViewList::search(QString()));
    const QPointer<QTextDocument> replaced = host.control.document();
    view.ShowRecords(ViewList::search(QStringLiteral("user1")));
    ASSERT_FALSE(host.control.isComplete());
    ASSERT_FALSE(replaced.isNull());
    int runs = 0;
    bool wholeAndFreed = false;
    host.control.whenSettled([&] {
        ++runs;
        wholeAndFreed = host.control.isComplete() && replaced.isNull();
    });
    host.control.viewport()->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, 2000));
    EXPECT_TRUE(wholeAndFreed);
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

} // namespace
