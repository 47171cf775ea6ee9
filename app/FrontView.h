#pragma once

#include "app/WindowMode.h"

#include <QString>

// Showing and hiding the main window, its focus and skin, the tray icon, and the message boxes
// standing over it.
class FrontView {
public:
    virtual ~FrontView() = default;

    // The slide timer stays off while the window is brought up.
    virtual void setSlideTimerEnabled(bool enabled) = 0;
    virtual void showOnTop() = 0;
    // Raises and activates the window (the slide brings it out in front).
    virtual void bringToFront() = 0;
    virtual void focusForMode(WindowMode mode) = 0;
    // Fades the window out and hides it; without a tray to come back from it is minimised.
    virtual void fadeOutAndHide() = 0;
    virtual void RefreshSkin() = 0;
    // Puts the tray icon up with a tip.
    virtual void showTrayIcon(const QString &tip) = 0;
    // Closes the message boxes standing over the window (questions and reports), as their
    // Cancel; the code that showed them goes on once the current event has returned.
    virtual void closeQuestions() = 0;
};
