/*
 * Tests for clsMath, an expression calculator, checked only through its public calls. A
 * parameterised table feeds expression strings to ParseExpression and compares three things: the
 * returned text, the LastError number and LastErrorPosition. The other tests cover the Source
 * chain and descriptions of errors, very deep nesting, NumberText, Format's grouping and rounding
 * with the constructor's decimal sign, ParseString over free text with the spans it reports,
 * adding and removing constants, and the shared Calculator instance. Where one instance serves
 * several calls, each call must replace the LastError left by the one before.
 */
#include "tools/clsMath.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the grammar table. The expression is UTF-8, and the expected result is UTF-16 so that
// a row can hold the infinity sign.
struct ExpressionCase {
    const char *expression;
    const char16_t *result;
    qint32 error = 0;        // number of the error inside, 0 when the evaluation succeeds
    int position = 0;        // LastErrorPosition after the evaluation, 0 when not checked
};

// gtest calls PrintTo to name a failing parameter, so a failure shows the quoted expression
// instead of the struct's raw bytes.
void PrintTo(const ExpressionCase &c, std::ostream *os)
{
    *os << '"' << c.expression << '"';
}

class ParseExpressionTest : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ParseExpressionTest, GivesResultErrorAndPosition)
{
    // Each row gets a fresh clsMath with "." as the decimal sign, so no error can carry over from
    // another row.
    const ExpressionCase &c = GetParam();
    clsMath math(QLatin1Char('.'));
    // An empty expected result means ParseExpression gave an empty string. That happens either
    // when the text is no calculation (a lone number or constant) or when an error occurred.
    EXPECT_EQ(math.ParseExpression(QString::fromUtf8(c.expression)), QString::fromUtf16(c.result));
    // Rows with error 0 also check that LastError is empty, including the rows that are not
    // calculations.
    if (c.error == 0) {
        EXPECT_FALSE(math.LastError().has_value());
    } else {
        // ASSERT ends the row here, so the dereference on the next line never reaches an empty
        // optional.
        ASSERT_TRUE(math.LastError().has_value());
        EXPECT_EQ(math.LastError()->Number, c.error);
    }
    // Most rows leave position out, so 0 stands for "not checked".
    if (c.position != 0) {
        EXPECT_EQ(math.LastErrorPosition(), c.position);
    }
}

constexpr qint32 Syntax = clsMath::ErrSyntax;
constexpr qint32 Zero = clsMath::ErrDivisionByZero;
constexpr qint32 Paren = clsMath::ErrParenExpected;

