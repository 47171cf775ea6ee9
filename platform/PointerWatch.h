#pragma once

#include <QList>
#include <QObject>

#include <memory>

// Tells a poller when the pointer, its buttons, the keys, the keyboard layout or the keyboard focus
// may have changed, so that it can sleep while nobody touches the desktop. On X11 it listens on a
// connection of its own: raw button presses and releases, pointer motion and key presses and
// releases anywhere while asked for (also while another program grabs them), changes of the
// keyboard's layout (its group) while asked for, changes of the window manager's active window, and
// the pointer and focus events of the windows handed to it. Elsewhere (no X server, another Qt
// platform) it never reports anything and holds no focus.
class PointerWatch : public QObject {
    Q_OBJECT

public:
    PointerWatch();
    ~PointerWatch() override;
    PointerWatch(const PointerWatch &) = delete;
    PointerWatch &operator=(const PointerWatch &) = delete;

    [[nodiscard]] bool hasDisplay() const;
    // Button presses and releases anywhere on the screen, and motion anywhere and over the
    // watched window, are reported while on; both off at first.
    void setWatched(bool buttons, bool motion);
    // The server reports key presses and releases anywhere, whoever grabs them.
    [[nodiscard]] bool hasKeyEvents() const;
    // Key presses and releases anywhere are reported while on; off at first.
    void setKeysWatched(bool keys);
    // Changes of the active keyboard layout, and a new keyboard, are reported while on; off at
    // first.
    void setLayoutWatched(bool layout);
    [[nodiscard]] bool layoutWatched() const { return m_layout; }
    // Reports the focus changes of this window (a native window id) and, while motion is watched,
    // the pointer entering, leaving and moving over it: unlike the raw motion, these come for a
    // pointer moved by a program too.
    void watchWindow(quint64 window);
    // The X input focus lies in one of these windows (native ids) or in a window inside one.
    [[nodiscard]] bool focusIn(const QList<quint64> &windows) const;

signals:
    // Something may have changed: the pointer moved, a button went down or up, or the focus or
    // the active window changed.
    void changed();
    // A key went down or up somewhere on the desktop (one report for the events read at once).
    void keysChanged();
    // The keyboard's active layout or its list of layouts changed (one report for the events read
    // at once).
    void layoutChanged();

private:
    void readEvents();
    void selectWindowEvents();

    struct Connection;
    std::unique_ptr<Connection> m_x;
    bool m_buttons = false;
    bool m_motion = false;
    bool m_keys = false;
    bool m_layout = false;
    quint64 m_window = 0;
};
