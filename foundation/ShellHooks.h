#pragma once

class QWidget;

// What the foundation needs of the main window, which lives several layers above it. The main
// window registers its implementation when it loads and removes it when it unloads; without one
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

// The main window registers itself on load and passes nullptr on unload.
void setHooks(ShellHooks *hooks);

} // namespace Shell