// The rows show the grouping: "2^3^2" is (2^3)^2 = 64 and "8/2^2" is (8/2)^2 = 16, because "^"
// binds as tightly as "*" and "/". "-2^2" gives 4, so the sign belongs to the 2. Division by zero
// still returns the infinity sign while setting the error. Positions count from 1; for example,
// "2+" stops at 3, just past the end.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseExpressionTest,
    testing::Values(
        // not a calculation
        ExpressionCase{"", u""}, ExpressionCase{"12", u""}, ExpressionCase{"PI", u""},
        ExpressionCase{"hello world", u""},
        // numbers, constants, blanks, comma as decimal mark
        ExpressionCase{"PI*1", u"3.14159265358979"}, ExpressionCase{"pi*1", u"3.14159265358979"},
        ExpressionCase{"e*2", u"5.4365636569181"}, ExpressionCase{"2 + 3", u"5"},
        ExpressionCase{"2,5*2", u"5"}, ExpressionCase{".5*2", u"1"}, ExpressionCase{"5.+1", u"6"},
        ExpressionCase{"\t2+3", u"5"}, ExpressionCase{"0.1+0.2", u"0.3"},
        ExpressionCase{"1/3", u"0.333333333333333"}, ExpressionCase{"10^15", u"1E+15"},
        ExpressionCase{"-5", u"-5"}, ExpressionCase{"+5", u"5"}, ExpressionCase{"-0*1", u"0"},
        // precedence and grouping: "^" sits with "*" and "/" and groups left to right
        ExpressionCase{"2+3*4", u"14"}, ExpressionCase{"2*3+4", u"10"},
        ExpressionCase{"10-2-3", u"5"}, ExpressionCase{"2*3^2", u"36"},
        ExpressionCase{"2^3^2", u"64"}, ExpressionCase{"8/2^2", u"16"},
        ExpressionCase{"-2^2", u"4"}, ExpressionCase{"2*-3", u"-6"}, ExpressionCase{"2--3", u"5"},
        ExpressionCase{"(1+2)*3", u"9"}, ExpressionCase{"-(2+3)", u"-5"},
        // functions (degrees for the angles)
        ExpressionCase{"sin(30)", u"0.5"}, ExpressionCase{"COS(0)*2", u"2"},
        ExpressionCase{"COS(60)", u"0.500000000000001"}, ExpressionCase{"tan(0)+1", u"1"}, ExpressionCase{"SQR(16)+ABS(-2)", u"6"},
        ExpressionCase{"exp(0)+1", u"2"},
        // division by zero is the one failure shown
        ExpressionCase{"1/0", u"\u221E", Zero}, ExpressionCase{"1/(2-2)", u"\u221E", Zero},
        ExpressionCase{"0/0", u"\u221E", Zero}, ExpressionCase{"-1/0", u"\u221E", Zero},
        ExpressionCase{"0/5", u"0"},
        // errors with their numbers and the position where parsing stopped
        ExpressionCase{"--3", u"", Syntax, 2}, ExpressionCase{"2)", u"", Syntax, 2},
        ExpressionCase{"(1+2", u"", Paren, 5}, ExpressionCase{"1.2.3+1", u"", Syntax, 4},
        ExpressionCase{"2(3)", u"", Syntax, 2}, ExpressionCase{"2+", u"", Syntax, 3},
        ExpressionCase{"2#3+1", u"", Syntax, 2}, ExpressionCase{"sqr(4", u"", Paren, 6},
        ExpressionCase{"foo(1)", u"", clsMath::ErrNoFunction, 7},
        ExpressionCase{"2+x", u"", clsMath::ErrNoConstant, 4},
        ExpressionCase{"\u00e9+1", u"", Syntax, 1},
        // arithmetic that has no real or finite value fails quietly, never NaN or a crash
        ExpressionCase{"sqr(-1)", u"", clsMath::ErrInvalidArgument},
        ExpressionCase{"(-8)^(1/3)", u"", clsMath::ErrInvalidArgument},
        ExpressionCase{"10^400", u"", clsMath::ErrOverflow},
        ExpressionCase{"exp(1000)", u"", clsMath::ErrOverflow},
        ExpressionCase{"1e308*1", u"", Syntax}));

// Source lists the parse steps from the outermost down to where the error was raised, joined by
// "->".
TEST(clsMathTest, ErrorSourceNamesThePathOfTheError)
{
    clsMath math(QLatin1Char('.'));
    EXPECT_EQ(math.ParseExpression(QStringLiteral("2+x")), QString());
    ASSERT_TRUE(math.LastError());
    EXPECT_EQ(math.LastError()->Source, QStringLiteral("ParseNumExp->ParseTerm->ParseValue->ParseAtom"));
    // The description keeps the constant name as typed, while RemoveConstant's message further
    // down shows it upper-cased.
    EXPECT_EQ(math.LastError()->Description, QStringLiteral("Constant name x does not exist"));

    // The same instance is reused, so this call must replace the ParseAtom error. Division by zero
    // is raised one level up, in ParseTerm.
    EXPECT_EQ(math.ParseExpression(QStringLiteral("1/0")), clsMath::InfinityText);
    EXPECT_EQ(math.LastError()->Source, QStringLiteral("ParseNumExp->ParseTerm"));

    EXPECT_EQ(math.ParseExpression(QStringLiteral("Foo(1)")), QString());
    // The function name keeps its case, "Foo", and "Does" is capitalised as the class writes it.
    EXPECT_EQ(math.LastError()->Description, QStringLiteral("Function Foo Does not exist"));
}

