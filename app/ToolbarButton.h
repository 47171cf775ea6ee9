#pragma once

#include <cstddef>

// The buttons of the main toolbar, in their order on the bar. Application control sets their
// states and the window's click handler tells them apart by these names.
enum class ToolbarButton {
    Lock,
    NewRecord,
    Copy,
    Paste,
    Delete,
    Menu,
};
inline constexpr int ToolbarButtonCount = static_cast<int>(ToolbarButton::Menu) + 1;

// The button's place in a table of one entry per button.
[[nodiscard]] constexpr std::size_t ToolbarIndex(ToolbarButton button)
{
    return static_cast<std::size_t>(button);
}
