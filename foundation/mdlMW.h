#pragma once

class QWidget;

// Tells the main window about every mouse-wheel turn over one widget (the search box), without
// taking the turn away from the widget.
namespace mdlMW {

// Starts reporting wheel turns over the widget (its viewport for a scroll area). A second hook
// while one is in place does nothing.
void HookMouseWheel(QWidget *window);

// Stops reporting; nothing happens when no widget is hooked.
void UnhookMouseWheel();

} // namespace mdlMW
