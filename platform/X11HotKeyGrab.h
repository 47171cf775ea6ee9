#pragma once

#include "platform/DesktopInput.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <functional>

// Tells the real presses of a grabbed key from the key repeat's. The server repeats a held key
// as a release and a press with one time stamp, the first once the key has been held for the
// repeat delay; a program may release a key and press it again within one millisecond too, so
// only such a pair after the delay is a repeat. A press of a key still down is one as well.
class GrabbedPresses {
public:
    // repeatDelay: the server's repeat delay in milliseconds; 0 takes every release and press at
    // one time for a repeat.
    explicit GrabbedPresses(quint32 repeatDelay = 0) : m_repeatDelay(repeatDelay) {}
    // True when this press is a new press of the key.
    [[nodiscard]] bool press(quint8 key, quint32 time);
    void release(quint8 key, quint32 time);

private:
    quint32 m_repeatDelay;
    quint8 m_key = 0;
    bool m_down = false;
    bool m_released = false;
    quint32 m_pressedAt = 0;
    quint32 m_releasedAt = 0;
};

// One key combination grabbed on the root window through the connection Qt reads: the server
// then sends its key events to the program as events of the root window, which no window of the
// program receives, and no longer to the window with the focus. Needs the X11 platform.
class X11HotKeyGrab final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11HotKeyGrab(quint32 root);
    ~X11HotKeyGrab() override;
    X11HotKeyGrab(const X11HotKeyGrab &) = delete;
    X11HotKeyGrab &operator=(const X11HotKeyGrab &) = delete;

    // Grabs each keycode with the modifier mask, alone and with Caps Lock, Num Lock (numLock: its
    // modifier mask, 0 when the keyboard has none) and both, in place of the grab held before.
    // Taken when another client holds any of these; then nothing is held. repeatDelay: the
    // server's key repeat delay in milliseconds (0 when unknown).
    [[nodiscard]] HotKeyGrabber::Grab grab(const QList<int> &keycodes, quint16 modifiers, quint16 numLock,
                                           quint32 repeatDelay);
    void release();
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    [[nodiscard]] QList<quint16> lockVariants() const;

    quint32 m_root;
    QList<int> m_keycodes;
    quint16 m_modifiers = 0;
    quint16 m_numLock = 0;
    std::function<void()> m_handler;
    GrabbedPresses m_presses;
};
