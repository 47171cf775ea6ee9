// Soft breaks under editing: where overlong lines are cut, and the editing keys acting on a line cut
// by soft breaks as on the whole line, checked against a plain QTextEdit holding the lines whole.
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"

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

// --- Random edits ----------------------------------------------------------------------------

// A whole number from the environment, or the fallback.
int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Random edits (typing, Backspace, Delete, Return, the editor's Enter, pastes with CR LF, long
// lines and grapheme clusters), with selections placed at, beside and across soft breaks, on
// long lines: after every edit the control holds what a plain control holding the lines whole
// holds. KORVANLET_SOFTBREAK_EDITS and KORVANLET_SOFTBREAK_SEED set a longer run by hand.
TEST(SoftBreakDifferential, EveryEditMatchesAPlainControl)
{
    const int edits = fromEnvironment("KORVANLET_SOFTBREAK_EDITS", 2000);
    const auto seed = static_cast<std::mt19937::result_type>(fromEnvironment("KORVANLET_SOFTBREAK_SEED", 49));
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };

    const QString start = letters(9008) + QStringLiteral("\r\n") + letters(3998, 3) + kWorker + letters(4100, 5)
                          + QStringLiteral("\r\nshort\r\n") + letters(3998, 7) + kFlag + letters(1999, 11) + u' '
                          + letters(2500, 13) + kEAcute + letters(50) + QStringLiteral("\r\n") + letters(3999, 17) + kEmoji
                          + letters(200);
    const QStringList pastes{QStringLiteral("\r\n"),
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
        const int anchor = somewhere();
        const int caret = below(3) == 0 ? anchor : (below(2) == 0 ? somewhere() : boundary(anchor + below(40) - 20));
        const bool beforeBreak = below(2) == 0;
        both.select(anchor, caret, beforeBreak);

        QString step = QStringLiteral("%1: %2..%3%4 ").arg(edit).arg(anchor).arg(caret).arg(beforeBreak ? QStringLiteral(" before") : QString());
        switch (below(7)) {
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
