#include "platform/PointerWatch.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

struct PointerWatch::Connection {
    Display *dpy = nullptr;
    Window root = 0;
    int xiOpcode = -1;
    bool keyEvents = false; // raw key events whoever grabs the keys
    int xkbEventType = -1;  // none without the keyboard extension
    Atom activeWindow = None;
    std::unique_ptr<QSocketNotifier> notifier;

    explicit Connection(Display *display) : dpy(display), root(DefaultRootWindow(display)) {}
    ~Connection()
    {
        notifier.reset();
        XCloseDisplay(dpy);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Raw events come from the devices themselves, whichever window has the pointer or a grab.
    void selectRaw(bool buttons, bool motion, bool keys) const
    {
        if (xiOpcode < 0)
            return;
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (buttons) {
            XISetMask(bits.data(), XI_RawButtonPress);
            XISetMask(bits.data(), XI_RawButtonRelease);
        }
        if (motion)
            XISetMask(bits.data(), XI_RawMotion);
        if (keys) {
            XISetMask(bits.data(), XI_RawKeyPress);
            XISetMask(bits.data(), XI_RawKeyRelease);
        }
        XIEventMask mask{XIAllMasterDevices, int(bits.size()), bits.data()};
        XISelectEvents(dpy, root, &mask, 1);
        XFlush(dpy);
    }
};

PointerWatch::PointerWatch()
{
    // A second connection to the display of the program's X11 platform (none on other platforms):
    // reading it never takes events away from Qt's.
    const auto *x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr)
        return;
    Display *dpy = XOpenDisplay(DisplayString(x11->display()));
    if (dpy == nullptr)
        return;
    m_x = std::make_unique<Connection>(dpy);
    int event = 0;
    int error = 0;
    // From 2.1 on, raw events come also while another client grabs the device or the key.
    int major = 2;
    int minor = 2;
    if (XQueryExtension(dpy, "XInputExtension", &m_x->xiOpcode, &event, &error) == False
        || XIQueryVersion(dpy, &major, &minor) != Success)
        m_x->xiOpcode = -1;
    m_x->keyEvents = m_x->xiOpcode >= 0 && (major > 2 || minor >= 1);
    int xkbOpcode = 0;
    int xkbEvent = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (XkbQueryExtension(dpy, &xkbOpcode, &xkbEvent, &error, &major, &minor) != False)
        m_x->xkbEventType = xkbEvent;
    m_x->activeWindow = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    XSelectInput(dpy, m_x->root, PropertyChangeMask);
    m_x->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
    connect(m_x->notifier.get(), &QSocketNotifier::activated, this, &PointerWatch::readEvents);
}

PointerWatch::~PointerWatch() = default;

bool PointerWatch::hasDisplay() const
{
    return m_x != nullptr;
}

void PointerWatch::setWatched(bool buttons, bool motion)
{
    if (!m_x || (buttons == m_buttons && motion == m_motion))
        return;
    const bool motionChanged = motion != m_motion;
    m_buttons = buttons;
    m_motion = motion;
    m_x->selectRaw(buttons, motion, m_keys);
    if (motionChanged)
        selectWindowEvents();
}

bool PointerWatch::hasKeyEvents() const
{
    return m_x && m_x->keyEvents;
}

void PointerWatch::setKeysWatched(bool keys)
{
    if (!hasKeyEvents() || keys == m_keys)
        return;
    m_keys = keys;
    m_x->selectRaw(m_buttons, m_motion, keys);
}

void PointerWatch::setLayoutWatched(bool layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    if (!m_x || m_x->xkbEventType < 0)
        return;
    // The group is the layout: its state changes, and a new keyboard brings new layouts.
    XkbSelectEventDetails(m_x->dpy, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          layout ? XkbGroupStateMask : 0);
    XkbSelectEvents(m_x->dpy, XkbUseCoreKbd, XkbNewKeyboardNotifyMask, layout ? XkbNewKeyboardNotifyMask : 0);
    // In effect on return: a change another client makes from now on is reported. Events the wait
    // read meanwhile are in the queue, where the connection's socket no longer tells of them.
    XSync(m_x->dpy, False);
    if (XEventsQueued(m_x->dpy, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &PointerWatch::readEvents, Qt::QueuedConnection);
}

void PointerWatch::watchWindow(quint64 window)
{
    if (!m_x || window == 0 || window == m_window)
        return;
    m_window = window;
    selectWindowEvents();
}

void PointerWatch::selectWindowEvents()
{
    if (m_window == 0)
        return;
    const long pointer = m_motion ? EnterWindowMask | LeaveWindowMask | PointerMotionMask : NoEventMask;
    XSelectInput(m_x->dpy, Window(m_window), FocusChangeMask | pointer);
    XFlush(m_x->dpy);
}

bool PointerWatch::focusIn(const QList<quint64> &windows) const
{
    if (!m_x)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_x->dpy, &focus, &revert);
    // With the focus following the pointer (PointerRoot), the keyboard leaves with the pointer:
    // no window holds it.
    if (focus == PointerRoot)
        return false;
    // Up from the focus window to the top: a program's window may hold the focus in a child.
    while (focus != None && focus != m_x->root) {
        if (windows.contains(quint64(focus)))
            return true;
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_x->dpy, focus, &rootReturn, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        focus = parent;
    }
    return false;
}

void PointerWatch::readEvents()
{
    bool anything = false;
    bool keys = false;
    bool layout = false;
    while (XPending(m_x->dpy) > 0) {
        XEvent event;
        XNextEvent(m_x->dpy, &event);
        if (event.type == m_x->xkbEventType) {
            layout = layout || m_layout;
            continue;
        }
        switch (event.type) {
        case GenericEvent:
            if (event.xcookie.extension != m_x->xiOpcode)
                break;
            if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease)
                keys = keys || m_keys;
            else
                anything = true;
            break;
        case PropertyNotify:
            anything = anything || event.xproperty.atom == m_x->activeWindow;
            break;
        case FocusIn:
        case FocusOut:
        case EnterNotify:
        case LeaveNotify:
        case MotionNotify:
            anything = true;
            break;
        default:
            break;
        }
    }
    if (keys)
        emit keysChanged();
    if (layout)
        emit layoutChanged();
    if (anything)
        emit changed();
}
