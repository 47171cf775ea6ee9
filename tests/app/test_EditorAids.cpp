/*
 * Table-driven tests of the editor helpers that read the line at a caret: parameter names and
 * values, a tag list, the drop-down candidates and parameter icon derived from them, tag
 * insertion, and the links laid over calculator history. Each case writes its text with a bar
 * marking the caret, and At strips the bar to give the text and the caret offset. Line breaks in
 * the texts are CR LF. Insertions are applied to the text so the edited result can be compared
 * whole.
 */
#include "app/EditorAids.h"

#include "app/LinkTable.h"
#include "app/mdlMain_calc.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace EditorAids;

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Caret marked by "|" in the text.
struct CaretText {
    QString text;
    int caret;
};
// Finds the first bar, removes it and returns its former index as the caret, so "Lo|gin" gives
// "Login" with caret 2. Every marked text here holds exactly one bar.
CaretText At(const char *marked)
{
    QString t = S(marked);
    const auto caret = static_cast<int>(t.indexOf(u'|'));
    t.remove(caret, 1);
    return {t, caret};
}

TEST(EditorAidsTest, CheckParamTable)
{
    struct Case {
        const char *text;
        bool allowEmpty;
        bool result;
        const char *name;
    };
    // CheckParam succeeds only when the caret ends its line, at the text's end or before a line
    // break, and the line up to the caret is one word without blanks. An empty line passes only
    // with allowEmpty. The name is checked only on success.
    const Case cases[] = {
        {"Log|", false, true, "Log"},
        {"URL: x\r\nPass|", false, true, "Pass"},
        {"|", false, false, ""},
        {"|", true, true, ""},
        {"a\r\n|", true, true, ""},
        {"two words|", false, false, ""},
        {"Login:|", false, false, "Login:"},
        {"Lo|gin", false, false, ""},
        {"Lo|\r\nnext", false, true, "Lo"},
    };
    for (const Case &c : cases) {
        const CaretText ct = At(c.text);
        QString name;
        EXPECT_EQ(CheckParam(ct.text, ct.caret, c.allowEmpty, name), c.result) << c.text;
        if (c.result) {
            EXPECT_EQ(name, S(c.name)) << c.text;
        }
    }
}

TEST(EditorAidsTest, CheckParamValTable)
{
    struct Case {
        const char *text;
        bool allowEmpty;
        bool result;
        const char *name;
        const char *value;
    };
    // The name ends at the first colon, so "URL: a:b" keeps "a:b" in the value, and the value
    // keeps its leading blank. Blanks after the caret still count as the line's end, while letters
    // after it make the check fail.
    const Case cases[] = {
        {"Login: ja|", false, true, "Login", " ja"},
        {"Login:|", false, false, "Login", ""},
        {"Login:|", true, true, "Login", ""},
        {"x\r\nTags: a, b|  ", false, true, "Tags", " a, b"},
        {"Login: ja|ne", false, false, "", ""},
        {"no colon|", true, false, "", ""},
        {"URL: a:b|", false, true, "URL", " a:b"},
    };
    for (const Case &c : cases) {
        const CaretText ct = At(c.text);
        QString value;
        QString name;
        EXPECT_EQ(CheckParamVal(ct.text, ct.caret, c.allowEmpty, value, name), c.result) << c.text;
        if (c.result) {
            EXPECT_EQ(name, S(c.name)) << c.text;
            EXPECT_EQ(value, S(c.value)) << c.text;
        }
    }
}

