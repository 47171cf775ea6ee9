#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
const QChar kNbsp(0x00A0);
const QChar kObject(QChar::ObjectReplacementCharacter);

// A records-view-like document: record "a", separator in its own paragraph, record "b".
void showWithSeparator(RichText &view)
{
    auto doc = view.newDocument();
    QTextCursor cursor(doc.get());
    RichTextDocument::insertText(cursor, u"a\r\n", QTextCharFormat());
    RichTextSeparator::insert(cursor, Qt::lightGray, Qt::white);
    RichTextDocument::insertText(cursor, u"\r\nb", QTextCharFormat());
    view.swapDocument(std::move(doc));
}

struct MappingCase {
    const char *name;
    QString text;
    bool separator; // text stands for showWithSeparator's document
    // Program offset -> expected document position, for every offset 0..length.
    std::vector<int> positions;
};

class OffsetMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(OffsetMapping, MapsEveryOffsetBothWays)
{
    const MappingCase &c = GetParam();
    RichText view;
    if (c.separator)
        showWithSeparator(view);
    else
        view.setText(c.text);

    ASSERT_EQ(view.text(), c.text) << "text reads back unchanged";
    ASSERT_EQ(view.textLength(), c.text.size());
    ASSERT_EQ(c.positions.size(), size_t(c.text.size()) + 1);
    const QTextDocument &doc = *view.document();
    for (int offset = 0; offset <= c.text.size(); ++offset) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const int position = view.positionFromOffset(offset);
        EXPECT_EQ(position, c.positions[size_t(offset)]);
        const bool onLf = offset > 0 && offset < c.text.size() && c.text[offset] == u'\n' && c.text[offset - 1] == u'\r';
        // Back again: exact, except that the LF of a CR LF shares the CR's paragraph break.
        EXPECT_EQ(view.offsetFromPosition(position), onLf ? offset - 1 : offset);
        if (offset == c.text.size())
            continue;
        // The document shows the character itself, a paragraph break for CR LF, or a stand-in.
        const char16_t shown = doc.characterAt(position).unicode();
        switch (c.text[offset].unicode()) {
        case u'\r':
        case u'\n':
        case 0x2029:
            EXPECT_TRUE(shown == 0x2029 || shown == 0x2028) << int(shown);
            break;
        case 0xFDD0:
            EXPECT_EQ(shown, 0xFFFD);
            break;
        default:
            EXPECT_EQ(shown, c.text[offset].unicode());
        }
    }
    // Beyond the ends the mapping clamps.
    EXPECT_EQ(view.positionFromOffset(-3), 0);
    EXPECT_EQ(view.positionFromOffset(c.text.size() + 7), doc.characterCount() - 1);
    EXPECT_EQ(view.offsetFromPosition(doc.characterCount() + 5), c.text.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OffsetMapping,
    ::testing::Values(
        MappingCase{"FirstAndLastOfLines", QStringLiteral("ab\r\ncd\r\nef"), false,
                    {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8}},
        MappingCase{"EmptyLinesAndFinalBreak", QStringLiteral("\r\n\r\nx\r\n"), false,
                    {0, 0, 1, 1, 2, 3, 3, 4}},
        MappingCase{"Separator", QStringLiteral("a\r\n") + kObject + QStringLiteral("\r\nb"), true,
                    {0, 1, 1, 2, 3, 3, 4, 5}},
        MappingCase{"LoneCrAndLf", QStringLiteral("a\rb\nc\r\nd\n\re"), false,
                    {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10}},
        MappingCase{"SurrogatePair", kEmoji + QStringLiteral("x\r\n") + kEmoji, false,
                    {0, 1, 2, 3, 3, 4, 5, 6}},
        MappingCase{"NoBreakSpaceAndRawSeparators",
                    QStringLiteral("a") + kNbsp + QStringLiteral("b") + QChar(0x2029) + QChar(0x2028)
                        + QChar(0xFDD0) + QStringLiteral("\r\n") + kNbsp,
                    false, {0, 1, 2, 3, 4, 5, 6, 6, 7, 8}},
        MappingCase{"Empty", QString(), false, {0}}),
    [](const testing::TestParamInfo<MappingCase> &info) { return info.param.name; });

