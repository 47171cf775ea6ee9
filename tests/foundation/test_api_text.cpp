/*
 * Tests the text, number, colour, timer and sound helpers: trimming, lenient number parsing,
 * bounded minimum and maximum, colour conversions between packed values and Qt colours, timer wrap
 * at midnight, pausing with an abort flag, CRC-32 tags of text in the active ANSI code page, and
 * handing sounds to an installed player. Global settings that a test changes, such as the code
 * page and the sound player, are reset before it ends.
 */
#include "foundation/api_text.h"

#include "foundation/Ansi.h"
#include "platform/Sound.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ApiText, TrimCharsScansOnlyItsHalves)
{
    const struct {
        const char16_t *text;
        const char16_t *chars;
        const char16_t *result;
    } cases[] = {
        {u"\"/home/jane/my notes.db\"", u"\"", u"/home/jane/my notes.db"},
        {u"  \r\nabc\r\n ", u" \r\n", u"abc"},
        {u"\"\"\"\"", u"\"", u""},
        {u"\"", u"\"", u""},
        {u"", u"\"", u""},
        {u"abc", u"", u"abc"},
        {u"\"\"\"\"\"\"x", u"\"", u"\"\"x"}, // leading run longer than half: two quotes stay
        {u"x\"\"\"\"\"\"", u"\"", u"x\"\""}, // trailing scan stops at the middle
        {u"(12)", u"()", u"12"},
        {u"a(b)c", u"()", u"a(b)c"},
    };
    // Surrounding characters are removed from both ends, while the same characters in the middle,
    // as in "a(b)c", stay.
    for (const auto &c : cases) {
        EXPECT_EQ(api::TrimChars(c.text, c.chars), QString::fromUtf16(c.result))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(ApiText, SafeValGivesMinusOneForNonNumericText)
{
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char16_t *text;
        const QLocale &locale;
        double value;
    } cases[] = {{u"12.5", american, 12.5}, {u"abc", american, -1.0}, {u"", american, 0.0},
                 {u" 3 ", american, 3.0},   {u"12,5", german, 12.5},  {u"12.5", german, 12.5},
                 {u" ", american, -1.0},    {u"0", american, 0.0},    {u"True", american, -1.0},
                 {u"-1", german, -1.0}};
    // Empty text gives 0 and non-numeric text gives -1, so "-1" cannot be told from a failure.
    // Blanks are trimmed, and a dot is accepted in German as well as the comma.
    for (const auto &c : cases)
        EXPECT_EQ(api::SafeVal(c.text, c.locale), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(ApiText, CapitalizeAndArrayUBound)
{
    EXPECT_EQ(api::Capitalize(u"password*"), QStringLiteral("Password*"));
    // Only the first character is upper-cased, including a non-ASCII one.
    EXPECT_EQ(api::Capitalize(u"éclair Tart"), QStringLiteral("Éclair Tart"));
    EXPECT_EQ(api::Capitalize(u""), QString());
    // Returns the last index, which is -1 for an empty container.
    EXPECT_EQ(api::ArrayUBound(std::vector<int>{}), -1);
    EXPECT_EQ(api::ArrayUBound(QStringList{"a", "b", "c", "d", "e"}), 4);
}

TEST(ApiText, ArrayMinAndMaxWithAndWithoutLimit)
{
    const std::vector<int> values{5, 3, 9};
    const std::vector<int> none;
    EXPECT_EQ(api::ArrayMin(values), 3);
    // With a limit, ArrayMin takes the smallest value strictly above it and ArrayMax the largest
    // strictly below it. When no value qualifies, they give the int limits.
    EXPECT_EQ(api::ArrayMin(values, 3), 5);
    EXPECT_EQ(api::ArrayMin(values, 9), 2147483647);
    EXPECT_EQ(api::ArrayMin(none), 2147483647);
    EXPECT_EQ(api::ArrayMax(values), 9);
    EXPECT_EQ(api::ArrayMax(values, 9), 5);
    EXPECT_EQ(api::ArrayMax(values, 3), -2147483647 - 1);
    EXPECT_EQ(api::ArrayMax(none), -2147483647 - 1);
    // Positions of CR, LF, TAB and the end after a marker at 4: the nearest one beyond it.
    const std::vector<qint64> ends{12, 13, 4, 30};
    EXPECT_EQ(api::ArrayMin(ends, qint64{4}), 12);
    EXPECT_EQ(api::ArrayMax(std::vector<double>{-0.5, -2.5}), -0.5);
}

TEST(ApiText, ColourHelpers)
{
    // Colours are packed as 0x00BBGGRR. False gives RRGGBB hex and true gives the packed order, so
    // 0x00102A03 gives "032A10".
    const api::OleColor red = 0x0000FF;
    EXPECT_EQ(api::ColorToHex(red, false), QStringLiteral("FF0000"));
    EXPECT_EQ(api::ColorToHex(red, true), QStringLiteral("0000FF"));
    EXPECT_EQ(api::ColorToHex(0x00102A03, false), QStringLiteral("032A10"));
    const api::Rgb rgb = api::ColorToBytes(0x00336699);
    EXPECT_EQ(rgb.red, 0x99);
    EXPECT_EQ(rgb.green, 0x66);
    EXPECT_EQ(rgb.blue, 0x33);
    // The three bytes are averaged: (1 + 2 + 3) / 3 = 2.0, and 0x000001 gives 1/3.
    EXPECT_EQ(api::ColorToHexRGB(0x00030201), 2.0);
    EXPECT_EQ(api::ColorToHexRGB(0x00000001), 1.0 / 3.0);

    const QPalette palette = QGuiApplication::palette();
    // The two system colours resolve to the palette's Base and Text colours. Other values with the
    // high bit set, or with a nonzero top byte, give nullopt.
    EXPECT_EQ(api::ColorToRGB(api::SystemWindowColor), api::fromQColor(palette.color(QPalette::Base)));
    EXPECT_EQ(api::ColorToRGB(api::SystemWindowTextColor), api::fromQColor(palette.color(QPalette::Text)));
    EXPECT_EQ(api::ColorToRGB(0x00123456), 0x00123456u);
    EXPECT_EQ(api::ColorToRGB(0x80000099), std::nullopt);
    EXPECT_EQ(api::ColorToRGB(0x01000000), std::nullopt);
    EXPECT_EQ(api::toQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(api::fromQColor(QColor(0x99, 0x66, 0x33)), 0x00336699u);
    EXPECT_EQ(api::toQColor(api::SystemWindowTextColor), palette.color(QPalette::Text).toRgb());
}

TEST(ApiText, TimerElapsedWrapsAtMidnight)
{
    EXPECT_EQ(api::TimerElapsed(10.0, 12.5), 2.5);
    // Across midnight, the elapsed time is 86400 - 86399 + 1 = 2 seconds.
    EXPECT_EQ(api::TimerElapsed(86399.0, 1.0), 2.0);
    EXPECT_EQ(api::TimerElapsed(5.0, 5.0), 0.0);
    const double stamp = api::TimerStamp();
    // TimerStamp stores its result for LastTimer, in seconds since midnight.
    EXPECT_EQ(api::LastTimer(), stamp);
    EXPECT_GE(stamp, 0.0);
    EXPECT_LT(stamp, 86400.0);
}

TEST(ApiText, PauseWithAbortSetReturnsAfterOneRoundOfEvents)
{
    int ticks = 0;
    QTimer::singleShot(0, [&] { ++ticks; });
    const bool abort = true;
    // With abort already set, Pause handles pending events once, so the zero-delay timer fires,
    // and then it returns without waiting the 3600 seconds.
    api::Pause(3600.0, abort, 1);
    EXPECT_EQ(ticks, 1);
}

TEST(ApiText, PauseEndsWhenAnEventSetsTheAbortFlag)
{
    bool abort = false;
    // The timer sets the flag during the pause, which ends it long before its length.
    QTimer::singleShot(5, [&] { abort = true; });
    api::Pause(3600.0, abort, 1);
    EXPECT_TRUE(abort);
}

TEST(ApiText, Crc32TagOfAnsiBytes)
{
    // The tag is "k" followed by the CRC-32 of the text's ANSI bytes, written as a signed decimal.
    EXPECT_EQ(api::CRC32Tag(u"123456789"), QStringLiteral("k-873187034"));
    EXPECT_EQ(api::CRC32Tag(u""), QStringLiteral("k0"));
    EXPECT_EQ(api::CRC32Tag(u"a"), QStringLiteral("k-390611389")); // 0xE8B7BE43
    // Code page 1251 can encode the Cyrillic letters, and 1252 turns them into '?'. Code page 0 is
    // set again at the end so that other tests are unaffected.
    Ansi::setCodePage(1251);
    const QString cyrillic = api::CRC32Tag(u"Сеть");
    EXPECT_EQ(cyrillic, api::CRC32Tag(u"Сеть"));
    Ansi::setCodePage(1252);
    EXPECT_NE(api::CRC32Tag(u"Сеть"), cyrillic); // all four letters are '?' here
    EXPECT_EQ(api::CRC32Tag(u"Сеть"), api::CRC32Tag(u"????"));
    Ansi::setCodePage(0);
}

// Records each path instead of playing it. It holds a reference to the test's list, so the player
// is removed before that list goes out of scope.
class RecordingPlayer : public SoundPlayer {
public:
    explicit RecordingPlayer(QStringList &played) : played_(played) {}
    void playFile(const QString &path) override { played_ << path; }

private:
    QStringList &played_;
};

TEST(ApiText, PlaySoundFileGoesToTheInstalledPlayer)
{
    QStringList played;
    Sound::setPlayer(std::make_unique<RecordingPlayer>(played));
    api::PlaySoundFile(QStringLiteral("/opt/korvanlet/event.wav"));
    Sound::setPlayer(nullptr);
    EXPECT_EQ(played, QStringList{QStringLiteral("/opt/korvanlet/event.wav")});
}

} // namespace
