#include "foundation/VbConv.h"
#include "foundation/VbDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// The case structs below hold these by reference, so they live at namespace scope and outlive
// every table.
const QLocale American(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(VbConv, ToDoubleAndIsNumeric)
{
    // An empty value means the text is no number, and IsNumeric must then answer false too.
    const struct {
        const char16_t *text;
        const QLocale &locale;
        std::optional<double> value;
    } cases[] = {
        {u"12", American, 12.0},      {u" 3 ", American, 3.0},      {u"12.5", American, 12.5},
        {u"-4", American, -4.0},      {u"1e3", American, 1000.0},   {u"12,5", German, 12.5},
        {u"12.5", German, 12.5},      {u"&H1F", American, 31.0},    {u"&HFFFF", American, -1.0},
        {u"&O17", American, 15.0},    {u"abc", American, {}},       {u"", American, {}},
        {u"  ", American, {}},        {u"12:30", American, {}},     {u"inf", American, {}},
        {u"nan", American, {}},       {u"1.2.3", American, {}},     {u"&H", American, {}},
        {u"Credit card", American, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // EXPECT_EQ on two optionals fails both on presence and on the held value.
        EXPECT_EQ(VbConv::ToDouble(c.text, c.locale), c.value);
        EXPECT_EQ(VbConv::IsNumeric(c.text, c.locale), c.value.has_value());
    }
}

// The reading through the locales alone, as every text was read before the quick road: the
// user's format, then the C format, then "&H"/"&O" literals; infinite and NaN values are no number.
std::optional<double> readThroughLocales(QStringView text, const QLocale &locale)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The user's locale goes first, so German "12,5" is 12.5; the C locale then still accepts
    // German "12.5".
    for (const QLocale &l : {locale, QLocale::c()}) {
        bool ok = false;
        const double value = l.toDouble(trimmed, &ok);
        // Infinite or NaN results are not taken, so "inf" and "nan" fall through to the literal
        // check and are refused.
        if (ok && std::isfinite(value))
            return value;
    }
    // An '&' literal needs a kind letter and at least one digit, so "&" and "&H" give no number.
    if (trimmed.size() < 3 || trimmed[0] != u'&')
        return std::nullopt;
    const QChar kind = trimmed[1].toUpper();
    // Any letter other than H or O gives base 0, which skips parsing below and leaves ok false.
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    const QStringView digits = trimmed.mid(2);
    bool ok = false;
    const qulonglong value = base ? digits.toULongLong(&ok, base) : 0;
    // A sign after the prefix is refused outright, so "&H-1" is no number.
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        return std::nullopt;
    // Up to four hex digits or an octal value of at most 0xFFFF read as signed 16-bit: "&HFFFF" is
    // 65535, hence -1. "&H10000" is too wide and reads as 32-bit 65536, "&HFFFFFFFF" reads as -1,
    // and "&H100000000" is refused.
    if (value <= 0xFFFF && (base != 16 || digits.size() <= 4))
        return double(qint16(quint16(value)));
    if (value <= 0xFFFFFFFFULL)
        return double(qint32(quint32(value)));
    return std::nullopt;
}

TEST(VbConv, QuickNumberReadingAgreesWithTheLocales)
{
    // The locales' number formats differ from one another, so each text meets several decimal and
    // group conventions.
    const QLocale locales[] = {American,
                               German,
                               QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::German, QLocale::Switzerland),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Swedish, QLocale::Sweden),
                               QLocale(QLocale::Hindi, QLocale::India),
                               QLocale::c()};
    // The texts cover signs, leading zeros, digit runs near double precision, grouping with blanks
    // and apostrophes, exponents and overflow, literals, infinity and NaN spellings, non-ASCII
    // digits, and words holding digits.
    const char16_t *texts[] = {
        u"0", u"7", u"-0", u"+0", u"007", u"-007", u"00", u"12", u"-12", u"+12", u"--1", u"-", u"+", u"1-",
        u"123456789012345", u"1234567890123456", u"-999999999999999", u"99999999999999999999", u" 42 ",
        u"\t42\r\n", u"4 2", u"1,234", u"1.234", u"1,234.5", u"1.234,5", u"1 234", u"1\u00a0234",
        u"1\u202f234", u"1'234", u"1\u2019234", u"12,5", u"12.5", u",5", u".5", u"5.", u"5,", u"1e3",
        u"1E3", u"1e-3", u"-1.5e+2", u"1e", u"e3", u"1e999", u"-1e999", u"1x10^3", u"1\u00d710^3", u"&H1F",
        u"&h1f", u"&HFFFF", u"&H10000", u"&HFFFFFFFF", u"&H100000000", u"&O17", u"&o777777", u"&H-1",
        u"&H", u"&", u"0x1F", u"inf", u"-inf", u"INF", u"Infinity", u"nan", u"NaN", u"\u221e", u"",
        u" ", u"\t", u"\u00a0", u"\u0661\u0662", u"\u0967\u0968", u"12:30", u"1.2.3", u"abc", u"Login",
        u"Account 12", u"Password*", u"card 4", u"12%", u"$12", u"1_000", u"\u221212", u"12-",
        u"\uff11\uff12"};
    for (const QLocale &locale : locales) {
        for (const char16_t *text : texts) {
            SCOPED_TRACE(locale.name().toStdString() + " " + QString::fromUtf16(text).toStdString());
            const std::optional<double> expected = readThroughLocales(text, locale);
            const std::optional<double> read = VbConv::ToDouble(text, locale);
            // ASSERT ends the test on a presence mismatch, so the dereferences below never touch
            // an empty optional.
            ASSERT_EQ(read.has_value(), expected.has_value());
            EXPECT_EQ(VbConv::IsNumeric(text, locale), expected.has_value());
            if (expected) {
                EXPECT_EQ(*read, *expected);
                // EXPECT_EQ holds -0.0 equal to 0.0, so the sign is checked on its own; "-0" must
                // keep its negative zero.
                EXPECT_EQ(std::signbit(*read), std::signbit(*expected));
            }
        }
    }
}