// A document built of pieces with soft breaks between them (the records view's cut of an
// overlong line): the breaks take a position each but no offset, and the text never holds them.
struct SoftBreakCase {
    const char *name;
    // The pieces, written one after the other with a soft break between each two.
    QStringList pieces;
    // Program offset -> expected document position, for every offset 0..length.
    std::vector<int> positions;
    // Text line of each offset's character.
    std::vector<int> lines;
};

class SoftBreakMapping : public ::testing::TestWithParam<SoftBreakCase> {};

TEST_P(SoftBreakMapping, CountsNoOffsetAndNoText)
{
    const SoftBreakCase &c = GetParam();
    RichText view;
    auto doc = view.newDocument();
    QTextCursor cursor(doc.get());
    std::vector<int> softBreaks;
    for (qsizetype i = 0; i < c.pieces.size(); ++i) {
        if (i > 0) {
            softBreaks.push_back(cursor.position());
            RichTextDocument::insertSoftBreak(cursor);
        }
        RichTextDocument::insertText(cursor, c.pieces[i], QTextCharFormat());
    }
    view.swapDocument(std::move(doc));
    const QString text = c.pieces.join(QString());
    ASSERT_EQ(view.document()->blockCount(), c.pieces.size() + text.count(QStringLiteral("\r\n")));

    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(view.textLength(), text.size());
    ASSERT_EQ(c.positions.size(), size_t(text.size()) + 1);
    for (int offset = 0; offset <= text.size(); ++offset) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const int position = view.positionFromOffset(offset);
        EXPECT_EQ(position, c.positions[size_t(offset)]);
        const bool onLf = offset > 0 && offset < text.size() && text[offset] == u'\n' && text[offset - 1] == u'\r';
        EXPECT_EQ(view.offsetFromPosition(position), onLf ? offset - 1 : offset);
        EXPECT_EQ(view.lineFromChar(offset), c.lines[size_t(std::min<qsizetype>(offset, text.size() - 1))]);
    }
    // The position of a soft break itself stands for the character after it.
    for (const int position : softBreaks)
        EXPECT_EQ(view.offsetFromPosition(position), view.offsetFromPosition(position + 1)) << position;
    // Every stretch reads and copies as the text has it.
    for (int from = 0; from < text.size(); ++from) {
        if (from > 0 && text[from] == u'\n' && text[from - 1] == u'\r')
            continue; // shares the CR's paragraph break
        const int length = int(text.size()) - from;
        view.setSelection(from, length);
        EXPECT_EQ(view.selText(), text.mid(from)) << "from " << from;
    }
    view.setSelection(0, int(text.size()));
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoftBreakMapping,
    ::testing::Values(
        // a b | c d CR LF e f | g h
        SoftBreakCase{"BetweenHardBreaks", {QStringLiteral("ab"), QStringLiteral("cd\r\nef"), QStringLiteral("gh")},
                      {0, 1, 3, 4, 5, 5, 6, 7, 9, 10, 11},
                      {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        // x | (empty) | y CR LF z
        SoftBreakCase{"TwoInARow", {QStringLiteral("x"), QString(), QStringLiteral("y\r\nz")},
                      {0, 3, 4, 4, 5, 6},
                      {0, 0, 0, 0, 1}},
        // A piece ending in a line break: the soft break opens the next line's first paragraph.
        SoftBreakCase{"AfterAHardBreak", {QStringLiteral("a\r\n"), QStringLiteral("b") + kEmoji},
                      {0, 1, 1, 3, 4, 5, 6},
                      {0, 0, 0, 1, 1, 1}}),
    [](const testing::TestParamInfo<SoftBreakCase> &info) { return info.param.name; });

// Edits of a document holding soft breaks: "ab|cd" CR LF "ef|gh", where | is a soft break.
// Document positions: a0 b1 |2 c3 d4 (break)5 e6 f7 |8 g9 h10.
struct SoftBreakEdit {
    const char *name;
    // The caret's anchor and position (document positions) before the edit.
    int anchor;
    int position;
    std::function<void(RichText &)> edit;
    QString expected;
    // Soft breaks left after the edit.
    int softBreaks;
};

void PrintTo(const SoftBreakEdit &edit, std::ostream *out)
{
    *out << edit.name;
}

void type(RichText &view, const QString &keys)
{
    QTest::keyClicks(&view, keys);
}

void key(RichText &view, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&view, k, modifiers);
}

