/*
 * Answers each query from the public fields tests set, and appends each key, button, activation
 * and grab request to the lists tests read back; sending always succeeds.
 */
#include "platform/FakeDesktopInput.h"

bool FakeDesktopInput::isKeyDown(int virtualKey) const
{
    return keysDown.contains(virtualKey);
}

bool FakeDesktopInput::isKeyDownInProgram(int virtualKey) const
{
    return keysDownInProgram.contains(virtualKey);
}

QPoint FakeDesktopInput::pointerPosition() const
{
    return pointer;
}

bool FakeDesktopInput::sendKey(int virtualKey, bool press)
{
    sentKeys.append({virtualKey, press});
    return true;
}

bool FakeDesktopInput::sendButton(int button, bool press)
{
    sentButtons.append({button, press});
    return true;
}

int FakeDesktopInput::layoutCount() const
{
    return layouts;
}

int FakeDesktopInput::currentLayout() const
{
    return layout;
}

bool FakeDesktopInput::selectLayout(int index)
{
    // With 3 layouts, an index of 3 or -1 returns false and the current layout stays.
    if (index < 0 || index >= layouts)
        return false;
    layout = index;
    return true;
}

QStringList FakeDesktopInput::layoutCodes() const
{
    return codes;
}

quint64 FakeDesktopInput::activeWindow() const
{
    return active;
}

bool FakeDesktopInput::requestActivation(quint64 window)
{
    activationRequests.append(window);
    // Activation always succeeds at once, so a following activeWindow() returns this window.
    active = window;
    return true;
}

QString FakeDesktopInput::cursorName() const
{
    return cursor;
}

std::optional<QRect> FakeDesktopInput::windowFrame(quint64) const
{
    return frame;
}

std::optional<bool> FakeDesktopInput::windowViewable(quint64) const
{
    return viewable;
}

HotKeyGrabber::Grab FakeDesktopInput::grabHotKey(int virtualKey, int modifier)
{
    grabRequests.append({virtualKey, modifier});
    // Only a Held answer holds the combination; Taken or Unavailable leaves {0, 0}, dropping what
    // was held before.
    held = grabAnswer == Grab::Held ? std::pair{virtualKey, modifier} : std::pair{0, 0};
    return grabAnswer;
}

void FakeDesktopInput::releaseHotKey()
{
    held = {0, 0};
}

void FakeDesktopInput::setHotKeyHandler(std::function<void()> handler)
{
    // Stored only; nothing here ever runs it.
    hotKeyHandler = std::move(handler);
}