// Val takes no locale. It skips inner blanks (" 1 2 3" is 123), reads D as an exponent ("2D2" is
// 200), stops at a comma ("1,5" is 1), and gives 0 when nothing or an overflow is read.
TEST(VbConv, ValReadsTheLeadingNumber)
{
    const struct {
        const char16_t *text;
        double value;
    } cases[] = {{u"12abc", 12},   {u" 1 2 3", 123}, {u"-3.5e2x", -350}, {u".5", 0.5},  {u"1e", 1},
                 {u"2D2", 200},    {u"&HFF", 255},   {u"&HFFFF", -1},    {u"&O17z", 15}, {u"abc", 0},
                 {u"", 0},         {u"1,5", 1},      {u"1e999", 0},      {u"-", 0},     {u"+7", 7}};
    for (const auto &c : cases)
        EXPECT_EQ(VbConv::Val(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(VbConv, CDateReadsUserAndIsoForms)
{
    // The fraction is 13.75 / 24; with 45306 for this day and 10959 for 1/1/1930 below, day 0
    // falls on 1899-12-30.
    const double afternoon = 45306.572916666664; // 2024-01-15 13:45
    const struct {
        const char16_t *text;
        const QLocale &locale;
        // An empty value means CDate refuses: Feb 31, hour 25, "13:45 PM", trailing words, a
        // five-digit year, month 13 and a three-digit hour all fail.
        std::optional<double> value;
    } cases[] = {
        {u"1/15/2024 1:45 PM", American, afternoon},
        {u"1/15/2024 1:45:00 pm", American, afternoon},
        {u"1/15/24", American, 45306.0},
        {u"Jan 15, 2024 13:45", American, afternoon},
        {u"15.01.2024 13:45", German, afternoon},
        {u"15.1.2024", German, 45306.0},
        {u"15. Januar 2024", German, 45306.0},
        {u"2024-01-15T13:45:00", German, afternoon},
        {u"2024-01-15 13:45", American, afternoon},
        {u"2024-01-15", American, 45306.0},
        {u"13:45", German, 0.5729166666666666},
        {u"12:00 AM", American, 0.0},
        {u"1/1/1930", American, 10959.0},
        {u"", American, {}},
        {u"abc", American, {}},
        {u"31.02.2024", German, {}},
        {u"15.01.2024 25:00", German, {}},
        {u"1/15/2024 13:45 PM", American, {}},
        {u"15.01.2024 13:45 later", German, {}},
        {u"1/15/12024", American, {}},
        {u"2024-13-01", American, {}},
        {u"15.01.2024 123:45", German, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(VbConv::CDate(c.text, c.locale), c.value);
    }
}

TEST(VbConv, CDateReadsBackGeneralDateText)
{
    // Each value must survive writing as general date text and reading back in the same locale.
    const QLocale locales[] = {American, German, QLocale(QLocale::Russian, QLocale::Russia),
                               QLocale(QLocale::French, QLocale::France), QLocale::c()};
    for (const QLocale &locale : locales) {
        // Beside date and time, a date alone and a time alone (0.5), 45292.003009... is 260
        // seconds past midnight and so carries seconds.
        for (const double value : {45306.572916666664, 45306.0, 45292.00300925926, 0.5}) {
            const QString text = VbDate::GeneralDateText(value, locale);
            EXPECT_EQ(VbConv::CDate(text, locale), value) << locale.name().toStdString() << " " << text.toStdString();
        }
    }
}

// The usual stored forms ("3/15/2027 10:30 AM", "15.03.2027 10:30") are read the same as the
// same text with a blank after its first separator, which takes CDate's general reading.
TEST(VbConv, CDateReadsPlainFormsAsTheGeneralReadingDoes)
{
    const QLocale locales[] = {American, German, QLocale(QLocale::Russian, QLocale::Russia),
                               QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()};
    // The triples mix valid dates with impossible ones (month 13, day 0, Feb 29 2023, Feb 31), a
    // year-first order, and two- and five-digit years.
    const QStringList dates[] = {{"1", "15", "2024"}, {"15", "1", "2024"}, {"31", "02", "24"},  {"2", "30", "99"},
                                 {"12", "31", "1930"}, {"13", "1", "2024"}, {"0", "1", "2024"}, {"1", "15", "12024"},
                                 {"2024", "1", "15"},  {"1", "1", "29"},    {"29", "2", "2023"}};
    // Times include a bare date, seconds, AM/PM, and invalid tails: 13 PM, words, hour 25, minute
    // 61, a three-digit hour and "5x" seconds.
    const QString times[] = {QString(),
                             QStringLiteral(" 10:30"),
                             QStringLiteral(" 1:45:07"),
                             QStringLiteral(" 12:00 AM"),
                             QStringLiteral(" 1:45 pm"),
                             QStringLiteral(" 13:45 PM"),
                             QStringLiteral(" 10:30 later"),
                             QStringLiteral(" 25:00"),
                             QStringLiteral(" 10:61"),
                             QStringLiteral(" 123:45"),
                             QStringLiteral(" 10:30:5x")};
    int dated = 0;
    int refused = 0;
    for (const QLocale &locale : locales) {
        for (const QStringList &date : dates) {
            for (const QChar separator : {u'/', u'.', u'-'}) {
                for (const QString &time : times) {
                    const QString text = date.join(separator) + time;
                    QString general = text;
                    // date[0].size() is the first separator's index, so "1/15/2024" becomes "1/
                    // 15/2024".
                    general.insert(date[0].size() + 1, u' ');
                    SCOPED_TRACE(locale.name().toStdString() + " " + text.toStdString());
                    const std::optional<double> value = VbConv::CDate(text, locale);
                    // "yyyy-" starts the ISO form, which a blank would end.
                    if (date[0].size() < 4 || separator != u'-') {
                        EXPECT_EQ(value, VbConv::CDate(general, locale));
                    }
                    // Counts how many of the texts gave a date and how many were refused.
                    ++(value ? dated : refused);
                }
            }
        }
    }
    // Of the 1815 texts, both bounds must be passed, so the equality above is tested on accepted
    // and refused text alike, not on one outcome only.
    EXPECT_GT(dated, 200);
    EXPECT_GT(refused, 600);
}

TEST(VbConv, DateWithoutYearTakesTheCurrentYear)
{
    // A fixed clock in 2031 makes the yearless "15.01." take that year whatever the run date.
    VbDate::setClock([] { return QDateTime(QDate(2031, 6, 1), QTime(8, 0)); });
    EXPECT_EQ(VbConv::CDate(u"15.01.", German), VbDate::fromDateTime(QDate(2031, 1, 15), QTime(0, 0)));
    // EXPECT_EQ does not return on failure, so the fixed clock is always cleared before later
    // tests run.
    VbDate::setClock({});
}

TEST(VbConv, ReadBoolAcceptsSettingsSpellings)
{
    // The fallback is the answer for unrecognized text: "yes" and "" return it. Numbers give true
    // unless zero ("-1" and "2.5" are true), and surrounding blanks are trimmed.
    const struct {
        const char16_t *text;
        bool fallback;
        bool value;
    } cases[] = {{u"True", false, true}, {u"true", false, true},  {u"FALSE", true, false}, {u"1", false, true},
                 {u"-1", false, true},   {u"0", true, false},     {u" 0 ", true, false},   {u"yes", true, true},
                 {u"yes", false, false}, {u"", true, true},       {u"2.5", false, true},   {u" True ", false, true},
                 {u"\tfalse ", true, false}};
    for (const auto &c : cases)
        EXPECT_EQ(VbConv::ReadBool(c.text, c.fallback), c.value) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
