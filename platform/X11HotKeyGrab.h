#pragma once

#include "platform/DesktopInput.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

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
    // Taken when another client holds any of these; then nothing is held.
    [[nodiscard]] HotKeyGrabber::Grab grab(const QList<int> &keycodes, quint16 modifiers, quint16 numLock);
    void release();
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // How long a release of the main key waits for the press that would make it a key repeat.
    static constexpr int RepeatWaitMs = 30;

    [[nodiscard]] QList<quint16> lockVariants() const;

    quint32 m_root;
    QList<int> m_keycodes;
    quint16 m_modifiers = 0;
    quint16 m_numLock = 0;
    std::function<void()> m_handler;
    // Runs the handler once a release has waited RepeatWaitMs without its repeat.
    QTimer m_release;
    quint32 m_releaseTime = 0;
    quint8 m_releaseKey = 0;
};