class SoftBreakEditing : public ::testing::TestWithParam<SoftBreakEdit> {};

TEST_P(SoftBreakEditing, KeepsTheTextAsTyped)
{
    const SoftBreakEdit &c = GetParam();
    RichText view;
    auto doc = view.newDocument();
    QTextCursor cursor(doc.get());
    RichTextDocument::insertText(cursor, u"ab", QTextCharFormat());
    RichTextDocument::insertSoftBreak(cursor);
    RichTextDocument::insertText(cursor, u"cd\r\nef", QTextCharFormat());
    RichTextDocument::insertSoftBreak(cursor);
    RichTextDocument::insertText(cursor, u"gh", QTextCharFormat());
    view.swapDocument(std::move(doc));
    ASSERT_EQ(view.text(), QStringLiteral("abcd\r\nefgh"));

    QTextCursor caret(view.document());
    caret.setPosition(c.anchor);
    caret.setPosition(c.position, QTextCursor::KeepAnchor);
    view.setTextCursor(caret);
    c.edit(view);

    EXPECT_EQ(view.text(), c.expected);
    EXPECT_EQ(view.textLength(), c.expected.size());
    EXPECT_EQ(view.document()->blockCount() - 1 - c.expected.count(QStringLiteral("\r\n")), c.softBreaks);
    // Every offset still maps to a position and back (the LF of a CR LF to its CR).
    for (int offset = 0; offset <= c.expected.size(); ++offset) {
        const bool onLf = offset > 0 && c.expected[offset - 1] == u'\r' && offset < c.expected.size()
                          && c.expected[offset] == u'\n';
        EXPECT_EQ(view.offsetFromPosition(view.positionFromOffset(offset)), onLf ? offset - 1 : offset) << offset;
    }
    // The soft breaks left still take no text when more is typed around them.
    view.setSelStart(0);
    type(view, QStringLiteral("z"));
    EXPECT_EQ(view.text(), u'z' + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoftBreakEditing,
    ::testing::Values(
        SoftBreakEdit{"TypedAfterASoftBreak", 3, 3, [](RichText &v) { type(v, QStringLiteral("xy")); },
                      QStringLiteral("abxycd\r\nefgh"), 2},
        SoftBreakEdit{"TypedBeforeASoftBreak", 2, 2, [](RichText &v) { type(v, QStringLiteral("xy")); },
                      QStringLiteral("abxycd\r\nefgh"), 2},
        SoftBreakEdit{"TypedBeforeTheFirstSoftBreak", 1, 1, [](RichText &v) { type(v, QStringLiteral("x")); },
                      QStringLiteral("axbcd\r\nefgh"), 2},
        // Deleting beside a soft break deletes the character beyond it, as on a whole line.
        SoftBreakEdit{"BackspaceAfterASoftBreak", 3, 3, [](RichText &v) { key(v, Qt::Key_Backspace); },
                      QStringLiteral("acd\r\nefgh"), 2},
        SoftBreakEdit{"DeleteBeforeASoftBreak", 2, 2, [](RichText &v) { key(v, Qt::Key_Delete); },
                      QStringLiteral("abd\r\nefgh"), 2},
        SoftBreakEdit{"BackspaceAfterAHardBreak", 6, 6, [](RichText &v) { key(v, Qt::Key_Backspace); },
                      QStringLiteral("abcdefgh"), 2},
        SoftBreakEdit{"SelectionAcrossASoftBreakReplaced", 1, 4, [](RichText &v) { type(v, QStringLiteral("x")); },
                      QStringLiteral("axd\r\nefgh"), 1},
        SoftBreakEdit{"SelectionAcrossHardAndSoftBreaksDeleted", 4, 10,
                      [](RichText &v) { key(v, Qt::Key_Backspace); }, QStringLiteral("abch"), 1},
        // A soft break alone selected is no text selected: the key acts at the caret, as on a
        // whole line with nothing selected, and the soft break stays.
        SoftBreakEdit{"SoftBreakAloneSelectedAndReplaced", 2, 3, [](RichText &v) { type(v, QStringLiteral("x")); },
                      QStringLiteral("abxcd\r\nefgh"), 2},
        SoftBreakEdit{"SoftBreakAloneSelectedAndDeleted", 8, 9, [](RichText &v) { key(v, Qt::Key_Delete); },
                      QStringLiteral("abcd\r\nefh"), 2},
        SoftBreakEdit{"SoftBreakAloneSelectedBackwardsAndBackspace", 3, 2, [](RichText &v) { key(v, Qt::Key_Backspace); },
                      QStringLiteral("acd\r\nefgh"), 2},
        SoftBreakEdit{"EnterAfterASoftBreak", 3, 3, [](RichText &v) { key(v, Qt::Key_Return); },
                      QStringLiteral("ab\r\ncd\r\nefgh"), 2},
        SoftBreakEdit{"EnterBeforeASoftBreak", 8, 8, [](RichText &v) { key(v, Qt::Key_Return); },
                      QStringLiteral("abcd\r\nef\r\ngh"), 2},
        // A break typed after a soft break and taken back leaves the soft break as it was.
        SoftBreakEdit{"EnterAfterASoftBreakTakenBack", 3, 3,
                      [](RichText &v) {
                          key(v, Qt::Key_Return);
                          type(v, QStringLiteral("x"));
                          key(v, Qt::Key_Backspace);
                          key(v, Qt::Key_Backspace);
                      },
                      QStringLiteral("abcd\r\nefgh"), 2},
        // Within one edit, a break put after a soft break, then the soft break deleted.
        SoftBreakEdit{"BreakAddedThenSoftBreakDeletedInOneEdit", 3, 3,
                      [](RichText &v) {
                          QTextCursor c = v.textCursor();
                          c.beginEditBlock();
                          c.insertBlock();
                          c.insertText(QStringLiteral("x"));
                          c.setPosition(2);
                          c.setPosition(3, QTextCursor::KeepAnchor);
                          c.removeSelectedText();
                          c.endEditBlock();
                      },
                      QStringLiteral("ab\r\nxcd\r\nefgh"), 1},
        SoftBreakEdit{"PastedLinesAfterASoftBreak", 9, 9,
                      [](RichText &v) { v.setSelText(QStringLiteral("1\r\n2\n3")); },
                      QStringLiteral("abcd\r\nef1\r\n2\n3gh"), 2},
        SoftBreakEdit{"FormatsChanged", 0, 11,
                      [](RichText &v) {
                          v.setSelBold(true);
                          v.setSelIndent(12);
                      },
                      QStringLiteral("abcd\r\nefgh"), 2},
        SoftBreakEdit{"EverythingReplaced", 0, 11, [](RichText &v) { v.setSelText(QStringLiteral("new")); },
                      QStringLiteral("new"), 0}),
    [](const testing::TestParamInfo<SoftBreakEdit> &info) { return info.param.name; });

// Text put in through setText and setSelText is cut into paragraphs no longer than the longest
// one, after a blank where there is one, and reads back exactly as it was put in.
TEST(RichText, LongLinesPutInAreCutWithoutChangingTheText)
{
    QString words;
    while (words.size() < 3 * RichTextDocument::LongestParagraph)
        words += QStringLiteral("word%1 ").arg(words.size() % 97);
    const QString letters(3 * RichTextDocument::LongestParagraph, u'q');
    const QString text = QStringLiteral("first\r\n") + words + QStringLiteral("\r\n") + letters;
    RichText view;
    view.setText(text);
    EXPECT_EQ(view.text(), text);
    EXPECT_GT(view.document()->blockCount(), 3 + 4);
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.length() - 1, RichTextDocument::LongestParagraph);
        const QString inside = block.text();
        // Cut after a blank where the line has one in the paragraph's second half.
        if (inside.startsWith(QStringLiteral("word")) && block.next().isValid()
            && block.next().text().startsWith(QStringLiteral("word"))) {
            EXPECT_TRUE(inside.endsWith(u' ')) << block.blockNumber();
        }
    }
    EXPECT_EQ(view.lineFromChar(int(text.size()) - 1), 2);

    // Pasted into the middle of a line, in the middle of a word.
    view.setSelStart(9);
    view.setSelText(letters + QStringLiteral("\r\n") + words);
    const QString pasted = text.left(9) + letters + QStringLiteral("\r\n") + words + text.mid(9);
    EXPECT_EQ(view.text(), pasted);
    EXPECT_EQ(view.selStart(), 9 + letters.size() + 2 + words.size());
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, 2 * RichTextDocument::LongestParagraph);
}