TEST(EditorAidsTest, CheckTagTable)
{
    struct Case {
        const char *text;
        bool result;
        const char *value;
    };
    // Unlike CheckParam, the caret may stand anywhere in the tag line, the name matches
    // case-blind, and the value is the whole rest of the line. An empty value or a failed check
    // leaves the "?" preset untouched.
    const Case cases[] = {
        {"note\r\ntags: a, b|", true, " a, b"},
        {"Tags: a|, b\r\nnext", true, " a, b"},
        {"Tags: a\r\nne|xt", false, "?"},
        {"Tags:|", true, "?"},
        {"Tags:x|", true, "x"},
        {"Login: x|", false, "?"},
    };
    for (const Case &c : cases) {
        const CaretText ct = At(c.text);
        QString value = QStringLiteral("?");
        EXPECT_EQ(CheckTag(ct.text, ct.caret, QStringLiteral("Tags"), value), c.result) << c.text;
        EXPECT_EQ(value, S(c.value)) << c.text;
    }
}

TEST(EditorAidsTest, DropDownCandidatesAndFilters)
{
    const QStringList names{QStringLiteral("URL"), QStringLiteral("login"), QStringLiteral("Event")};
    ParamValueList values;
    // Login is stored in three spellings with two case-blind distinct values, so the drop-down
    // shows "jane" once, in its first spelling, beside "Bob".
    for (const auto &[name, value] : {std::pair{u"Login", u"jane"}, std::pair{u"login", u"Bob"},
                                      std::pair{u"LOGIN", u"JANE"}, std::pair{u"Tags", u"abc"},
                                      std::pair{u"Tags", u"work"}, std::pair{u"URL", u"x.example"}})
        values.append(name, value);
    const QStringList sortedNames{QStringLiteral("Event"), QStringLiteral("login"), QStringLiteral("URL")};

    // An empty line offers the names only when forced.
    EXPECT_EQ(DropDownCandidates(QString(), 0, true, names, values), (DropDownRequest{sortedNames, QString(), 2}));
    EXPECT_FALSE(DropDownCandidates(QString(), 0, false, names, values));
    CaretText ct = At("x\r\nLo|");
    // The last field is 2 for a list of names and 1 for a list of values. The middle field is the
    // word typed before the caret.
    EXPECT_EQ(DropDownCandidates(ct.text, ct.caret, false, names, values),
              (DropDownRequest{sortedNames, QStringLiteral("Lo"), 2}));

    // Values of the name, case-blind and each once, sorted.
    ct = At("Login: |");
    EXPECT_EQ(DropDownCandidates(ct.text, ct.caret, false, names, values),
              (DropDownRequest{{QStringLiteral("Bob"), QStringLiteral("jane")}, QString(), 1}));
    ct = At("Tags: work, ab|");
    // In a tags value the prefix is only the text after the last comma and blank, so it is "ab"
    // rather than the whole value.
    EXPECT_EQ(DropDownCandidates(ct.text, ct.caret, false, names, values),
              (DropDownRequest{{QStringLiteral("abc"), QStringLiteral("work")}, QStringLiteral("ab"), 1}));

    // Nothing known, a blank before the caret, the caret inside a line: the list closes.
    ct = At("Phone: |");
    EXPECT_FALSE(DropDownCandidates(ct.text, ct.caret, true, names, values));
    ct = At("some words|");
    EXPECT_FALSE(DropDownCandidates(ct.text, ct.caret, true, names, values));
    ct = At("Lo|gin");
    EXPECT_FALSE(DropDownCandidates(ct.text, ct.caret, true, names, values));
}

TEST(EditorAidsTest, ParamIconOnEmptyLineOrBlankValueOfKnownName)
{
    const auto known = [](const QString &name) { return name.compare(QStringLiteral("login"), Qt::CaseInsensitive) == 0; };
    struct Case {
        const char *text;
        bool haveNames;
        bool shown;
    };
    const Case cases[] = {
        {"a\r\n|", true, true},   {"|", false, false},        {"Log|", true, false},
        {"Login: |", true, true}, {"Login: x|", true, false}, {"Phone: |", true, false},
    };
    for (const Case &c : cases) {
        const CaretText ct = At(c.text);
        // The icon shows on an empty line when names exist, or after a known name whose value is
        // still blank. A half-typed name, a filled value or an unknown name gets none.
        EXPECT_EQ(ParamIconWanted(ct.text, ct.caret, c.haveNames, known), c.shown) << c.text;
    }
}

