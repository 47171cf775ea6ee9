// Soft breaks under editing: where overlong lines are cut, and the editing keys acting on a line cut
// by soft breaks as on the whole line, checked against a plain QTextEdit holding the lines whole.
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

const QString kWorker = QString::fromUtf8("\xF0\x9F\xA7\x91\xE2\x80\x8D\xF0\x9F\x92\xBB"); // ZWJ sequence, 5 units
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");              // two regional indicators
const QString kEAcute = QStringLiteral("e") + QChar(0x0301);                             // e + combining acute
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");                            // one surrogate pair

// Letters a..z over and over: every stretch of a line reads differently from its neighbours.
QString letters(qsizetype count, int shift = 0)
{
    QString out(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = QChar(char16_t(u'a' + (i + shift) % 26));
    return out;
}

// The first place two texts differ, for a readable failure.
std::string firstDifference(const QString &got, const QString &want)
{
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const auto around = [at](const QString &s) {
        return s.mid(std::max<qsizetype>(0, at - 8), 24).toHtmlEscaped().replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n")).toStdString();
    };
    return "lengths " + std::to_string(got.size()) + " / " + std::to_string(want.size()) + ", first difference at "
           + std::to_string(at) + ": \"" + around(got) + "\" / \"" + around(want) + "\"";
}

// Empty when the texts are the same, else where they differ.
std::string sameText(const QString &got, const QString &want)
{
    return got == want ? std::string() : firstDifference(got, want);
}

// --- Where lines are cut --------------------------------------------------------------------

struct CutCase {
    const char *name;
    QString text;
    QList<int> cuts;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

class SoftBreakCuts : public ::testing::TestWithParam<CutCase> {};

// The cuts fall where the table has them, each at a grapheme boundary of the line and with text
// on both sides; put into the control, the line reads back whole.
TEST_P(SoftBreakCuts, FallBetweenWholeCharacters)
{
    const CutCase &c = GetParam();
    const QList<int> cuts = RichTextDocument::softBreaksIn(c.text);
    EXPECT_EQ(std::vector<int>(cuts.cbegin(), cuts.cend()), std::vector<int>(c.cuts.cbegin(), c.cuts.cend()));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text);
    for (const int cut : cuts) {
        graphemes.setPosition(cut);
        EXPECT_TRUE(graphemes.isAtBoundary()) << cut;
        EXPECT_GT(cut, 0);
        EXPECT_LT(cut, c.text.size());
    }
    RichText view;
    view.setText(c.text);
    EXPECT_EQ(sameText(view.text(), c.text), std::string());
    EXPECT_EQ(view.document()->blockCount(), 1 + c.text.count(QStringLiteral("\r\n")) + c.cuts.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoftBreakCuts,
    ::testing::Values(
        // A line of exactly the longest paragraph stays whole, letters or words; one more
        // character is cut off.
        CutCase{"ExactlyTheLongestLine", letters(4000), {}},
        CutCase{"ExactlyTheLongestLineOfWords", QStringLiteral("word ").repeated(799) + QStringLiteral("last."), {}},
        CutCase{"TheLongestLineThenALineBreak", letters(4000) + QStringLiteral("\r\n") + letters(4000), {}},
        CutCase{"OneOverTheLongestLine", letters(4001), {4000}},
        CutCase{"TwiceTheLongestLine", letters(8000), {4000}},
        CutCase{"NineThousandAndEight", letters(9008), {4000, 8000}},
        CutCase{"AfterTheLastBlankOfTheSecondHalf", letters(3000) + u' ' + letters(1500), {3001}},
        CutCase{"BlankInTheFirstHalfIgnored", letters(1000) + u' ' + letters(3500), {4000}},
        CutCase{"SurrogatePairKept", letters(3999) + kEmoji + letters(100), {3999}},
        CutCase{"ZwjSequenceKept", letters(3998) + kWorker + letters(5000), {3998, 7998}},
        // No paragraph starts with a regional indicator: Qt pairs them differently there.
        CutCase{"FlagKept", letters(3998) + kFlag + letters(100), {3997}},
        CutCase{"FlagAfterAnEmoji", letters(3996) + kEmoji + kFlag + letters(100), {3996}},
        CutCase{"CombiningMarkKept", letters(3999) + kEAcute + letters(100), {3999}},
        CutCase{"SpacingMarkKept", letters(3999) + QString::fromUtf8("\xE0\xB8\x81\xE0\xB8\xB3") + letters(10), {3999}},
        // Nor after a joiner, whose effect reaches far back.
        CutCase{"NotAfterAJoiner", letters(3999) + QChar(0x200D) + letters(100), {3998}},
        CutCase{"ClusterReachingFarBack", letters(3900) + u'e' + QString(150, QChar(0x0301)) + letters(100), {3900}},
        CutCase{"MarkOnTheBlankKept", letters(3000) + u' ' + QChar(0x0301) + letters(1500), {3000}},
        // A cluster longer than a paragraph is cut after its end, if anything follows.
        CutCase{"ClusterLongerThanAParagraph", u'a' + QString(4500, QChar(0x0301)) + letters(10), {4501}},
        CutCase{"ClusterToTheLineEnd", u'a' + QString(4500, QChar(0x0301)), {}}),
    [](const testing::TestParamInfo<CutCase> &info) { return info.param.name; });

// --- Differential against a plain control --------------------------------------------------

// The program's text of a plain QTextEdit (paragraph breaks as CR LF).
QString plainText(const QTextEdit &plain)
{
    return plain.document()->toRawText().replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
}

// Document position in a plain control of a program offset (each CR LF is one position).
int plainPosition(const QString &text, int offset)
{
    return offset - int(QStringView(text).left(offset).count(u"\r\n"));
}

int plainOffset(const QString &text, int position)
{
    int offset = 0;
    for (int p = 0; p < position; ++p)
        offset += (text[offset] == u'\r' && offset + 1 < text.size() && text[offset + 1] == u'\n') ? 2 : 1;
    return offset;
}

// The offsets of the soft breaks of a control.
std::vector<int> softBreakOffsets(const RichText &rich)
{
    std::vector<int> out;
    const QTextDocument &doc = *rich.document();
    for (QTextBlock block = doc.begin(); block.isValid() && block.next().isValid(); block = block.next()) {
        const int position = block.position() + block.length() - 1;
        if (RichTextDocument::isSoftBreak(doc, position))
            out.push_back(rich.offsetFromPosition(position));
    }
    return out;
}

// The control cut by soft breaks beside a plain one holding the same lines whole; each edit is
// made on both, the selection given in program offsets.
class SideBySide {
public:
    void setText(const QString &text)
    {
        rich.setText(text);
        plain.setPlainText(QString());
        QTextCursor cursor(plain.document());
        cursor.insertText(text);
        cursor.setPosition(0);
        plain.setTextCursor(cursor);
    }

    // Selects from anchor to caret (offsets); with beforeBreak a caret on a soft break stands at
    // the end of the paragraph before it rather than at the start of the one after it.
    void select(int anchor, int caret, bool beforeBreak)
    {
        const QString text = plainText(plain);
        QTextCursor cursor(plain.document());
        cursor.setPosition(plainPosition(text, anchor));
        cursor.setPosition(plainPosition(text, caret), QTextCursor::KeepAnchor);
        plain.setTextCursor(cursor);

        QTextCursor own(rich.document());
        const auto at = [this, beforeBreak](int offset) {
            int position = rich.positionFromOffset(offset);
            if (beforeBreak && position > 0 && RichTextDocument::isSoftBreak(*rich.document(), position - 1))
                --position;
            return position;
        };
        own.setPosition(at(anchor));
        own.setPosition(at(caret), QTextCursor::KeepAnchor);
        rich.setTextCursor(own);
    }

    // The plain control takes the selection the control has, in offsets: where keys that move by
    // the lines shown put it, which differ between the two.
    void mirrorSelection()
    {
        const QTextCursor own = rich.textCursor();
        const QString text = plainText(plain);
        QTextCursor cursor(plain.document());
        cursor.setPosition(plainPosition(text, rich.offsetFromPosition(own.anchor())));
        cursor.setPosition(plainPosition(text, rich.offsetFromPosition(own.position())), QTextCursor::KeepAnchor);
        plain.setTextCursor(cursor);
    }

    void keys(const std::function<void(QWidget &)> &press)
    {
        press(rich);
        press(plain);
    }

    // Pasted text, through the control's own road (CR LF line breaks) and the plain one's.
    void paste(const QString &text)
    {
        rich.setSelText(text);
        QTextCursor cursor = plain.textCursor();
        cursor.insertText(text);
        plain.setTextCursor(cursor);
    }

    // Empty when both hold the same text and selection, and every soft break stands between
    // grapheme clusters.
    [[nodiscard]] std::string difference() const
    {
        const QString want = plainText(plain);
        const QString got = rich.text();
        if (got != want)
            return "text: " + firstDifference(got, want);
        const QTextCursor cursor = plain.textCursor();
        const int start = plainOffset(want, cursor.selectionStart());
        const int end = plainOffset(want, cursor.selectionEnd());
        if (rich.selStart() != start || rich.selLength() != end - start)
            return "selection: " + std::to_string(rich.selStart()) + "+" + std::to_string(rich.selLength()) + " / "
                   + std::to_string(start) + "+" + std::to_string(end - start);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, want);
        for (const int cut : softBreakOffsets(rich)) {
            graphemes.setPosition(cut);
            if (!graphemes.isAtBoundary())
                return "a soft break inside a grapheme cluster at " + std::to_string(cut);
        }
        return {};
    }

    RichText rich;
    QTextEdit plain;
};

void press(QWidget &widget, Qt::Key key)
{
    QTest::keyClick(&widget, key);
}

// --- Enter over a selection at a soft break --------------------------------------------------

struct EnterCase {
    const char *name;
    int from;
    int to;
    // The selection's end stands before the soft break there rather than after it.
    bool endBeforeBreak;
};

void PrintTo(const EnterCase &c, std::ostream *out)
{
    *out << c.name;
}

class EnterOverASelection : public ::testing::TestWithParam<EnterCase> {};

// Return, and the editor's own Enter (the line break written over the selection), leave one line
// break in place of the selection, wherever it meets the soft breaks of a 9,008-letter line.
TEST_P(EnterOverASelection, LeavesOneLineBreak)
{
    const EnterCase &c = GetParam();
    const QString line = letters(9008);
    const QString expected = line.left(c.from) + QStringLiteral("\r\n") + line.mid(c.to);
    for (const bool editorsEnter : {false, true}) {
        SCOPED_TRACE(editorsEnter ? "the editor's Enter" : "Return");
        SideBySide both;
        both.setText(line);
        ASSERT_EQ(softBreakOffsets(both.rich), (std::vector<int>{4000, 8000}));
        both.select(c.from, c.to, c.endBeforeBreak);
        if (editorsEnter)
            both.paste(QStringLiteral("\r\n"));
        else
            both.keys([](QWidget &w) { press(w, Qt::Key_Return); });
        EXPECT_EQ(sameText(both.rich.text(), expected), std::string());
        EXPECT_EQ(both.rich.textLength(), expected.size());
        EXPECT_EQ(both.rich.selStart(), c.from + 2);
        EXPECT_EQ(both.difference(), std::string());
        // Typing on keeps the break.
        both.keys([](QWidget &w) { QTest::keyClicks(&w, QStringLiteral("Z")); });
        EXPECT_EQ(sameText(both.rich.text(), line.left(c.from) + QStringLiteral("\r\nZ") + line.mid(c.to)), std::string());
        EXPECT_EQ(both.difference(), std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnterOverASelection,
    ::testing::Values(EnterCase{"EndsAtTheFirstSoftBreak", 3000, 4000, false},
                      EnterCase{"EndsBeforeTheFirstSoftBreak", 3000, 4000, true},
                      EnterCase{"SpansTheFirstSoftBreak", 3990, 4010, false},
                      EnterCase{"LastCharacterBeforeTheSoftBreak", 3999, 4000, false},
                      EnterCase{"LastCharacterUpToTheSoftBreak", 3999, 4000, true},
                      EnterCase{"StartsAtTheSoftBreak", 4000, 4010, false},
                      EnterCase{"EndsAtTheSecondSoftBreak", 7000, 8000, false},
                      EnterCase{"SpansBothSoftBreaks", 3990, 8010, false},
                      EnterCase{"CaretOnTheSoftBreak", 4000, 4000, false},
                      EnterCase{"CaretBeforeTheSoftBreak", 4000, 4000, true}),
    [](const testing::TestParamInfo<EnterCase> &info) { return info.param.name; });

// --- Keys at a soft break beside a grapheme cluster ------------------------------------------

struct ClusterCase {
    const char *name;
    QString line;
    // Where the caret stands and the key pressed there.
    int caret;
    Qt::Key key;
    // The text after the key.
    QString expected;
};

void PrintTo(const ClusterCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeysBesideAClusterAtACut : public ::testing::TestWithParam<ClusterCase> {};

// Delete removes the whole cluster after the caret, Backspace the last character before it, as
// on the whole line; the record reads back without a stray half.
TEST_P(KeysBesideAClusterAtACut, ActAsOnTheWholeLine)
{
    const ClusterCase &c = GetParam();
    SideBySide both;
    for (const bool beforeBreak : {false, true}) {
        SCOPED_TRACE(beforeBreak ? "caret before a soft break" : "caret after a soft break");
        both.setText(c.line);
        both.select(c.caret, c.caret, beforeBreak);
        both.keys([&c](QWidget &w) { press(w, c.key); });
        EXPECT_EQ(sameText(both.rich.text(), c.expected), std::string());
        EXPECT_EQ(both.difference(), std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeysBesideAClusterAtACut,
    ::testing::Values(
        ClusterCase{"DeleteAZwjSequence", letters(3998) + kWorker + letters(5000), 3998, Qt::Key_Delete,
                    letters(3998) + letters(5000)},
        ClusterCase{"BackspaceAfterAZwjSequence", letters(3998) + kWorker + letters(5000), 4003, Qt::Key_Backspace,
                    letters(3998) + kWorker.left(3) + letters(5000)},
        ClusterCase{"DeleteAFlag", letters(3998) + kFlag + letters(100), 3998, Qt::Key_Delete,
                    letters(3998) + letters(100)},
        ClusterCase{"DeleteAnAccentedLetter", letters(3999) + kEAcute + letters(100), 3999, Qt::Key_Delete,
                    letters(3999) + letters(100)},
        ClusterCase{"BackspaceAfterAnAccentedLetter", letters(3999) + kEAcute + letters(100), 4001,
                    Qt::Key_Backspace, letters(3999) + u'e' + letters(100)}),
    [](const testing::TestParamInfo<ClusterCase> &info) { return info.param.name; });

// An edit beside a soft break that joins the characters on its two sides into one cluster: the
// break moves to the cluster's start, and keys act on it as on the whole line.
struct JoinCase {
    const char *name;
    QString line;
    // Where the joining edit happens (with the caret after the soft break there), and what it
    // pastes; nothing pasted means Delete.
    int at;
    QString pasted;
    // Then the caret and the key pressed there.
    int caret;
    Qt::Key key;
};

void PrintTo(const JoinCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClusterJoinedAcrossACut : public ::testing::TestWithParam<JoinCase> {};

TEST_P(ClusterJoinedAcrossACut, ActsAsOnTheWholeLine)
{
    const JoinCase &c = GetParam();
    for (const bool beforeBreak : {false, true}) {
        SCOPED_TRACE(beforeBreak ? "caret before a soft break" : "caret after a soft break");
        SideBySide both;
        both.setText(c.line);
        ASSERT_FALSE(softBreakOffsets(both.rich).empty());
        both.select(c.at, c.at, false);
        QSignalSpy changes(&both.rich, &RichText::charactersChanged);
        if (c.pasted.isEmpty())
            both.keys([](QWidget &w) { press(w, Qt::Key_Delete); });
        else
            both.paste(c.pasted);
        EXPECT_EQ(both.difference(), std::string());
        EXPECT_EQ(changes.count(), 1) << "moving a soft break changes no characters";
        both.select(c.caret, c.caret, beforeBreak);
        both.keys([&c](QWidget &w) { press(w, c.key); });
        EXPECT_EQ(both.difference(), std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClusterJoinedAcrossACut,
    ::testing::Values(
        JoinCase{"MarkTypedAfterASoftBreakThenDelete", letters(8000), 4000, QString(QChar(0x0301)), 3999,
                 Qt::Key_Delete},
        JoinCase{"MarkTypedAfterASoftBreakThenBackspace", letters(8000), 4000, QString(QChar(0x0301)), 4001,
                 Qt::Key_Backspace},
        JoinCase{"JoinerBetweenTwoEmojiThenDelete", letters(3998) + kWorker.left(2) + kWorker.mid(3) + letters(5000),
                 4000, kWorker.mid(2, 1), 3998, Qt::Key_Delete},
        JoinCase{"LetterBetweenRegionalIndicatorsDeletedThenDelete",
                 letters(3998) + kFlag.left(2) + u'x' + kFlag.mid(2) + letters(5000), 4000, QString(), 3998,
                 Qt::Key_Delete}),
    [](const testing::TestParamInfo<JoinCase> &info) { return info.param.name; });

// --- Caret keys across a soft break ---------------------------------------------------------

// Lines cut just before a ZWJ sequence (at 3,998) and just before the letter ahead of a flag (at
// 3,997).
const QString kWorkerLine = letters(3998) + kWorker + letters(5000);
const QString kFlagLine = letters(3998) + kFlag + letters(100);
// A line whose cut at 4,000 falls inside a run of separators, and one whose cut falls inside a
// run of blanks: the stages of a word move that reach a cut.
const QString kSeparatorsAtTheCut = letters(3995) + QString(10, u'!') + QStringLiteral("   ") + letters(5000);
const QString kBlanksAtTheCut = letters(3996) + QString(10, u' ') + letters(5000);

struct CaretCase {
    const char *name;
    QString line;
    // Where the caret stands, and the key pressed there (with its modifiers) so many times.
    int caret;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int presses;
    // The selection after the presses, in offsets (the plain control must agree).
    int selStart;
    int selLength;
};

void PrintTo(const CaretCase &c, std::ostream *out)
{
    *out << c.name;
}

class CaretKeysAcrossACut : public ::testing::TestWithParam<CaretCase> {};

// Left and Right, with Shift and Ctrl, take as many presses across a soft break as on the whole
// line and end where they end there; a letter typed then stands where the plain control has it.
TEST_P(CaretKeysAcrossACut, MoveAsOnTheWholeLine)
{
    const CaretCase &c = GetParam();
    for (const bool beforeBreak : {false, true}) {
        SCOPED_TRACE(beforeBreak ? "caret before a soft break" : "caret after a soft break");
        SideBySide both;
        both.setText(c.line);
        ASSERT_FALSE(softBreakOffsets(both.rich).empty());
        both.select(c.caret, c.caret, beforeBreak);
        for (int i = 0; i < c.presses; ++i)
            both.keys([&c](QWidget &w) { QTest::keyClick(&w, c.key, c.modifiers); });
        EXPECT_EQ(both.difference(), std::string());
        EXPECT_EQ(both.rich.selStart(), c.selStart);
        EXPECT_EQ(both.rich.selLength(), c.selLength);
        both.keys([](QWidget &w) { QTest::keyClicks(&w, QStringLiteral("Z")); });
        EXPECT_EQ(both.difference(), std::string());
    }
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, CaretKeysAcrossACut,
    ::testing::Values(
        CaretCase{"RightAcrossTheCut", letters(9008), 3995, Qt::Key_Right, kNone, 10, 4005, 0},
        CaretCase{"RightFromTheCut", letters(9008), 4000, Qt::Key_Right, kNone, 1, 4001, 0},
        CaretCase{"LeftAcrossTheCut", letters(9008), 4005, Qt::Key_Left, kNone, 10, 3995, 0},
        CaretCase{"LeftFromTheCut", letters(9008), 4000, Qt::Key_Left, kNone, 1, 3999, 0},
        // The issue's own steps: Shift+Right twenty times from 3,990.
        CaretCase{"ShiftRightTwentyTimesAcrossTheCut", letters(9008), 3990, Qt::Key_Right, kShift, 20, 3990, 20},
        CaretCase{"ShiftLeftTwentyTimesAcrossTheCut", letters(9008), 4010, Qt::Key_Left, kShift, 20, 3990, 20},
        CaretCase{"ShiftRightAcrossBothCuts", letters(9008), 3999, Qt::Key_Right, kShift, 4002, 3999, 4002},
        CaretCase{"RightOverAZwjSequenceAtTheCut", kWorkerLine, 3997, Qt::Key_Right, kNone, 2, 4003, 0},
        CaretCase{"LeftOverAZwjSequenceAtTheCut", kWorkerLine, 4004, Qt::Key_Left, kNone, 2, 3998, 0},
        CaretCase{"ShiftRightOverAFlagAtTheCut", kFlagLine, 3996, Qt::Key_Right, kShift, 3, 3996, 6},
        CaretCase{"ShiftLeftOverAFlagAtTheCut", kFlagLine, 4003, Qt::Key_Left, kShift, 3, 3997, 6},
        // Word moves: through a run of letters cut twice, through separators and blanks cut once.
        CaretCase{"WordRightThroughCutLetters", letters(9008), 3990, Qt::Key_Right, kCtrl, 1, 9008, 0},
        CaretCase{"WordLeftThroughCutLetters", letters(9008), 8500, Qt::Key_Left, kCtrl, 1, 0, 0},
        CaretCase{"WordRightFromTheCut", letters(9008), 4000, Qt::Key_Right, kCtrl, 1, 9008, 0},
        CaretCase{"WordRightOverCutSeparators", kSeparatorsAtTheCut, 3990, Qt::Key_Right, kCtrl, 2, 4008, 0},
        CaretCase{"WordLeftOverCutSeparators", kSeparatorsAtTheCut, 4012, Qt::Key_Left, kCtrl, 2, 3995, 0},
        CaretCase{"WordRightOverCutBlanks", kBlanksAtTheCut, 3990, Qt::Key_Right, kCtrl, 1, 4006, 0},
        CaretCase{"WordLeftOverCutBlanks", kBlanksAtTheCut, 4006, Qt::Key_Left, kCtrl, 1, 0, 0},
        CaretCase{"WordLeftFromTheCut", kBlanksAtTheCut, 4000, Qt::Key_Left, kCtrl, 1, 0, 0},
        CaretCase{"SelectWordsRightAcrossTheCut", kSeparatorsAtTheCut, 3990, Qt::Key_Right, kCtrlShift, 2, 3990, 18},
        CaretCase{"SelectWordsLeftAcrossTheCut", kBlanksAtTheCut, 4010, Qt::Key_Left, kCtrlShift, 2, 0, 4010}),
    [](const testing::TestParamInfo<CaretCase> &info) { return info.param.name; });

// Shift+Left from the start of a line cut off by a soft break, then Shift+End, selects the soft
// break alone: no text. The next key acts at the caret, as on the whole line with nothing
// selected.
TEST(CaretKeysAcrossACut, SelectingASoftBreakAloneSelectsNothing)
{
    for (const auto &[name, key] : {std::pair{"Backspace", Qt::Key_Backspace}, std::pair{"Delete", Qt::Key_Delete},
                                    std::pair{"a letter", Qt::Key_Z}, std::pair{"Return", Qt::Key_Return}}) {
        SCOPED_TRACE(name);
        SideBySide both;
        both.setText(letters(9008));
        both.select(4000, 4000, false);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&both.rich, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&both.rich, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(both.rich.selLength(), 0);
        both.mirrorSelection();
        both.keys([key](QWidget &w) { press(w, key); });
        EXPECT_EQ(both.difference(), std::string());
        EXPECT_EQ(both.rich.textLength(), key == Qt::Key_Return ? 9010 : (key == Qt::Key_Z ? 9009 : 9007));
    }
}

// A letter typed at a soft break joins the text before the caret and takes its format, as on the
// whole line, whichever side of the break the caret stands on: here the underlined run before the
// cut goes on, and the text after it stays plain.
TEST(CaretKeysAcrossACut, TypingAtTheCutContinuesTheTextBefore)
{
    for (const auto &[beforeBreak, inputMethod] : {std::pair{false, false}, std::pair{true, false},
                                                   std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(beforeBreak ? "caret before a soft break" : "caret after a soft break");
        SCOPED_TRACE(inputMethod ? "committed by an input method" : "typed");
        SideBySide both;
        both.setText(letters(9008));
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        both.select(3990, 4000, false);
        both.rich.setSelUnderline(true);
        both.plain.mergeCurrentCharFormat(underlined);
        both.select(4000, 4000, beforeBreak);
        both.keys([inputMethod](QWidget &w) {
            if (inputMethod) {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("Z"));
                QApplication::sendEvent(&w, &commit);
            } else {
                QTest::keyClicks(&w, QStringLiteral("Z"));
            }
        });
        ASSERT_EQ(both.difference(), std::string());
        // A cursor after a character that starts no paragraph has that character's format.
        const auto richUnderlined = [&both](int offset) {
            QTextCursor cursor(both.rich.document());
            cursor.setPosition(both.rich.positionFromOffset(offset) + 1);
            return cursor.charFormat().fontUnderline();
        };
        const auto plainUnderlined = [&both](int offset) {
            QTextCursor cursor(both.plain.document());
            cursor.setPosition(offset + 1);
            return cursor.charFormat().fontUnderline();
        };
        for (const int offset : {3999, 4000, 4001})
            EXPECT_EQ(richUnderlined(offset), plainUnderlined(offset)) << offset;
        EXPECT_TRUE(richUnderlined(4000)) << "the typed letter";
        EXPECT_FALSE(richUnderlined(4001));
    }
}

// Deleting all the text between two soft breaks leaves an empty paragraph between them: keys
// pass both as one place of the line, whichever side of either the caret stands on.
TEST(CaretKeysAcrossACut, PassAnEmptiedParagraphBetweenTwoSoftBreaks)
{
    struct Keys {
        const char *name;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    };
    const Keys table[] = {
        {"Right", 3998, Qt::Key_Right, Qt::NoModifier, 4},
        {"Left", 4002, Qt::Key_Left, Qt::NoModifier, 4},
        {"Shift+Right", 3998, Qt::Key_Right, Qt::ShiftModifier, 4},
        {"Ctrl+Right", 3990, Qt::Key_Right, Qt::ControlModifier, 1},
        {"Ctrl+Left", 5000, Qt::Key_Left, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Left", 4000, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Backspace", 4000, Qt::Key_Backspace, Qt::NoModifier, 1},
        {"Delete", 4000, Qt::Key_Delete, Qt::NoModifier, 1},
        {"a letter", 4000, Qt::Key_Z, Qt::NoModifier, 1},
    };
    for (const Keys &keys : table) {
        // At 4,000 the caret stands before both soft breaks, between them or after both.
        for (const int side : keys.caret == 4000 ? std::vector<int>{0, 1, 2} : std::vector<int>{0}) {
            SCOPED_TRACE(std::string(keys.name) + ", caret " + std::to_string(side) + " soft breaks on");
            SideBySide both;
            both.setText(letters(9008));
            // From after the first soft break to before the second.
            QTextCursor between(both.rich.document());
            between.setPosition(both.rich.positionFromOffset(4000));
            between.setPosition(both.rich.positionFromOffset(8000) - 1, QTextCursor::KeepAnchor);
            both.rich.setTextCursor(between);
            both.mirrorSelection();
            both.keys([](QWidget &w) { press(w, Qt::Key_Delete); });
            ASSERT_EQ(both.difference(), std::string());
            ASSERT_EQ(softBreakOffsets(both.rich), (std::vector<int>{4000, 4000}));
            QTextCursor caret(both.rich.document());
            const int position = both.rich.positionFromOffset(keys.caret);
            caret.setPosition(keys.caret == 4000 ? position - 2 + side : position);
            both.rich.setTextCursor(caret);
            both.mirrorSelection();
            for (int i = 0; i < keys.presses; ++i)
                both.keys([&keys](QWidget &w) { QTest::keyClick(&w, keys.key, keys.modifiers); });
            EXPECT_EQ(both.difference(), std::string());
        }
    }
}

// --- Random edits ----------------------------------------------------------------------------

// A whole number from the environment, or the fallback.
int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Random edits (typing, Backspace, Delete, Return, the editor's Enter, pastes with CR LF, long
// lines and grapheme clusters) and caret keys (Left and Right with Shift and Ctrl; Home, End, Up
// and Down, whose place the plain control takes), with selections placed at, beside and across
// soft breaks or left where the keys put them, on long lines: after every edit and every move the
// control holds what a plain control holding the lines whole holds. KORVANLET_SOFTBREAK_EDITS and KORVANLET_SOFTBREAK_SEED set a longer run by hand.
TEST(SoftBreakDifferential, EveryEditMatchesAPlainControl)
{
    const int edits = fromEnvironment("KORVANLET_SOFTBREAK_EDITS", 2000);
    const auto seed = static_cast<std::mt19937::result_type>(fromEnvironment("KORVANLET_SOFTBREAK_SEED", 49));
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };

    const QString start = letters(9008) + QStringLiteral("\r\n") + letters(3998, 3) + kWorker + letters(4100, 5)
                          + QStringLiteral("\r\nshort\r\n") + letters(3998, 7) + kFlag + letters(1999, 11) + u' '
                          + letters(2500, 13) + kEAcute + letters(50) + QStringLiteral("\r\n") + letters(3999, 17) + kEmoji
                          + letters(200) + QStringLiteral("\r\n") + kSeparatorsAtTheCut + QStringLiteral("\r\n") + kBlanksAtTheCut;
    const QStringList pastes{QStringLiteral("one, two;  three... four"),
                             QStringLiteral(" \t!? "),
                             QStringLiteral("\r\n"),
                             QStringLiteral("x\r\ny"),
                             QStringLiteral("\r\n\r\n"),
                             kWorker,
                             kFlag,
                             kEAcute,
                             kEmoji,
                             QString(QChar(0x0301)),
                             QString(QChar(0x200D)),
                             kFlag.left(2),
                             kWorker.left(2),
                             QStringLiteral("one\r\n") + letters(4100, 17) + QStringLiteral("\r\ntwo"),
                             letters(3990, 19) + kWorker + letters(30, 23),
                             QString()};

    SideBySide both;
    both.setText(start);
    ASSERT_EQ(both.difference(), std::string());
    QStringList log;
    for (int edit = 0; edit < edits; ++edit) {
        // A caret at a grapheme boundary (where keys and clicks put it), near a soft break more
        // often than not.
        const QString text = plainText(both.plain);
        const int length = int(text.size());
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        const auto boundary = [&graphemes, length](int offset) {
            graphemes.setPosition(std::clamp(offset, 0, length));
            return graphemes.isAtBoundary() ? int(graphemes.position()) : int(graphemes.toPreviousBoundary());
        };
        const std::vector<int> breaks = softBreakOffsets(both.rich);
        const auto somewhere = [&]() {
            if (!breaks.empty() && below(3) > 0)
                return boundary(breaks[size_t(below(int(breaks.size())))] + below(7) - 3);
            return boundary(below(length + 1));
        };
        QString step = QStringLiteral("%1: ").arg(edit);
        // Often the edit starts where the keys of the edit before left the caret and the
        // selection, on whichever side of a soft break they put them.
        if (edit == 0 || below(3) > 0) {
            const int anchor = somewhere();
            const int caret = below(3) == 0 ? anchor : (below(2) == 0 ? somewhere() : boundary(anchor + below(40) - 20));
            const bool beforeBreak = below(2) == 0;
            both.select(anchor, caret, beforeBreak);
            step += QStringLiteral("%1..%2%3 ").arg(anchor).arg(caret).arg(beforeBreak ? QStringLiteral(" before") : QString());
        } else {
            step += QStringLiteral("kept ");
        }
        switch (below(10)) {
        case 0: {
            const QString typed = letters(1 + below(3), below(26)) + (below(4) == 0 ? QStringLiteral(" ") : QString());
            both.keys([&typed](QWidget &w) { QTest::keyClicks(&w, typed); });
            step += QStringLiteral("typed ") + typed;
            break;
        }
        case 1:
            both.keys([](QWidget &w) { press(w, Qt::Key_Backspace); });
            step += QStringLiteral("Backspace");
            break;
        case 2:
            both.keys([](QWidget &w) { press(w, Qt::Key_Delete); });
            step += QStringLiteral("Delete");
            break;
        case 3:
            both.keys([](QWidget &w) { press(w, Qt::Key_Return); });
            step += QStringLiteral("Return");
            break;
        case 4:
            both.paste(QStringLiteral("\r\n"));
            step += QStringLiteral("the editor's Enter");
            break;
        case 5:
        case 6: {
            // Left or Right, with Shift, Ctrl or both, a few times.
            const Qt::Key key = below(2) == 0 ? Qt::Key_Left : Qt::Key_Right;
            const Qt::KeyboardModifiers modifiers = (below(2) == 0 ? Qt::ShiftModifier : Qt::NoModifier)
                                                    | (below(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
            const int presses = 1 + below(4);
            for (int i = 0; i < presses; ++i)
                both.keys([key, modifiers](QWidget &w) { QTest::keyClick(&w, key, modifiers); });
            step += QStringLiteral("%1%2%3 x%4")
                        .arg(modifiers & Qt::ControlModifier ? QStringLiteral("Ctrl+") : QString(),
                             modifiers & Qt::ShiftModifier ? QStringLiteral("Shift+") : QString(),
                             key == Qt::Key_Left ? QStringLiteral("Left") : QStringLiteral("Right"))
                        .arg(presses);
            break;
        }
        case 7: {
            // Home, End, Up and Down move by the lines shown, which a soft break ends: the plain
            // control takes the caret and the selection they leave, for the edits that follow.
            const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down};
            const Qt::Key key = keys[below(4)];
            const Qt::KeyboardModifiers modifiers = below(2) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::keyClick(&both.rich, key, modifiers);
            both.mirrorSelection();
            step += QStringLiteral("%1key %2 to %3+%4")
                        .arg(modifiers ? QStringLiteral("Shift+") : QString())
                        .arg(int(key))
                        .arg(both.rich.selStart())
                        .arg(both.rich.selLength());
            break;
        }
        default: {
            const qsizetype which = below(int(pastes.size()));
            both.paste(pastes[which]);
            step += QStringLiteral("paste %1").arg(which);
            break;
        }
        }
        log << step;
        if (log.size() > 12)
            log.removeFirst();
        const std::string difference = both.difference();
        ASSERT_EQ(difference, std::string()) << "seed " << seed << ", last edits:\n"
                                             << log.join(u'\n').toStdString();
        // The text stays long enough to keep cutting lines.
        if (length < 6000)
            both.setText(start);
    }
}

} // namespace