TEST(RichText, LoneBreaksStayInsideTheirParagraph)
{
    RichText view;
    view.setText(QStringLiteral("one\rtwo\nthree\r\nfour"));
    EXPECT_EQ(view.document()->blockCount(), 2);
    EXPECT_EQ(view.lineFromChar(9), 0);  // "three"
    EXPECT_EQ(view.lineFromChar(13), 0); // the CR of the only CR LF
    EXPECT_EQ(view.lineFromChar(14), 0); // its LF
    EXPECT_EQ(view.lineFromChar(15), 1); // "four"
}

TEST(RichText, ChangeSignalFiresForCharactersOnly)
{
    RichText view;
    view.setText(QStringLiteral("alpha\r\nbeta gamma"));
    QSignalSpy changes(&view, &RichText::charactersChanged);

    view.setSelection(2, 9);
    view.setSelBold(true);
    view.setSelUnderline(true);
    view.setSelColor(Qt::red);
    view.setSelFontSize(15);
    view.setSelIndent(10);
    view.setLineHeightPercent(120);
    view.document()->undo(); // undoing a format change is formatting too
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view.text(), QStringLiteral("alpha\r\nbeta gamma"));

    view.setSelection(8, 1); // "e" of beta: typed over with another character of equal length
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_EQ(view.text(), QStringLiteral("alpha\r\nbxta gamma"));
    EXPECT_EQ(changes.count(), 1);

    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(changes.count(), 2);

    view.setSelection(0, 5);
    view.setSelText(QStringLiteral("omega"));
    EXPECT_EQ(changes.count(), 3);
    view.setText(QStringLiteral("other"));
    EXPECT_EQ(changes.count(), 4);
    view.setSelText(QString()); // nothing selected, nothing inserted
    EXPECT_EQ(changes.count(), 4);

    auto same = view.newDocument();
    same->setPlainText(QStringLiteral("other"));
    view.swapDocument(std::move(same));
    EXPECT_EQ(changes.count(), 4);
    auto different = view.newDocument();
    different->setPlainText(QStringLiteral("new"));
    view.swapDocument(std::move(different));
    EXPECT_EQ(changes.count(), 5);
    view.setSelection(0, 3);
    view.setSelUnderline(true);
    EXPECT_EQ(changes.count(), 5);
    QTest::keyClicks(&view, QStringLiteral("z"));
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(view.text(), QStringLiteral("z"));
}

