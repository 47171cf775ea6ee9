#pragma once

#include "platform/DesktopInput.h"

#include <QList>
#include <QSet>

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
};
