#pragma once

class QWidget;

// What the foundation needs of the main window, which lives several layers above it. The main
// window's implementation is installed while it is loaded; without one
// the foundation leaves those steps out by an explicit check, so it works and tests without any
// window.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;

    // Window slide timer: held off while a question box is up.
    virtual void setSlideTimerEnabled(bool enabled) = 0;

    // Owner of dialogs and of the clipboard when a caller gives none.
    [[nodiscard]] virtual QWidget *ownerWindow() const = 0;

    // A mouse-wheel turn over the hooked search box.
    virtual void wheel() = 0;
};

namespace Shell {

// The registered hooks; nullptr when no main window is loaded.
[[nodiscard]] ShellHooks *hooks();

// The main window as the owner of dialogs; nullptr when none is loaded.
[[nodiscard]] QWidget *ownerWindow();

// True from the main window's load to its unload.
[[nodiscard]] bool mainFormLoaded();

// Installs the hooks (nullptr: none) and returns the ones installed before. The program's are
// installed by application control's window-side guard with the rest of the main window.
ShellHooks *setHooks(ShellHooks *hooks);

} // namespace Shell
