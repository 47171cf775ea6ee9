/*
 * Tests the rich-text helpers on a RichText control: setting and reading whole or selected text,
 * finding the current line and column, mapping between character offsets and positions, line
 * spacing, and sizing a list to fit its text. Offsets count UTF-16 code units, with CR LF as two
 * units. The tests that need layout geometry show the widget and wait for it to be exposed before
 * measuring.
 */
#include "foundation/RichText.h"
#include "foundation/api_richtext.h"

#include <QCursor>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The emoji is a surrogate pair, so it takes two offsets. That checks that each helper counts code
// units and not characters.
const QString kText = QStringLiteral("first\r\n\r\n\u043F\u0440\u0438\u0432\u0435\u0442 \U0001F600 x\r\nend");
// Offsets: "first" 0-4, CR LF 5-6, empty line: CR LF 7-8, Cyrillic 9-14, blank 15, emoji 16-17,
// blank 18, "x" 19, CR LF 20-21, "end" 22-24, end of text 25.

TEST(ApiRichText, SetAndGetRoundTripWholeAndSelection)
{
    RichText ctl;
    // False replaces the whole text, and true replaces only the selection.
    api::SetTextW(ctl, kText, false);
    EXPECT_EQ(api::GetRichTextW(ctl, false), kText);
    EXPECT_EQ(api::GetRichTextW(ctl, true), kText) << "nothing selected gives the whole text";
    // Start 9 and length 9 cover offsets 9 to 17: the Cyrillic word, the blank and the emoji.
    ctl.setSelection(9, 9);
    EXPECT_EQ(api::GetRichTextW(ctl, true), QStringLiteral("\u043F\u0440\u0438\u0432\u0435\u0442 \U0001F600"));

    api::SetTextW(ctl, QStringLiteral("!"), true);
    // The "!" replaced the nine selected units, so " x" follows it directly.
    EXPECT_EQ(api::GetRichTextW(ctl, false), QStringLiteral("first\r\n\r\n! x\r\nend"));
    ctl.setSelStart(0);
    api::SetTextW(ctl, QStringLiteral("0\r\n"), true);
    EXPECT_TRUE(api::GetRichTextW(ctl, false).startsWith(QStringLiteral("0\r\nfirst\r\n")));
    // After the insertion, the caret sits at its end: 0 + 3.
    EXPECT_EQ(ctl.selStart(), 3);
}

TEST(ApiRichText, CurrentLineAndColumn)
{
    struct Case {
        int caret;
        QString line; // empty: the outs stay untouched
        int start;
        int length;
        int column;
    };
    const Case cases[] = {
        {0, QStringLiteral("first"), 0, 5, 0},
        {3, QStringLiteral("first"), 0, 5, 3},
        {5, QStringLiteral("first"), 0, 5, 5},
        {7, QString(), -1, -1, 0}, // the empty line
        {9, QStringLiteral("\u043F\u0440\u0438\u0432\u0435\u0442 \U0001F600 x"), 9, 11, 0},
        {18, QStringLiteral("\u043F\u0440\u0438\u0432\u0435\u0442 \U0001F600 x"), 9, 11, 9},
        {22, QStringLiteral("end"), 22, 3, 0},
        {25, QStringLiteral("end"), 22, 3, 3}, // end of a text without a final line break
    };
    RichText ctl;
    api::SetTextW(ctl, kText, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "caret " << c.caret);
        ctl.setSelStart(c.caret);
        ASSERT_EQ(ctl.selStart(), c.caret);
        int start = -1;
        int length = -1;
        EXPECT_EQ(api::GetCurrentLine(ctl, start, length), c.line);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(api::GetLineStart(ctl), c.column);
    }
}

TEST(ApiRichText, CharPosOfTheCaretIsWrittenBack)
{
    RichText ctl;
    ctl.resize(400, 200);
    ctl.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctl));
    api::SetTextW(ctl, kText, false);
    ctl.setSelStart(22);
    int index = -1;
    // An index of -1 is replaced by the caret offset. False gives viewport coordinates, and true
    // maps the same point to global coordinates.
    const QPoint caret = api::GetCharPos(ctl, index, false);
    EXPECT_EQ(index, 22);
    int next = 23;
    EXPECT_GT(api::GetCharPos(ctl, next, false).x(), caret.x());
    EXPECT_EQ(api::GetCharPos(ctl, index, true), ctl.viewport()->mapToGlobal(caret));
}

TEST(ApiRichText, ParagraphFormatSpacesEveryLine)
{
    RichText ctl;
    api::SetTextW(ctl, kText, false);
    ctl.setSelection(3, 4);
    // Every block gets a 120% proportional line height. The selection is cleared to 0, 0 and the
    // text itself does not change.
    api::SetParagraphFormat(ctl);
    for (QTextBlock block = ctl.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeight(), 120);
        EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    }
    EXPECT_EQ(ctl.selStart(), 0);
    EXPECT_EQ(ctl.selLength(), 0);
    EXPECT_EQ(api::GetRichTextW(ctl, false), kText);
}

TEST(ApiRichText, CharAtCursorUsesThePointerPosition)
{
    RichText ctl;
    ctl.resize(400, 200);
    ctl.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctl));
    api::SetTextW(ctl, kText, false);
    for (const int offset : {0, 4, 9, 22, 24}) {
        // The pointer is placed 1 px right and 5 px down from the character's top-left corner, so
        // that it lands inside that character.
        QCursor::setPos(ctl.viewport()->mapToGlobal(ctl.charPos(offset) + QPoint(1, 5)));
        EXPECT_EQ(api::GetCharAtCursor(ctl), offset) << offset;
    }
}

TEST(ApiRichText, PositionAtCharFitsTheListToItsText)
{
    RichText list;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    api::SetTextW(list, QStringLiteral("Password\r\nUser name\r\nURL"), false);
    // The list shrinks to fit its text within 600 by 400, with no wrapping and no scroll bars.
    api::PositionAtChar(list, 600, 400);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.charPos(10).y(), list.charPos(18).y()) << "\"User name\" stays on one line";
    EXPECT_LE(list.charBottom(21), list.viewport()->height());
    EXPECT_LE(list.charPos(18).x(), list.viewport()->width());
    EXPECT_LT(list.width(), 600);
    EXPECT_LT(list.height(), 400);

    QString many;
    QList<int> starts;
    for (int i = 0; i < 60; ++i) {
        starts.append(int(many.size()));
        many += QStringLiteral("line %1\r\n").arg(i);
    }
    api::SetTextW(list, many, false);
    api::PositionAtChar(list, 300, 100);
    // Cut below the last whole line that fits: no part of the next one shows.
    const int pitch = list.charPos(starts[1]).y() - list.charPos(starts[0]).y();
    EXPECT_LE(list.height(), 100);
    EXPECT_GT(list.height() + pitch, 100);
    int whole = 0;
    for (int line = 0; line < 60; ++line) {
        const int offset = starts[line];
        if (list.charPos(offset).y() >= list.viewport()->height())
            break;
        EXPECT_LE(list.charBottom(offset), list.viewport()->height()) << "line " << line;
        ++whole;
    }
    EXPECT_GE(whole, 3);
    EXPECT_LT(list.width(), 300);
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.charPos(0).y(), list.charPos(5).y()) << "the scroll bar takes no room from the text";
}

} // namespace
