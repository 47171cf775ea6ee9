#include "platform/X11HotKeyGrab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Qt's own connection while the application lives on the X11 platform; nullptr otherwise.
xcb_connection_t *qtConnection()
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

} // namespace

bool GrabbedPresses::press(quint8 key, quint32 time)
{
    const bool same = key == m_key;
    // Time stamps wrap after 49 days: the difference is taken modulo 2^32.
    const bool repeat = same && (m_down || (m_released && time == m_releasedAt && time - m_pressedAt >= m_repeatDelay));
    m_key = key;
    m_down = true;
    m_released = false;
    if (repeat)
        return false;
    m_pressedAt = time;
    return true;
}

void GrabbedPresses::release(quint8 key, quint32 time)
{
    if (key != m_key)
        return;
    m_down = false;
    m_released = true;
    m_releasedAt = time;
}

X11HotKeyGrab::X11HotKeyGrab(quint32 root) : m_root(root)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyGrab::~X11HotKeyGrab()
{
    release();
}

QList<quint16> X11HotKeyGrab::lockVariants() const
{
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLock != 0)
        variants << m_numLock << quint16(m_numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

HotKeyGrabber::Grab X11HotKeyGrab::grab(const QList<int> &keycodes, quint16 modifiers, quint16 numLock,
                                        quint32 repeatDelay)
{
    release();
    xcb_connection_t *connection = qtConnection();
    if (connection == nullptr || keycodes.isEmpty())
        return HotKeyGrabber::Grab::Unavailable;
    m_keycodes = keycodes;
    m_modifiers = modifiers;
    m_numLock = numLock;
    m_presses = GrabbedPresses(repeatDelay);
    // Checked requests: a combination another client holds comes back as BadAccess here, not as
    // an error event in Qt's queue.
    QList<xcb_void_cookie_t> requests;
    for (const int keycode : keycodes) {
        for (const quint16 locks : lockVariants())
            requests << xcb_grab_key_checked(connection, 0, m_root, quint16(modifiers | locks), xcb_keycode_t(keycode),
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    HotKeyGrabber::Grab result = HotKeyGrabber::Grab::Held;
    for (const xcb_void_cookie_t request : requests) {
        const std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(connection, request));
        if (error && result == HotKeyGrabber::Grab::Held)
            result = error->error_code == XCB_ACCESS ? HotKeyGrabber::Grab::Taken : HotKeyGrabber::Grab::Unavailable;
    }
    if (result != HotKeyGrabber::Grab::Held)
        release();
    return result;
}

void X11HotKeyGrab::release()
{
    xcb_connection_t *connection = qtConnection();
    if (connection != nullptr) {
        // Ungrabbing touches only this client's grabs: one another client holds stays its own.
        for (const int keycode : std::as_const(m_keycodes)) {
            for (const quint16 locks : lockVariants())
                xcb_ungrab_key(connection, xcb_keycode_t(keycode), m_root, quint16(m_modifiers | locks));
        }
        xcb_flush(connection);
    }
    m_keycodes.clear();
}

bool X11HotKeyGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_keycodes.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release share one layout; the grab sends both to the root window.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->event != m_root || !m_keycodes.contains(key->detail))
        return false;
    // The grab takes the key only when it goes down with the modifier; from then on the keyboard
    // is the program's until the key goes up, in whichever order the keys are let go. Each new
    // press completes the combination.
    if (type == XCB_KEY_RELEASE) {
        m_presses.release(key->detail, key->time);
        return true;
    }
    // The handler runs from the event loop, outside Qt's reading of the X events; a handler taken
    // away meanwhile is not run.
    if (m_presses.press(key->detail, key->time)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_handler)
                    m_handler();
            },
            Qt::QueuedConnection);
    }
    return true;
}