TEST(EditorAidsTest, TagInsertionTable)
{
    struct Case {
        const char *text;
        const char *tag;
        bool inserted;
        const char *result;
    };
    // A tag already in the list, compared case-blind, yields no insertion. Otherwise the tag is
    // appended to the tags line: after a comma and blank, after a bare trailing comma, or directly
    // after "TAGS: ". With no tags line, a new one goes at the end, preceded by a line break
    // unless the text is blank.
    const Case cases[] = {
        {"Note\r\nTags: home, work", "work", false, ""},
        {"Note\r\nTags: home, WORK", "work", false, ""},
        {"Note\r\nTags: home\r\nmore", "work", true, "Note\r\nTags: home, work\r\nmore"},
        {"Note\r\nTags: home,", "work", true, "Note\r\nTags: home,work"},
        {"Note\r\n", "work", true, "Note\r\n\r\nTags: work"},
        {"  \r\n", "work", true, "  \r\nTags: work"},
        {"Note\r\nTAGS: ", "work", true, "Note\r\nTAGS: work"},
        // Tags compare as plain text: wildcard characters are no patterns.
        {"Tags: C#", "C#", false, ""},
        {"Tags: C1", "C#", true, "Tags: C1, C#"},
        {"Tags: anything", "*", true, "Tags: anything, *"},
    };
    for (const Case &c : cases) {
        QString text = S(c.text);
        const auto insertion = InsertTag(text, S(c.tag));
        ASSERT_EQ(insertion.has_value(), c.inserted) << c.text;
        if (insertion) {
            // The insertion is a point and a text; it is applied here to rebuild the expected
            // result.
            text.insert(insertion->point, insertion->text);
            EXPECT_EQ(text, S(c.result)) << c.text;
        }
    }
}

TEST(EditorAidsTest, FormatCalcSpansCoverExactlyExpressionAndValue)
{
    QString history;
    mdlMain::AddCalcEntry(history, QStringLiteral("1000+1"), QStringLiteral("1 001"));
    mdlMain::AddCalcEntry(history, QStringLiteral("2+2"), QStringLiteral("4"));
    // The newest entry comes first, so the view lists "2+2" before "1000+1", which fixes the link
    // order checked below.
    const mdlMain::CalcViewModel view = mdlMain::BuildCalcView(history, QString(), QString());
    ASSERT_EQ(view.entries.size(), 2);
    LinkTable links;
    for (const mdlMain::CalcEntryAt &entry : view.entries)
        FormatCalc(links, entry.entry, entry.position);
    ASSERT_EQ(links.LinkCount(), 4);
    const auto spanText = [&](int i) {
        const Link &link = links.at(i);
        // A link's start sits one before its first character and its end on its last, so mid(start
        // + 1, end - start) gives exactly the span.
        return view.displayText.mid(link.start + 1, link.end - link.start);
    };
    const QStringList texts{spanText(0), spanText(1), spanText(2), spanText(3)};
    EXPECT_EQ(texts, QStringList({QStringLiteral("2+2"), QStringLiteral("4"), QStringLiteral("1000+1"),
                                  QStringLiteral("1 001")}));
    EXPECT_EQ(links.at(1).target, QStringLiteral("4"));
    // The value link's target drops the digit-group blank, so "1 001" links to "1001".
    EXPECT_EQ(links.at(3).target, QStringLiteral("1001"));
    EXPECT_EQ(links.at(3).kindName, QStringLiteral("value"));
    EXPECT_EQ(links.at(2).kind, LinkKind::Calc);

    LinkTable none;
    // Text without a calculator marker adds no link.
    FormatCalc(none, QStringLiteral("no marker"), 0);
    EXPECT_EQ(none.LinkCount(), 0);
}

} // namespace
