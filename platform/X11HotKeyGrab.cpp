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

X11HotKeyGrab::X11HotKeyGrab(quint32 root) : m_root(root)
{
    m_release.setSingleShot(true);
    m_release.setInterval(RepeatWaitMs);
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (m_handler)
            m_handler();
    });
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

HotKeyGrabber::Grab X11HotKeyGrab::grab(const QList<int> &keycodes, quint16 modifiers, quint16 numLock)
{
    release();
    xcb_connection_t *connection = qtConnection();
    if (connection == nullptr || keycodes.isEmpty())
        return HotKeyGrabber::Grab::Unavailable;
    m_keycodes = keycodes;
    m_modifiers = modifiers;
    m_numLock = numLock;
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
    m_release.stop();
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
    if (type == XCB_KEY_PRESS) {
        // A held key repeats as a release and a press at the same time: that release was none.
        if (m_release.isActive() && key->time == m_releaseTime && key->detail == m_releaseKey)
            m_release.stop();
        return true;
    }
    // As the poll did: the combination is complete when its main key goes up with the modifier
    // still down. The state holds the modifiers just before the event.
    if ((key->state & m_modifiers) == m_modifiers) {
        m_releaseTime = key->time;
        m_releaseKey = key->detail;
        m_release.start();
    }
    return true;
}
