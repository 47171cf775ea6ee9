#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <concepts>
#include <optional>
#include <ranges>

class QColor;

// Text, number, colour, array and timing helpers.
namespace api {

// Upper bound of a possibly empty sequence: size - 1, so -1 when empty. Loops over a sequence
// run from 0 to ArrayUBound.
template <typename Sequence>
[[nodiscard]] qsizetype ArrayUBound(const Sequence &sequence)
{
    return static_cast<qsizetype>(std::ranges::size(sequence)) - 1;
}

// The text without listed characters at both ends. The leading scan covers only positions
// 1 .. length/2 + 1 and the trailing scan only positions length .. length/2 + 1, so a run longer
// than half the text is only partly removed ("""""" + "x" with '"' keeps two quotes).
[[nodiscard]] QString TrimChars(QStringView text, QStringView chars);

// Tolerant number of a text: the locale's and then the C number format; a non-numeric text
// gives -1 when it is not empty and 0 when it is empty.
[[nodiscard]] double SafeVal(QStringView value, const QLocale &locale = QLocale());

// First character in upper case, the rest unchanged.
[[nodiscard]] QString Capitalize(QStringView text);

inline constexpr qint64 ArrayMinStart = 2147483647;
inline constexpr qint64 ArrayMaxStart = -2147483647 - 1;

// Smallest element (strictly above limit when given); 2^31-1 when there is none.
template <std::ranges::input_range Range>
    requires std::is_arithmetic_v<std::ranges::range_value_t<Range>>
[[nodiscard]] auto ArrayMin(const Range &values,
                            std::optional<std::ranges::range_value_t<Range>> limit = std::nullopt)
{
    using T = std::ranges::range_value_t<Range>;
    static_assert(sizeof(T) >= 4, "the sentinel needs 32 bits");
    T result = static_cast<T>(ArrayMinStart);
    for (const T &value : values) {
        if (value < result && (!limit || value > *limit))
            result = value;
    }
    return result;
}

// Largest element (strictly below limit when given); -2^31 when there is none.
template <std::ranges::input_range Range>
    requires std::is_arithmetic_v<std::ranges::range_value_t<Range>>
[[nodiscard]] auto ArrayMax(const Range &values,
                            std::optional<std::ranges::range_value_t<Range>> limit = std::nullopt)
{
    using T = std::ranges::range_value_t<Range>;
    static_assert(sizeof(T) >= 4 && std::is_signed_v<T>, "the sentinel needs 32 signed bits");
    T result = static_cast<T>(ArrayMaxStart);
    for (const T &value : values) {
        if (value > result && (!limit || value < *limit))
            result = value;
    }
    return result;
}

// Colours as Windows keeps them: 0x00BBGGRR, red in the lowest byte. A value with the high bit
// set names a system colour (0x80000000 + index).
using OleColor = quint32;
inline constexpr OleColor SystemWindowColor = 0x80000005;
inline constexpr OleColor SystemWindowTextColor = 0x80000008;

// Conversion at the Qt edge; system colours come from the application palette.
[[nodiscard]] QColor toQColor(OleColor colour);
[[nodiscard]] OleColor fromQColor(const QColor &colour);

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The three low bytes of a colour.
[[nodiscard]] Rgb ColorToBytes(OleColor colour);

// Translates a system colour to its plain value; no value for a colour that cannot be translated.
[[nodiscard]] std::optional<OleColor> ColorToRGB(OleColor colour);

// Six upper-case hexadecimal digits: red, green, blue (web order), or blue, green, red reversed.
[[nodiscard]] QString ColorToHex(OleColor colour, bool reversed);

// The grey level (red + green + blue) / 3 of a colour, system colours translated first.
[[nodiscard]] double ColorToHexRGB(OleColor colour);

// The Windows version number the rest of the program tests for layered windows (major * 100 + minor).
[[nodiscard]] constexpr int GetOSVersion()
{
    return 600;
}

// Seconds since local midnight, with fractions; stored as LastTimer.
double TimerStamp();
[[nodiscard]] double LastTimer();

// Seconds from start to now, both seconds since midnight, across one midnight.
[[nodiscard]] double TimerElapsed(double start, double now);

// Waits, sleeping intervalMs at a time and letting pending events run in between, until more
// than seconds have passed or abort is set. Event handlers may run again inside it.
void Pause(double seconds, const bool &abort, int intervalMs = 10);
void Pause(double seconds);

// "k" followed by the CRC-32 of the text's ANSI bytes as a signed decimal number.
[[nodiscard]] QString CRC32Tag(QStringView text);

// Plays a sound file without blocking; stops the sound that plays. Silent when it cannot play.
void PlaySoundFile(const QString &path);

} // namespace api