TEST(RichText, SetSelTextReplacesTheSelectionOrInsertsAtTheCaret)
{
    RichText view;
    view.setText(QStringLiteral("ab\r\ncd"));
    view.setSelection(1, 4); // "b", CR LF, "c"
    EXPECT_EQ(view.selText(), QStringLiteral("b\r\nc"));

    view.setSelText(QStringLiteral("X\r\nY\nZ") + kEmoji);
    EXPECT_EQ(view.text(), QStringLiteral("aX\r\nY\nZ") + kEmoji + QStringLiteral("d"));
    EXPECT_EQ(view.selStart(), 9);
    EXPECT_EQ(view.selLength(), 0);

    view.setSelStart(0);
    view.setSelText(QStringLiteral(">"));
    EXPECT_EQ(view.text(), QStringLiteral(">aX\r\nY\nZ") + kEmoji + QStringLiteral("d"));
    EXPECT_EQ(view.selStart(), 1);

    // A selection ending on the LF of a CR LF ends at its CR.
    view.setSelection(1, 3);
    EXPECT_EQ(view.selText(), QStringLiteral("aX"));
    EXPECT_EQ(view.selLength(), 2);
    // Out-of-range requests are clamped like the caret property of a text box.
    view.setSelection(5, 1000);
    EXPECT_EQ(view.selText(), QStringLiteral("Y\nZ") + kEmoji + QStringLiteral("d"));
    view.setSelection(-4, 2);
    EXPECT_EQ(view.selStart(), 0);
    EXPECT_EQ(view.selLength(), 2);
}

