/*
 * Tests VbDate's conversions between a local wall-clock date and time, a day-count double, and a
 * four-unit text stamp or eight-byte array that carries that double. The shared table of worked
 * values is checked in both directions: fields to double, double to fields, and double to stamp
 * and back. Other tests cover padding and cutting of stamps, values that are not dates, rounding
 * to the second, and a daylight-saving gap. They also cover a clock that setClock swaps in for
 * Now, Timer and the api timer readings. Each test that swaps the clock or TZ puts it back before
 * it ends.
 */
#include "foundation/VbDate.h"
#include "foundation/api_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>

namespace {

// Builds a QString unit by unit so that zero and lone surrogate units can be written as plain
// numbers, which a string literal would not carry.
QString units(std::initializer_list<char16_t> codes)
{
    QString s;
    for (const char16_t c : codes)
        s += QChar(c);
    return s;
}

// One row of the round-trip table: a local date and time, the day count they convert to, and the
// stamp that day count is stored as.
struct WorkedValue {
    QDate date;
    QTime time;
    double value;
    QString stamp;
};

// Local wall-clock values, their doubles and the stamps they travel as.
const std::vector<WorkedValue> &workedValues()
{
    // The -1.25 row shows how negative values read: the whole part -1 gives 1899-12-29, and the
    // fraction 0.25 is counted forward from that day's midnight to 06:00, not backward.
    static const std::vector<WorkedValue> values = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0, units({0, 0, 0, 0})},
        {QDate(1899, 12, 31), QTime(0, 0), 1.0, units({0, 0, 0, 0x3FF0})},
        {QDate(2024, 1, 15), QTime(0, 0), 45306.0, units({0, 0, 0x1F40, 0x40E6})},
        {QDate(2024, 1, 15), QTime(13, 45), 45306.572916666664, units({0x5555, 0x5555, 0x1F52, 0x40E6})},
        {QDate(2024, 1, 1), QTime(0, 4, 20), 45292.00300925926, units({0xDFC3, 0x18A6, 0x1D80, 0x40E6})},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25, units({0, 0, 0, 0xBFF4})},
    };
    return values;
}

// Exact equality is used on the doubles, so each conversion must produce these bit-identical
// values, not merely close ones.
TEST(VbDate, WorkedValuesConvertBothWays)
{
    for (const auto &w : workedValues()) {
        SCOPED_TRACE(w.date.toString(Qt::ISODate).toStdString() + " " + w.time.toString().toStdString());
        EXPECT_EQ(VbDate::fromDateTime(w.date, w.time), w.value);
        EXPECT_EQ(VbDate::fromDateTime(QDateTime(w.date, w.time)), w.value);
        EXPECT_EQ(VbDate::toDate(w.value), w.date);
        EXPECT_EQ(VbDate::toTime(w.value), w.time);
        // Together with the toBytes test below, where 1.0 gives the bytes 00 00 00 00 00 00 F0 3F
        // and the stamp {0, 0, 0, 0x3FF0}, each stamp unit holds two of the eight bytes, lower
        // byte first.
        EXPECT_EQ(VbDate::DateToStamp(w.value), w.stamp);
        EXPECT_EQ(VbDate::StampToDate(w.stamp), w.value);
    }
}

TEST(VbDate, StampsKeepNulAndUnpairedSurrogatesThroughStringHandling)
{
    std::mt19937 random(20240101);
    std::uniform_int_distribution<int> second(0, 366 * 86400 - 1);
    int surrogates = 0;
    int nuls = 0;
    for (int n = 0; n < 5000; ++n) {
        // Only the time of day comes from the random draw (taken modulo 86400); the day is stepped
        // through 2024 by n.
        const QTime time = QTime::fromMSecsSinceStartOfDay((second(random) % 86400) * 1000);
        const double value = VbDate::fromDateTime(QDate(2024, 1, 1).addDays(n % 366), time);
        const QString stamp = VbDate::DateToStamp(value);
        ASSERT_EQ(stamp.size(), 4);
        for (const QChar c : stamp) {
            surrogates += c.isSurrogate();
            nuls += c.unicode() == 0;
        }
        // A record: body, TAB, stamp; taken apart the way the record list does.
        const QString record = QStringLiteral("body\t") + stamp;
        // Copied by pointer and length rather than by conversion, so zero and surrogate units in
        // the stamp stay as they are.
        const QString copy(record.constData(), record.size());
        // The stamp is taken by its position after the tab, and the copy is read back to the exact
        // same double.
        EXPECT_EQ(VbDate::StampToDate(QStringView(copy).mid(copy.indexOf(u'\t') + 1)), value);
    }
    // Both counts must be positive, which proves the 5000 samples really did produce zero units
    // and surrogates.
    EXPECT_GT(surrogates, 0);
    EXPECT_GT(nuls, 0);
}

