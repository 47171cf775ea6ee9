#pragma once

#include "platform/DesktopInput.h"

#include <QByteArray>
#include <QList>

#include <memory>

class ReceivedKeys;
class X11HotKeyGrab;

// The X11 implementation over its own connection to the X server. Without a display (another Qt
// platform such as offscreen, or no server) nothing is pressed, there is one layout, the pointer
// is where Qt says, and everything that would act does nothing and reports false. The program's
// own key state follows the key events of the application it is created in. The hot key is
// grabbed through the connection of the program's X11 platform.
class X11Input final : public DesktopInput {
public:
    // Connects to the display the program's X11 platform uses; no connection on other platforms.
    X11Input();
    // Connects to the named display ("" = $DISPLAY) whatever the Qt platform.
    explicit X11Input(const QByteArray &displayName);
    ~X11Input() override;
    X11Input(const X11Input &) = delete;
    X11Input &operator=(const X11Input &) = delete;

    [[nodiscard]] bool hasDisplay() const;
    // Keycodes that a virtual-key code stands for on the current keyboard mapping.
    [[nodiscard]] QList<int> keycodesFor(int virtualKey) const;

    [[nodiscard]] bool isKeyDown(int virtualKey) const override;
    [[nodiscard]] bool isKeyDownInProgram(int virtualKey) const override;
    [[nodiscard]] QPoint pointerPosition() const override;
    [[nodiscard]] bool sendKey(int virtualKey, bool press) override;
    [[nodiscard]] bool sendButton(int button, bool press) override;
    [[nodiscard]] int layoutCount() const override;
    [[nodiscard]] int currentLayout() const override;
    [[nodiscard]] bool selectLayout(int index) override;
    [[nodiscard]] QStringList layoutCodes() const override;
    [[nodiscard]] quint64 activeWindow() const override;
    [[nodiscard]] bool requestActivation(quint64 window) override;
    [[nodiscard]] QString cursorName() const override;
    [[nodiscard]] std::optional<QRect> windowFrame(quint64 window) const override;
    [[nodiscard]] std::optional<bool> windowViewable(quint64 window) const override;
    [[nodiscard]] Grab grabHotKey(int virtualKey, int modifier) override;
    void releaseHotKey() override;
    void setHotKeyHandler(std::function<void()> handler) override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
    std::unique_ptr<ReceivedKeys> m_received;
    std::unique_ptr<X11HotKeyGrab> m_hotKey;
};