// Text added at the end leaves the caret and the selection where they were, also when they
// reach the end, and is one change; a long text put in is still being laid out meanwhile.
TEST(RichText, AppendedTextLeavesTheSelectionWhereItWas)
{
    RichText view;
    view.resize(300, 200);
    view.show();
    view.setText(QStringLiteral("ab\r\ncd"));
    QSignalSpy changes(&view, &RichText::charactersChanged);
    view.setSelection(0, 2);
    view.appendText(QStringLiteral("\r\n"));
    EXPECT_EQ(view.text(), QStringLiteral("ab\r\ncd\r\n"));
    EXPECT_EQ(view.selStart(), 0);
    EXPECT_EQ(view.selLength(), 2);
    view.setSelection(6, 2);
    view.appendText(QStringLiteral("e"));
    EXPECT_EQ(view.text(), QStringLiteral("ab\r\ncd\r\ne"));
    EXPECT_EQ(view.selStart(), 6);
    EXPECT_EQ(view.selLength(), 2);
    EXPECT_EQ(changes.count(), 2);

    QString words;
    while (words.size() < 20 * RichTextDocument::LongestParagraph)
        words += QStringLiteral("word%1 ").arg(words.size() % 97);
    view.setText(words);
    view.appendText(QStringLiteral("\r\n"));
    EXPECT_EQ(view.text(), words + QStringLiteral("\r\n"));
    EXPECT_EQ(view.document()->lastBlock().layout()->lineCount(), 0);
}

TEST(RichText, TypingAfterALoneBreakKeepsTheText)
{
    RichText editor;
    editor.setText(QStringLiteral("a\nb"));
    editor.setSelStart(2);
    QTest::keyClicks(&editor, QStringLiteral("q"));
    EXPECT_EQ(editor.text(), QStringLiteral("a\nqb"));
}

class ShownText : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(500, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    RichText view;
};

TEST_F(ShownText, CharAtFindsTheFirstAndLastCharacterOfALink)
{
    // Link "www.example.com" on the second line, offsets 16 to 30.
    view.setText(QStringLiteral("first line\r\nsee www.example.com now"));
    const int first = 16;
    const int last = 30;
    ASSERT_EQ(view.text().mid(first, last - first + 1), QStringLiteral("www.example.com"));

    for (const int offset : {first - 1, first, last, last + 1}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const QPoint left = view.charPos(offset);
        const QPoint right = view.charPos(offset + 1);
        ASSERT_GT(right.x(), left.x() + 2);
        const int y = left.y() + 5;
        EXPECT_EQ(view.charAt(QPoint(left.x() + 1, y)), offset);
        EXPECT_EQ(view.charAt(QPoint((left.x() + right.x()) / 2, y)), offset);
        EXPECT_EQ(view.charAt(QPoint(right.x() - 1, y)), offset);
    }
    // Left of the text the first character of the line is hit, right of it the line's end.
    const QPoint lineStart = view.charPos(12);
    EXPECT_EQ(view.charAt(QPoint(0, lineStart.y() + 5)), 12);
    EXPECT_EQ(view.charAt(QPoint(490, view.charPos(0).y() + 5)), 10);
}

