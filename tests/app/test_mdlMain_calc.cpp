/*
 * Checks the calculator history helpers. CalculationOf trims the text, evaluates it with a ','
 * decimal separator and returns nothing for anything that is not an expression. AddCalcEntry puts
 * each new "expr\r\n=\r\nresult~~~~~" block in front of the history. BuildCalcView turns that
 * history into display text, a copy text, and the offsets of the result, the separators and the
 * entries.
 */
#include "app/mdlMain_calc.h"

#include "tools/clsMath.h"

#include <gtest/gtest.h>

namespace {

using namespace mdlMain;

TEST(CalcHistoryTest, OnlyExpressionsAreCalculations)
{
    clsMath calculator(QLatin1Char(','));
    const auto calc = CalculationOf(QStringLiteral("  1000*1.5 "), calculator);
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->expr, QStringLiteral("1000*1.5"));
    // The integer result is grouped by thousands with a space, so 1500 reads "1 500".
    EXPECT_EQ(calc->result, QStringLiteral("1 500"));
    EXPECT_EQ(CalculationOf(QStringLiteral("1/3"), calculator)->result, QStringLiteral("0,333333333333333"));
    // Division by zero yields the calculator's infinity text rather than no calculation.
    EXPECT_EQ(CalculationOf(QStringLiteral("7/0"), calculator)->result, clsMath::InfinityText);
    // A lone number such as "12" is rejected like text or broken input, so it never enters the
    // history.
    for (const char *text : {"bank", "", "2+", "sqr(-4)", "12"})
        EXPECT_FALSE(CalculationOf(QString::fromUtf8(text), calculator)) << text;
}

TEST(CalcHistoryTest, NewestEntryFirstAndNoRepeatOfIt)
{
    QString history;
    AddCalcEntry(history, QStringLiteral("2+3"), QStringLiteral("5"));
    EXPECT_EQ(history, QStringLiteral("2+3\r\n=\r\n5~~~~~"));
    AddCalcEntry(history, QStringLiteral("2+3"), QStringLiteral("5"));
    // Adding the calculation that is already newest leaves the history unchanged, but the same
    // calculation after a different one is added again.
    EXPECT_EQ(history, QStringLiteral("2+3\r\n=\r\n5~~~~~"));
    AddCalcEntry(history, QStringLiteral("2*3"), QStringLiteral("6"));
    AddCalcEntry(history, QStringLiteral("2+3"), QStringLiteral("5"));
    EXPECT_EQ(history, QStringLiteral("2+3\r\n=\r\n5~~~~~2*3\r\n=\r\n6~~~~~2+3\r\n=\r\n5~~~~~"));
}

TEST(CalcHistoryTest, ViewShowsTheNewestResultLargeAndViewTextHoldsTheCalculation)
{
    QString history;
    AddCalcEntry(history, QStringLiteral("10/4"), QStringLiteral("2.5"));
    AddCalcEntry(history, QStringLiteral("2+3"), QStringLiteral("5"));
    const CalcViewModel view = BuildCalcView(history, QStringLiteral("2+3"), QStringLiteral("5"));

    EXPECT_EQ(view.displayText, QStringLiteral("\r\n2+3\r\n=\r\n5~~~~~10/4\r\n=\r\n2.5~~~~~"));
    EXPECT_EQ(view.displayText.mid(view.resultStart, view.resultLength), QStringLiteral("5"));
    // The result's index is the 2 characters of the leading line break, plus "2+3", another 2, "="
    // and another 2, which gives 10.
    EXPECT_EQ(view.resultStart, 3 + 7);
    // Each separator begins just after its entry. The first follows "5" at 11; the second entry
    // starts at 16, runs 12 characters and ends at 28.
    EXPECT_EQ(view.separatorOffsets, QList<int>({11, 28}));
    // A copy from the calculator view reads the calculation, offsets unchanged.
    EXPECT_EQ(view.ViewText, QStringLiteral("\r\n2+3\r\n=\r\n5\r\n\t\r\n10/4\r\n=\r\n2.5\r\n\t\r\n"));
    // Each "~~~~~" becomes "\r\n\t\r\n" in ViewText. Both are 5 characters, so every offset fits
    // both texts.
    EXPECT_EQ(view.ViewText.size(), view.displayText.size());
    // Each entry offset sits one character before its text, which begins at 2 and 16.
    EXPECT_EQ(view.entries, QList<CalcEntryAt>({{QStringLiteral("2+3\r\n=\r\n5"), 1},
                                                 {QStringLiteral("10/4\r\n=\r\n2.5"), 15}}));
}

TEST(CalcHistoryTest, EmptyHistoryShowsOnlyALineBreak)
{
    const CalcViewModel view = BuildCalcView(QString(), QString(), QString());
    EXPECT_EQ(view.displayText, QStringLiteral("\r\n"));
    EXPECT_EQ(view.ViewText, QStringLiteral("\r\n"));
    EXPECT_TRUE(view.entries.isEmpty());
    EXPECT_TRUE(view.separatorOffsets.isEmpty());
    EXPECT_EQ(view.resultLength, 0);
}

} // namespace
