#include "foundation/api_text.h"

#include "foundation/Ansi.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "platform/Checksum.h"
#include "platform/Sound.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QElapsedTimer>
#include <QThread>

namespace api {
namespace {

constexpr double SecondsPerDay = 86400.0;

double g_lastTimer = 0.0;

std::optional<QPalette::ColorRole> systemColorRole(OleColor colour)
{
    switch (colour) {
    case 0x80000004: return QPalette::Window;          // menu
    case 0x80000005: return QPalette::Base;            // window background
    case 0x80000008: return QPalette::Text;            // window text
    case 0x8000000D: return QPalette::Highlight;
    case 0x8000000E: return QPalette::HighlightedText;
    case 0x8000000F: return QPalette::Button;          // button face
    case 0x80000010: return QPalette::Mid;             // button shadow
    case 0x80000011: return QPalette::PlaceholderText; // grey text
    case 0x80000012: return QPalette::ButtonText;
    case 0x80000017: return QPalette::ToolTipText;
    case 0x80000018: return QPalette::ToolTipBase;
    default: return std::nullopt;
    }
}

} // namespace

QString TrimChars(QStringView text, QStringView chars)
{
    const qsizetype length = text.size();
    if (length == 0)
        return {};
    const qsizetype half = length / 2 + 1;
    // 1-based positions as the scans are defined.
    qsizetype start = 0;
    for (qsizetype i = 1; i <= half && i <= length && chars.contains(text[i - 1]); ++i)
        start = i;
    qsizetype end = length + 1;
    for (qsizetype i = length; i >= half && chars.contains(text[i - 1]); --i)
        end = i;
    if (end - start - 1 <= 0)
        return {};
    return text.mid(start, end - start - 1).toString();
}

double SafeVal(QStringView value, const QLocale &locale)
{
    if (const auto number = VbConv::ToDouble(value, locale))
        return *number;
    return value.isEmpty() ? 0.0 : -1.0;
}

QString Capitalize(QStringView text)
{
    QString result = text.toString();
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

QColor toQColor(OleColor colour)
{
    const Rgb rgb = ColorToBytes(ColorToRGB(colour).value_or(colour));
    return QColor(rgb.red, rgb.green, rgb.blue);
}

OleColor fromQColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return static_cast<OleColor>(rgb.red()) | static_cast<OleColor>(rgb.green()) << 8
           | static_cast<OleColor>(rgb.blue()) << 16;
}

Rgb ColorToBytes(OleColor colour)
{
    return {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
            static_cast<int>(colour >> 16 & 0xFF)};
}

std::optional<OleColor> ColorToRGB(OleColor colour)
{
    if (colour >> 24 == 0)
        return colour;
    const auto role = systemColorRole(colour);
    if (!role)
        return std::nullopt;
    return fromQColor(QGuiApplication::palette().color(QPalette::Active, *role));
}

QString ColorToHex(OleColor colour, bool reversed)
{
    const Rgb rgb = ColorToBytes(colour);
    const auto hex = [](int byte) { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); };
    return reversed ? hex(rgb.blue) + hex(rgb.green) + hex(rgb.red) : hex(rgb.red) + hex(rgb.green) + hex(rgb.blue);
}

double ColorToHexRGB(OleColor colour)
{
    const Rgb rgb = ColorToBytes(ColorToRGB(colour).value_or(colour));
    return (rgb.red + rgb.green + rgb.blue) / 3.0;
}

double TimerStamp()
{
    g_lastTimer = VbDate::Timer();
    return g_lastTimer;
}

double LastTimer()
{
    return g_lastTimer;
}

double TimerElapsed(double start, double now)
{
    return now < start ? now + SecondsPerDay - start : now - start;
}

void Pause(double seconds, const bool &abort, int intervalMs)
{
    // Time actually waited, not the time of day, which tests may hold still.
    QElapsedTimer waited;
    waited.start();
    do {
        QThread::msleep(static_cast<unsigned long>(std::max(intervalMs, 0)));
        QCoreApplication::processEvents();
    } while (waited.elapsed() <= seconds * 1000.0 && !abort);
}

void Pause(double seconds)
{
    const bool never = false;
    Pause(seconds, never);
}

QString CRC32Tag(QStringView text)
{
    const auto crc = static_cast<qint32>(Checksum::crc32(Ansi::toAnsi(text)));
    return u'k' + QString::number(crc);
}

void PlaySoundFile(const QString &path)
{
    Sound::player().playFile(path);
}

} // namespace api
