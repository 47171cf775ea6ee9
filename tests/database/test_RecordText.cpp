#include "database/RecordList.h"
#include "database/RecordText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class RecordTextTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST_F(RecordTextTest, ParamLineRule)
{
    const struct {
        const char16_t *line;
        bool result;
        const char16_t *name;
        const char16_t *value;
    } cases[] = {
        {u"Login: jane", true, u"Login", u"jane"},
        {u"Credit card: 1234", true, u"Credit card", u"1234"},
        {u"My old card: 1234", false, u"My old card", u""}, // three words
        {u"a  b: x", false, u"a  b", u""},                  // two blanks make three pieces
        {u"12: 30", false, u"12", u""},                     // numeric name
        {u"-1.5e3: x", false, u"-1.5e3", u""},
        {u"&H1F: x", false, u"&H1F", u""},
        {u"Tel 2: 555", true, u"Tel 2", u"555"},
        {u"A: b", false, u"", u""},                         // colon at position 2
        {u" A: b", true, u"A", u"b"},                       // blanks count before the colon
        {u"Login:", false, u"Login", u""},                  // final colon
        {u"Login: ", false, u"Login", u""},
        {u"ab:", false, u"ab", u""},
        {u":", false, u"", u""},
        {u"", false, u"", u""},
        {u"Note: see: here", true, u"Note", u"see: here"},
        {u" Bank: 12, 13 ", true, u"Bank", u"12, 13"},
        {u"Name : x", true, u"Name", u"x"},
        {u"ab:c", false, u"", u""},
        {u"Password*: secret", true, u"Password*", u"secret"},
        {u"Code:\tx", false, u"", u""},                     // only ": " with a blank counts
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        QString name = QStringLiteral("stale");
        QString value = QStringLiteral("stale");
        EXPECT_EQ(RecordText::ParseParamLine(line, name, value), c.result) << line.toStdString();
        EXPECT_EQ(name, QString::fromUtf16(c.name)) << line.toStdString();
        EXPECT_EQ(value, QString::fromUtf16(c.value)) << line.toStdString();
    }
}

TEST_F(RecordTextTest, NumericNamesFollowTheUsersNumberFormat)
{
    QString name;
    QString value;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(RecordText::ParseParamLine(u"1,5: x", name, value));
    EXPECT_EQ(name, QStringLiteral("1,5"));
    EXPECT_TRUE(RecordText::ParseParamLine(u"Konto 1,5a: x", name, value));
}

TEST_F(RecordTextTest, HiddenValues)
{
    const struct {
        const char16_t *name;
        bool hidden;
    } cases[] = {{u"Password", true}, {u"PASSWORD", true}, {u"My password", true},
                 {u"Passwort", false}, {u"PIN*", true},   {u"*", true},
                 {u"Login", false},    {u"pass word", false}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordText::IsHiddenParam(QString::fromUtf16(c.name)), c.hidden)
            << QString::fromUtf16(c.name).toStdString();
}

TEST_F(RecordTextTest, NormalizeParamLinesTrimsEveryLine)
{
    EXPECT_EQ(RecordText::NormalizeParamLines(u"  Site:\r\nx  "), QStringLiteral("Site: \r\nx"));
    EXPECT_EQ(RecordText::NormalizeParamLines(u" a b \r\n\r\n\tTab:  \r\nLogin: jane "),
              QStringLiteral("a b\r\n\r\n\tTab: \r\nLogin: jane"));
    EXPECT_EQ(RecordText::NormalizeParamLines(u""), QString());
    // A lone CR or LF is no line break.
    EXPECT_EQ(RecordText::NormalizeParamLines(u"a: \nb "), QStringLiteral("a: \nb"));
}

TEST_F(RecordTextTest, GetLineAroundGivesTheParagraphAtThePosition)
{
    RecordList list;
    // Normalised body: "First\r\nline\r\n\r\nLogin: \r\n\r\nlast one" (the stored lines carry
    // blanks that normalising takes away).
    list.Records = {QStringLiteral("First \r\nline\r\n\r\n  Login:\r\n\r\nlast one\t\x01\x02\x03\x04"),
                    QStringLiteral("\tabcd"), QString()};
    const RecordIndex r(0);
    const struct {
        int pos;
        const char16_t *paragraph;
    } cases[] = {
        {1, u"First\r\nline"},  {11, u"First\r\nline"}, // 'e' of "line"
        {16, u"Login: "},       {22, u"Login: "},       // "L" and the added blank
        {27, u"last one"},      {34, u"last one"},      // first and last character
        {35, u"last one"},      {0, u"First\r\nline"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordText::GetLineAround(list, r, c.pos), QString::fromUtf16(c.paragraph))
            << c.pos;
    EXPECT_TRUE(RecordText::GetLineAround(list, RecordIndex(1), 1).isEmpty());
    EXPECT_TRUE(RecordText::GetLineAround(list, RecordIndex(2), 1).isEmpty());
    EXPECT_TRUE(RecordText::GetLineAround(list, RecordIndex(9), 1).isEmpty());
}

TEST_F(RecordTextTest, GetRecordTagsSkipsTagsLines)
{
    const QList<ParamPair> pairs =
        RecordText::GetRecordTags(u"Title\r\nTags: a\r\nUser: b\r\nTAGS: c\r\nx: y\r\nPin*: 1, 2");
    EXPECT_EQ(pairs, (QList<ParamPair>{{QStringLiteral("User"), QStringLiteral("b")},
                                       {QStringLiteral("Pin*"), QStringLiteral("1, 2")}}));
    EXPECT_TRUE(RecordText::GetRecordTags(u"no parameters here").isEmpty());
}

} // namespace

// A range of the text touches a hidden value when it covers any of its characters: the whole
// value, a piece inside it, or one end of it together with text beside it.
TEST(RecordText, RangeTouchesHiddenValue)
{
    // "Password*: " takes 11 characters: the value "Kx9-Qm2!zT" is 11..20 of the first line; the
    // second line starts at 23 ("User: bob"), the third at 34, its value "xy" at 47..48.
    const QString text = QStringLiteral("Password*: Kx9-Qm2!zT\r\nUser: bob\r\nPIN number: xy");
    const struct {
        qsizetype start;
        qsizetype length;
        bool touches;
    } rows[] = {
        {11, 10, true},  // the whole value
        {15, 3, true},   // "Qm2", a piece inside it
        {0, 12, true},   // the name and the value's first character
        {20, 5, true},   // the value's last character and the line break after it
        {0, 11, false},  // the name and the blank only
        {21, 13, false}, // the line break and the plain line
        {24, 4, false},  // inside the plain line
        {0, 100, true},  // past the end, clamped
        {47, 1, false},  // "PIN number" has no "*" and no "password": not hidden
        {15, 0, false},  // nothing selected
        {-5, 17, true},  // a start before the text, clamped
    };
    for (const auto &row : rows)
        EXPECT_EQ(RecordText::RangeTouchesHiddenValue(text, row.start, row.length), row.touches)
            << row.start << "+" << row.length;
    EXPECT_TRUE(RecordText::RangeTouchesHiddenValue(QStringLiteral("A\r\nPIN*: 1234"), 10, 1));
}
