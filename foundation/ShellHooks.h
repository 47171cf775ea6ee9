#pragma once

class QWidget;

// What the foundation needs of the main window, which lives several layers above it. The main
// window registers its implementation when it loads and removes it when it unloads; until then
// the defaults do nothing, so the foundation works and tests without any window.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;

    // Window slide timer: held off while a question box is up.
    virtual void setSlideTimerEnabled(bool /*enabled*/) {}

    // Owner of dialogs and of the clipboard when a caller gives none.
    [[nodiscard]] virtual QWidget *ownerWindow() const { return nullptr; }

    // A mouse-wheel turn over the hooked search box.
    virtual void wheel() {}
};

namespace Shell {

// The registered hooks, or inert defaults when no main window is loaded.
[[nodiscard]] ShellHooks &hooks();

// True from the main window's load to its unload.
[[nodiscard]] bool mainFormLoaded();

// The main window registers itself on load and passes nullptr on unload.
void setHooks(ShellHooks *hooks);

} // namespace Shell
