#pragma once

#include "platform/DesktopInput.h"

#include <QList>
#include <QSet>

#include <utility>

// A desktop whose state tests set directly; it records the input the program sends.
class FakeDesktopInput final : public DesktopInput {
public:
    struct Sent {
        int code = 0; // virtual-key code or mouse button
        bool press = false;
        bool operator==(const Sent &) const = default;
    };

    QSet<int> keysDown;
    QSet<int> keysDownInProgram;
    QPoint pointer;
    QList<Sent> sentKeys;
    QList<Sent> sentButtons;
    QStringList codes{QStringLiteral("us")};
    int layouts = 1;
    int layout = 0;
    quint64 active = 0;
    QList<quint64> activationRequests;
    QString cursor;
    std::optional<QRect> frame;
    std::optional<bool> viewable;
    // What grabHotKey answers; the main key and modifier of each request, and of the combination
    // held now ({0, 0} for none).
    Grab grabAnswer = Grab::Unavailable;
    QList<std::pair<int, int>> grabRequests;
    std::pair<int, int> held;
    std::function<void()> hotKeyHandler;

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
};
