#include "foundation/api_text.h"

#include "platform/Sound.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// The procedures of api_text that need the desktop: colours, which may name a colour of the
// system's palette, and sound. They live apart from the text procedures so that a layer linking
// no window module (the database) pulls neither Qt Gui nor Qt Multimedia in with those.
namespace api {
namespace {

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

void PlaySoundFile(const QString &path)
{
    Sound::player().playFile(path);
}

} // namespace api