TEST_F(ShownText, CharAtOnWrappedLines)
{
    view.resize(120, 200);
    QCoreApplication::processEvents();
    view.setText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"));
    // Find the first wrap: the first offset whose top lies below offset 0's.
    int wrap = 1;
    while (wrap < view.textLength() && view.charPos(wrap).y() == view.charPos(0).y())
        ++wrap;
    ASSERT_LT(wrap, view.textLength()) << "the text wraps";
    const int y1 = view.charPos(0).y() + 5;
    const int y2 = view.charPos(wrap).y() + 5;
    EXPECT_EQ(view.charAt(QPoint(view.viewport()->width() - 2, y1)), wrap - 1);
    EXPECT_EQ(view.charAt(QPoint(view.charPos(wrap).x() + 1, y2)), wrap);
    EXPECT_EQ(view.charAt(QPoint(0, y2)), wrap);
}

TEST_F(ShownText, CharPosGrowsAlongALineAndDownTheLines)
{
    view.setText(QStringLiteral("abc\r\n") + kEmoji + QStringLiteral("d"));
    EXPECT_LT(view.charPos(0).x(), view.charPos(1).x());
    EXPECT_LT(view.charPos(1).x(), view.charPos(2).x());
    EXPECT_EQ(view.charPos(0).y(), view.charPos(2).y());
    EXPECT_GT(view.charPos(5).y(), view.charPos(0).y());
    EXPECT_EQ(view.charPos(5).x(), view.charPos(0).x());
    EXPECT_LT(view.charPos(5).x(), view.charPos(7).x()); // past the emoji's two code units
}

TEST_F(ShownText, SeparatorSpansTheViewWidthWithoutScrolling)
{
    showWithSeparator(view);
    const int separator = 3;
    const int wide = view.charPos(separator + 1).x() - view.charPos(separator).x();
    EXPECT_GT(wide, view.viewport()->width() - 30);
    EXPECT_GE(view.charPos(separator + 3).y() - view.charPos(separator).y(), RichTextSeparator::Height);

    view.resize(250, 200);
    QCoreApplication::processEvents();
    const int narrow = view.charPos(separator + 1).x() - view.charPos(separator).x();
    EXPECT_GT(narrow, view.viewport()->width() - 30);
    EXPECT_LT(narrow, wide);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.charAt(QPoint(view.charPos(separator).x() + narrow / 2,
                                 view.charPos(separator).y() + 5)),
              separator);
}

TEST(RichText, SwappedDocumentKeepsTheControlsSettingsAndSeparators)
{
    RichText view;
    QFont font = view.font();
    font.setPointSize(17);
    view.setFont(font);
    auto doc = view.newDocument();
    EXPECT_FALSE(doc->isUndoRedoEnabled());
    EXPECT_EQ(doc->defaultFont().pointSize(), 17);
    QPointer<QTextDocument> first = doc.get();
    showWithSeparator(view);
    view.swapDocument(std::move(doc));
    EXPECT_EQ(view.document(), first.data());
    EXPECT_TRUE(view.text().isEmpty());
    showWithSeparator(view);
    // A control that is not shown paints nothing: the replaced document goes with the next events.
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 1000)) << "a replaced document is freed";
    EXPECT_NE(view.document()->documentLayout()->handlerForObject(RichTextSeparator::ObjectType),
              nullptr);
}

} // namespace

namespace {

TEST(RichText, CopyAndPasteCarryTheProgramText)
{
    RichText editor;
    editor.setText(QStringLiteral("a") + kNbsp + QStringLiteral("b\r\nc"));
    editor.setSelection(0, 6);
    editor.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a") + kNbsp + QStringLiteral("b\nc"));

    QSignalSpy changes(&editor, &RichText::charactersChanged);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ry") + QChar(0x2029) + QStringLiteral("z\n"));
    editor.setSelection(2, 3);
    editor.paste();
    EXPECT_EQ(editor.text(), QStringLiteral("a") + kNbsp + QStringLiteral("x\r\ny") + QChar(0x2029)
                                 + QStringLiteral("z\r\nc"));
    EXPECT_EQ(editor.selStart(), 10);
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
