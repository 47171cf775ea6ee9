#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop as the program reads and drives it: global key and button state, the pointer,
// synthetic input, keyboard layouts, the active window and the pointer's shape. Each is a
// small interface so that logic can be tested with a fake; X11Input is the real one.

// State of keys and mouse buttons by Windows virtual-key code (1 left, 2 right and 4 middle
// button, 16 Shift, 17 Ctrl, 18 Alt, ...).
class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    // The global state, read from the server at the moment of the call.
    [[nodiscard]] virtual bool isKeyDown(int virtualKey) const = 0;
    // The key as the program's own input has it: down from the press event the program has
    // handled until its release event. A key pressed for another program, or whose event is still
    // on its way, is up; mouse buttons are never down here.
    [[nodiscard]] virtual bool isKeyDownInProgram(int virtualKey) const = 0;
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    // Pointer position on the screen in logical pixels.
    [[nodiscard]] virtual QPoint pointerPosition() const = 0;
};

// Synthetic input as if the user typed or clicked, delivered to whatever window has the focus.
class InputSender {
public:
    virtual ~InputSender() = default;
    // A key by virtual-key code; false when the key cannot be sent.
    [[nodiscard]] virtual bool sendKey(int virtualKey, bool press) = 0;
    // A mouse button: 1 left, 2 middle, 3 right (logical buttons, after any pointer mapping).
    [[nodiscard]] virtual bool sendButton(int button, bool press) = 0;
};

// Keyboard layouts are the keyboard's groups. The group is global to the desktop, not per window;
// desktops that switch layouts through an input-method framework may override a group change.
class KeyboardLayoutSource {
public:
    virtual ~KeyboardLayoutSource() = default;
    // Number of layouts, at least 1.
    [[nodiscard]] virtual int layoutCount() const = 0;
    // Index of the active layout, 0 to layoutCount() - 1.
    [[nodiscard]] virtual int currentLayout() const = 0;
    [[nodiscard]] virtual bool selectLayout(int index) = 0;
    // Layout codes ("us", "ru") in layout order; may be empty when the desktop does not name them.
    [[nodiscard]] virtual QStringList layoutCodes() const = 0;
};

class ForegroundSource {
public:
    virtual ~ForegroundSource() = default;
    // Native id of the desktop's active window, 0 when none is known.
    [[nodiscard]] virtual quint64 activeWindow() const = 0;
    // Asks the window manager to activate the window as a pager would (stronger than a program's
    // own request, which focus-stealing prevention may turn into a flashing task bar entry).
    [[nodiscard]] virtual bool requestActivation(quint64 window) = 0;
    // Theme name of the pointer's current shape ("left_ptr", "xterm", ...); empty when unknown.
    [[nodiscard]] virtual QString cursorName() const = 0;
    // Where the window stands now by the display server, with its window manager's frame; empty
    // when unknown. A window manager may refuse a move without the toolkit noticing.
    [[nodiscard]] virtual std::optional<QRect> windowFrame(quint64 window) const = 0;
    // Whether the display server shows the window (it and the windows holding it are mapped);
    // empty when unknown. A window manager minimises a window by taking it off the screen;
    // without one a request to minimise is never carried out and the window stays.
    [[nodiscard]] virtual std::optional<bool> windowViewable(quint64 window) const = 0;
};

// A key combination taken from the whole desktop: while it is held, its key events come to this
// program alone and never reach the window that has the keyboard focus.
class HotKeyGrabber {
public:
    enum class Grab {
        Held,       // the combination is this program's
        Taken,      // another program holds it
        Unavailable // no X11 display, or a key or modifier the keyboard does not have
    };
    virtual ~HotKeyGrabber() = default;
    // Takes the main key (a virtual-key code) with the modifier (16 Shift, 17 Ctrl, 18 Alt, 91 Win),
    // also while Caps Lock or Num Lock is on, in place of the combination held before.
    [[nodiscard]] virtual Grab grabHotKey(int virtualKey, int modifier) = 0;
    // Gives the held combination back; nothing when none is held.
    virtual void releaseHotKey() = 0;
    // Runs from the event loop at each press of the held combination, however short, whichever
    // key is let go first; the key repeat of a held combination is no new press.
    virtual void setHotKeyHandler(std::function<void()> handler) = 0;
};

class DesktopInput : public KeyStateSource,
                     public PointerSource,
                     public InputSender,
                     public KeyboardLayoutSource,
                     public ForegroundSource,
                     public HotKeyGrabber {};