TEST(clsMathTest, DeepNestingIsASyntaxErrorNotACrash)
{
    clsMath math(QLatin1Char('.'));
    // Builds depth copies of the opening text, then "1", then depth closing parentheses; for
    // example, depth 2 with "abs(" gives "abs(abs(1))".
    const auto nested = [](int depth, const QString &open) {
        return open.repeated(depth) + QStringLiteral("1") + QStringLiteral(")").repeated(depth);
    };
    // At 200 levels, both plain groups and function calls still evaluate normally.
    EXPECT_EQ(math.ParseExpression(nested(200, QStringLiteral("("))), QStringLiteral("1"));
    EXPECT_EQ(math.ParseExpression(nested(200, QStringLiteral("abs("))), QStringLiteral("1"));
    // At 100000 levels, grouping, a minus before a group and a function call must all end in
    // ErrSyntax with an empty result.
    for (const QString &open : {QStringLiteral("("), QStringLiteral("-("), QStringLiteral("sqr(")}) {
        EXPECT_EQ(math.ParseExpression(nested(100000, open)), QString());
        ASSERT_TRUE(math.LastError());
        EXPECT_EQ(math.LastError()->Number, clsMath::ErrSyntax);
    }
}

TEST(clsMathTest, NumberTextKeepsFifteenDigitsWithPoint)
{
    // NumberText is static and keeps fifteen significant digits, so 0.1 + 0.2 prints as 0.3 and
    // small values take the exponent form "1E-05".
    EXPECT_EQ(clsMath::NumberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(clsMath::NumberText(123456789012345.0), QStringLiteral("123456789012345"));
    EXPECT_EQ(clsMath::NumberText(-2.5), QStringLiteral("-2.5"));
    EXPECT_EQ(clsMath::NumberText(0.00001), QStringLiteral("1E-05"));
}

TEST(clsMathTest, FormatGroupsAndRounds)
{
    struct Case {
        const char *value;
        std::optional<int> places;
        const char *shown;
    };
    // Format groups the integer part in threes with spaces and keeps a space between the minus
    // sign and the digits. It rounds only when places is given: "1234.5" to 0 places gives "1
    // 234", "1235.5" gives "1 236", and "0.125" to 2 gives "0.12". Empty text, exponent form and
    // non-numbers come back unchanged.
    const Case cases[] = {
        {"1234567.891", {}, "1 234 567.891"},
        {"123456", {}, "123 456"},
        {"12", {}, "12"},
        {"-123456", {}, "- 123 456"},
        {"2.675", {}, "2.675"},
        {"0.12345678", {}, "0.12345678"},
        {"1234.5", 0, "1 234"},
        {"1235.5", 0, "1 236"},
        {"0.125", 2, "0.12"},
        {"1234567.891", 1, "1 234 567.9"},
        {"1E+15", {}, "1E+15"},
        {"", {}, ""},
        {"abc", 2, "abc"},
    };
    // Format can be called on a const clsMath.
    const clsMath math(QLatin1Char('.'));
    for (const Case &c : cases)
        EXPECT_EQ(math.Format(QString::fromUtf8(c.value), c.places), QString::fromUtf8(c.shown))
            << c.value;
}

TEST(clsMathTest, FormatShowsTheUsersDecimalSign)
{
    // The constructor's decimal sign is what DecimalSign returns and what Format writes before the
    // fraction.
    clsMath math(QLatin1Char(','));
    EXPECT_EQ(math.DecimalSign(), QLatin1Char(','));
    EXPECT_EQ(math.Format(QStringLiteral("1234.5")), QStringLiteral("1 234,5"));
    // The calculation itself reads "." and "," alike and writes ".".
    EXPECT_EQ(math.ParseExpression(QStringLiteral("1,5+1.25")), QStringLiteral("2.75"));
}

TEST(clsMathTest, ParseStringSumsWordsAndGivesTheirSpans)
{
    struct Case {
        const char16_t *text;
        const char16_t *total;
        QList<MathWordSpan> spans;
    };
    // Each span is {start, length} in UTF-16 units of a word that counted towards the total. In
    // the first row, 2 and 3*1.5 add up to 6.5 at spans {5,1} and {13,5}. In the last row, the
    // words "x", "2+" and "sqr(-1)" get no span, and only 3 at 13 counts.
    const Case cases[] = {
        {u"milk 2 bread 3*1.5 total", u"6.5", {{5, 1}, {13, 5}}},
        {u"no numbers here", u"", {}},
        {u"", u"", {}},
        {u"a 1 7/0 2", u"\u221E", {{4, 3}}},
        {u"1\r\n2,5 (3)", u"6.5", {{0, 1}, {3, 3}, {7, 3}}},
        {u"1  2", u"3", {{0, 1}, {3, 1}}},
        {u"-5 +3 1e2", u"98", {{0, 2}, {3, 2}, {6, 3}}},
        {u"\r\n\r\n4", u"4", {{4, 1}}},
        {u"x 2+ sqr(-1) 3", u"3", {{13, 1}}},
    };
    clsMath math(QLatin1Char('.'));
    for (const Case &c : cases) {
        // The list starts with a dummy span, which proves that ParseString replaces the list
        // instead of appending to it.
        QList<MathWordSpan> spans{{99, 99}};
        EXPECT_EQ(math.ParseString(QString::fromUtf16(c.text), spans), QString::fromUtf16(c.total))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(spans, c.spans) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(clsMathTest, ConstantsAreCheckedInOrder)
{
    clsMath math(QLatin1Char('.'));
    // Turns a call into the number and description of the MathError it throws, or {0, empty} when
    // it throws none.
    const auto errorOf = [](const std::function<void()> &call) -> std::pair<qint32, QString> {
        try {
            call();
        } catch (const MathError &error) {
            return {error.Number, error.Description};
        }
        return {0, QString()};
    };

    // Names are trimmed and matched regardless of case: "  rate " is found as "Rate" and later
    // removed as " rate".
    math.AddConstant(QStringLiteral("  rate "), 0.5);
    EXPECT_EQ(math.ParseExpression(QStringLiteral("Rate*4")), QStringLiteral("2"));

    using R = std::pair<qint32, QString>;
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("Rate"), 1); }),
              R(clsMath::ErrConstantExists, QStringLiteral("The constant already exists")));
    // Built-in constants such as PI count as existing names too.
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("PI"), 1); }).first,
              clsMath::ErrConstantExists);
    // Function names such as sin are refused as reserved words rather than as duplicates.
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("sin"), 1); }),
              R(clsMath::ErrReservedWord, QStringLiteral("The name is a reserved word")));
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("  "), 1); }),
              R(clsMath::ErrInvalidConstantName, QStringLiteral("Constant name cannot be null")));
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("1x"), 1); }),
              R(clsMath::ErrInvalidConstantName,
                QStringLiteral("Constant name must begin with a letter")));
    // "a-b" is refused, while "a_1" below is accepted, so underscores and digits may follow the
    // first letter.
    EXPECT_EQ(errorOf([&] { math.AddConstant(QStringLiteral("a-b"), 1); }),
              R(clsMath::ErrInvalidConstantName, QStringLiteral("Invalid constant name")));
    // The message shows the missing name upper-cased.
    EXPECT_EQ(errorOf([&] { math.RemoveConstant(QStringLiteral("nope")); }),
              R(clsMath::ErrNoConstant, QStringLiteral("Constant name NOPE does not exist")));

    math.AddConstant(QStringLiteral("a_1"), 2);
    EXPECT_EQ(math.ParseExpression(QStringLiteral("A_1+1")), QStringLiteral("3"));
    math.RemoveConstant(QStringLiteral(" rate"));
    // Once removed, the name no longer resolves: the result is empty and the error is
    // ErrNoConstant.
    EXPECT_EQ(math.ParseExpression(QStringLiteral("rate*4")), QString());
    EXPECT_EQ(math.LastError()->Number, clsMath::ErrNoConstant);
}

TEST(clsMathTest, ProgramCalculatorIsOneInstance)
{
    // Calculator() returns a reference to one shared clsMath, so two calls give the same address.
    EXPECT_EQ(&Calculator(), &Calculator());
    EXPECT_EQ(Calculator().ParseExpression(QStringLiteral("6*7")), QStringLiteral("42"));
}

} // namespace
