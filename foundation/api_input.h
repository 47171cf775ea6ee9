#pragma once

#include <QList>
#include <QString>

class QWidget;

// Keyboard, mouse and keyboard layouts. Key codes are Windows virtual-key codes (1 left, 2 right,
// 4 middle button, 16 Shift, 17 Ctrl, 18 Alt); positions are screen pixels.
namespace api {

// Whether the key is held at this moment, anywhere on the desktop.
[[nodiscard]] bool IsShiftDown();
[[nodiscard]] bool IsCtrlDown();
[[nodiscard]] bool IsAltDown();

// Mouse button 1 left, 2 right, 3 middle; false for any other argument.
[[nodiscard]] bool IsKeyDown(int mouseButton);

// With a key code: -32768 when that key is down, else 0. With 0: the highest code from 1 (with
// mouse buttons) or 5 up to 127 that is down and not ignored, else 0.
[[nodiscard]] int KeyPressed(int key, bool withMouse = false, const QList<int> &ignored = {});

// Always false: the X server reports logical buttons, already after a left-handed mapping.
[[nodiscard]] bool MouseButtonsSwapped();

// The pointer position in screen pixels.
void GetCursorXY(double &x, double &y);

// Releases the primary mouse button, ending a press in progress (no press is sent).
void SimulateClick();

// Fills KeyboardLayouts with the installed layouts.
void LoadKeyboardLayouts();

// The layouts filled by LoadKeyboardLayouts (handles: layout index + 1).
[[nodiscard]] const QList<int> &KeyboardLayouts();

// The active layout. The layout is global to the desktop, so the window does not matter.
[[nodiscard]] int GetWindowKeyboardLayout(const QWidget *window = nullptr);

// Two upper-case letters for the active layout's language ("EN", "RU").
[[nodiscard]] QString GetLayoutLanguage(const QWidget *window = nullptr);

// The language abbreviation of a layout code ("us" -> "EN", "ua" -> "UK"); the first two letters
// upper-cased for codes the table does not know.
[[nodiscard]] QString LayoutLanguage(const QString &layoutCode);

// The layout after the active one in KeyboardLayouts, wrapping round; 0 when not found.
[[nodiscard]] int GetLayoutIndex(const QWidget *window = nullptr);

// Switches to the given layout, or to the next one (GetLayoutIndex) when none is given.
void SwitchKeyboardLayout(const QWidget *window = nullptr, int layout = 0);

} // namespace api