TEST(VbDate, ShortStampsArePaddedAndLongOnesCut)
{
    // An empty stamp reads as 0.0, the same value as 1899-12-30 at midnight.
    EXPECT_EQ(VbDate::StampToDate(u""), 0.0);
    // Padded to 00 00 00 00 40 1F 00 00: a subnormal, which is day 0 at midnight.
    const double padded = VbDate::StampToDate(units({0, 0, 0x1F40}));
    EXPECT_GT(padded, 0.0);
    EXPECT_LT(padded, 1e-300);
    const QString stamp = VbDate::DateToStamp(45306.0);
    // Units past the fourth are ignored, so a stamp followed by other text still reads as its
    // value.
    EXPECT_EQ(VbDate::StampToDate(stamp + QStringLiteral("tail")), 45306.0);
    // fromBytes uses the first eight bytes and drops the ninth, but fewer than eight bytes give
    // 0.0 rather than being padded as StampToDate pads.
    EXPECT_EQ(VbDate::fromBytes(QByteArrayView("\x00\x00\x00\x00\x00\x00\xF0\x3F\x55", 9)), 1.0);
    EXPECT_EQ(VbDate::fromBytes(QByteArrayView("\x00\x00\x00", 3)), 0.0);
    EXPECT_EQ(VbDate::toBytes(1.0), QByteArray("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
}

TEST(VbDate, NonDatesAreZero)
{
    const double nonDates[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               2958466.0,
                               -657435.0,
                               1e300,
                               -1e300};
    for (const double d : nonDates) {
        SCOPED_TRACE(d);
        EXPECT_FALSE(VbDate::isValid(d));
        EXPECT_EQ(VbDate::key(d), 0.0);
        EXPECT_FALSE(VbDate::toDateTime(d).has_value());
        EXPECT_EQ(VbDate::StampToDate(VbDate::DateToStamp(d)), 0.0);
    }
    EXPECT_EQ(VbDate::toDate(VbDate::MinDate), QDate(100, 1, 1));
    EXPECT_EQ(VbDate::toDateTime(VbDate::MaxDate), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // -657434.5 reads as 12:00 on 100-01-01: whole part -657434 gives the day, and the half is
    // counted forward as the time.
    EXPECT_EQ(VbDate::toDateTime(-657434.5), QDateTime(QDate(100, 1, 1), QTime(12, 0)));
    // Dates outside years 100 to 9999 convert to 0.0 instead of to an out-of-range day count.
    EXPECT_EQ(VbDate::fromDateTime(QDate(99, 12, 31), QTime(0, 0)), 0.0);
    EXPECT_EQ(VbDate::fromDateTime(QDate(10000, 1, 1), QTime(0, 0)), 0.0);
}

TEST(VbDate, RoundsToTheNearestSecondAcrossMidnight)
{
    EXPECT_EQ(VbDate::toDateTime(45306.0 + 0.4 / 86400), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    // 86399.6 seconds rounds up to 86400, which carries into the next day at 00:00 instead of
    // giving 23:59:60.
    EXPECT_EQ(VbDate::toDateTime(45306.0 + 86399.6 / 86400), QDateTime(QDate(2024, 1, 16), QTime(0, 0)));
    EXPECT_EQ(VbDate::toDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
}

TEST(VbDate, NowIsLocalWallClockInWholeSeconds)
{
    VbDate::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(13, 45, 0, 789)); });
    // The clock's 789 ms are dropped: 13:45:00 is 49500 of 86400 seconds, so 45306 plus
    // 0.5729166... is expected.
    EXPECT_EQ(VbDate::Now(), 45306.572916666664);
    EXPECT_EQ(VbDate::NowStamp(), units({0x5555, 0x5555, 0x1F52, 0x40E6}));
    VbDate::setClock({});
    const QDateTime before = QDateTime::currentDateTime();
    const double now = VbDate::Now();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime read = *VbDate::toDateTime(now);
    EXPECT_LE(read, after);
    // The lower bound cuts the milliseconds off the earlier reading, because Now counts whole
    // seconds only.
    EXPECT_GE(read, before.addMSecs(-before.time().msec()));
}

// Every reading of the seconds since midnight goes through the clock the tests set.
TEST(VbDate, TimerAndTimerStampReadTheClockWithMilliseconds)
{
    VbDate::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(13, 45, 7, 250)); });
    // Timer keeps milliseconds: 13*3600 + 45*60 + 7 = 49507 seconds plus 0.25.
    EXPECT_EQ(VbDate::Timer(), 49507.25);
    EXPECT_EQ(api::TimerStamp(), 49507.25);
    EXPECT_EQ(api::LastTimer(), 49507.25);
    VbDate::setClock([] { return QDateTime(QDate(2024, 1, 16), QTime(0, 0, 0, 5)); });
    // Just past midnight the count starts again from zero, giving 5 ms as 0.005.
    EXPECT_EQ(VbDate::Timer(), 0.005);
    VbDate::setClock({});
}

TEST(VbDate, GeneralDateTextDropsTheEmptyHalf)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(VbDate::GeneralDateText(45306.572916666664, german), QStringLiteral("15.01.2024 13:45:00"));
    EXPECT_EQ(VbDate::GeneralDateText(45306.0, german), QStringLiteral("15.01.2024"));
    // A value below 1.0 with a fraction has no date part, so only the time is printed.
    EXPECT_EQ(VbDate::GeneralDateText(0.5, german), QStringLiteral("12:00:00"));
    // A NaN is not a date and prints as a midnight time.
    EXPECT_EQ(VbDate::GeneralDateText(std::nan(""), german), QStringLiteral("00:00:00"));
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(VbDate::GeneralDateText(45292.00300925926, american), QStringLiteral("1/1/2024 12:04:20 AM"));
}

} // namespace

namespace {

// Sets TZ to a zone with a spring-forward gap, calling tzset so the C library rereads it. The old
// TZ is restored at the end, or removed if it was never set.
TEST(VbDate, WallClockTimeInADaylightSavingGapStillConverts)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const double skipped = VbDate::fromDateTime(QDate(2024, 3, 31), QTime(2, 30));
    const auto converted = VbDate::toDateTime(skipped);
    ASSERT_TRUE(converted.has_value());
    EXPECT_TRUE(converted->isValid());
    // 02:30 did not exist in that zone on that day, so the value comes back valid but moved
    // forward one hour to 03:30.
    EXPECT_EQ(*converted, QDateTime(QDate(2024, 3, 31), QTime(3, 30)));
    EXPECT_EQ(VbDate::toDateTime(45306.5), QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

} // namespace
