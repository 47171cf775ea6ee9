/*
 * Answers keyboard, mouse and layout questions by asking the DesktopInput service in the current
 * desktop state, so a test's fake input stands in for the desktop. Key and button numbers are the
 * virtual-key codes the header lists and go straight to isKeyDown; only the middle mouse button is
 * mapped, from 3 to 4. Layouts are kept as handles (index plus one) in the shared KeyboardLayouts
 * list. LoadKeyboardLayouts must run before GetLayoutIndex can find anything, and
 * SwitchKeyboardLayout turns a handle back into an index.
 */
#include "foundation/api_input.h"

#include "foundation/api_desktop.h"

#include <QHash>
#include <QLocale>

namespace api {
namespace {

constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkMenu = 18;
constexpr int KeyDownBits = -32768;

// Looked up on each call, so a state installed later by ScopedDesktopState takes effect at once.
DesktopInput &input()
{
    return *desktop().input;
}

} // namespace

bool IsShiftDown()
{
    return input().isKeyDown(VkShift);
}

bool IsCtrlDown()
{
    return input().isKeyDown(VkControl);
}

bool IsAltDown()
{
    return input().isKeyDown(VkMenu);
}

bool IsKeyDown(int mouseButton)
{
    switch (mouseButton) {
    case 1: return input().isKeyDown(1);
    case 2: return input().isKeyDown(2);
    // The middle button is argument 3 but key code 4.
    case 3: return input().isKeyDown(4);
    default: return false;
    }
}

int KeyPressed(int key, bool withMouse, const QList<int> &ignored)
{
    // A non-zero key is checked alone; withMouse and ignored then have no effect.
    if (key != 0)
        return input().isKeyDown(key) ? KeyDownBits : 0;
    int pressed = 0;
    // Codes 1 to 4 are the mouse buttons, skipped unless withMouse. The loop always runs to 127,
    // so the highest held code wins: Shift (16) and A (65) held together give 65.
    for (int vk = withMouse ? 1 : 5; vk <= 127; ++vk) {
        if (!ignored.contains(vk) && input().isKeyDown(vk))
            pressed = vk;
    }
    return pressed;
}

bool MouseButtonsSwapped()
{
    return false;
}

void GetCursorXY(double &x, double &y)
{
    const QPoint pos = input().pointerPosition();
    x = pos.x();
    y = pos.y();
}

void SimulateClick()
{
    (void)input().sendButton(1, false);
}

void LoadKeyboardLayouts()
{
    QList<int> &layouts = desktop().KeyboardLayouts;
    // Cleared first, so loading again does not repeat handles.
    layouts.clear();
    const int count = input().layoutCount();
    // Three layouts give the handles 1, 2 and 3.
    for (int i = 0; i < count; ++i)
        layouts.append(i + 1);
}

const QList<int> &KeyboardLayouts()
{
    return desktop().KeyboardLayouts;
}

int GetWindowKeyboardLayout(const QWidget *)
{
    // Shifted by one to match the handles in KeyboardLayouts.
    return input().currentLayout() + 1;
}

QString LayoutLanguage(const QString &layoutCode)
{
    // Where a layout's code is a country rather than a language, or the language's own
    // abbreviation starts differently.
    static const QHash<QString, QString> languages{
        {QStringLiteral("us"), QStringLiteral("EN")}, {QStringLiteral("gb"), QStringLiteral("EN")},
        {QStringLiteral("au"), QStringLiteral("EN")}, {QStringLiteral("ie"), QStringLiteral("EN")},
        {QStringLiteral("nz"), QStringLiteral("EN")}, {QStringLiteral("za"), QStringLiteral("EN")},
        {QStringLiteral("ca"), QStringLiteral("FR")}, {QStringLiteral("be"), QStringLiteral("FR")},
        {QStringLiteral("at"), QStringLiteral("DE")}, {QStringLiteral("ch"), QStringLiteral("DE")},
        {QStringLiteral("ua"), QStringLiteral("UK")}, {QStringLiteral("by"), QStringLiteral("BE")},
        {QStringLiteral("kz"), QStringLiteral("KK")}, {QStringLiteral("cz"), QStringLiteral("CS")},
        {QStringLiteral("se"), QStringLiteral("SV")}, {QStringLiteral("dk"), QStringLiteral("DA")},
        {QStringLiteral("ee"), QStringLiteral("ET")}, {QStringLiteral("gr"), QStringLiteral("EL")},
        {QStringLiteral("il"), QStringLiteral("HE")}, {QStringLiteral("rs"), QStringLiteral("SR")},
        {QStringLiteral("si"), QStringLiteral("SL")}, {QStringLiteral("ir"), QStringLiteral("FA")},
        {QStringLiteral("ge"), QStringLiteral("KA")}, {QStringLiteral("am"), QStringLiteral("HY")},
        {QStringLiteral("vn"), QStringLiteral("VI")}, {QStringLiteral("kr"), QStringLiteral("KO")},
        {QStringLiteral("cn"), QStringLiteral("CH")}, {QStringLiteral("br"), QStringLiteral("PT")},
        {QStringLiteral("latam"), QStringLiteral("ES")},
    };
    const QString code = layoutCode.trimmed().toLower();
    // Example: " CA " becomes "ca" and gives "FR"; "ru" is not in the table and gives "RU"; a
    // one-letter code gives that letter alone.
    return languages.value(code, code.left(2).toUpper());
}

QString GetLayoutLanguage(const QWidget *)
{
    const QStringList codes = input().layoutCodes();
    const int current = input().currentLayout();
    // An index outside the list of names, such as -1, falls back to the system language.
    if (current >= 0 && current < codes.size())
        return LayoutLanguage(codes.at(current));
    // No names from the desktop: the user's own language.
    const QString own = QLocale::languageToCode(QLocale::system().language(), QLocale::ISO639Part1);
    // A language without a two-letter code gives "EN".
    return own.size() == 2 ? own.toUpper() : QStringLiteral("EN");
}

int GetLayoutIndex(const QWidget *window)
{
    const int current = GetWindowKeyboardLayout(window);
    const QList<int> &layouts = desktop().KeyboardLayouts;
    const qsizetype i = layouts.indexOf(current);
    // Not found also covers an empty list, as when the layouts were never loaded.
    if (i < 0)
        return 0;
    // Example: handles 1, 2, 3 with 3 active give 1; with 1 active they give 2.
    return i + 1 < layouts.size() ? layouts.at(i + 1) : layouts.first();
}

void SwitchKeyboardLayout(const QWidget *window, int layout)
{
    if (layout == 0)
        layout = GetLayoutIndex(window);
    // A 0 from GetLayoutIndex (active layout not found) switches nothing; a handle is turned back
    // into the index selectLayout takes.
    if (layout > 0)
        (void)input().selectLayout(layout - 1);
}

} // namespace api
