#pragma once

#include "app/MenuEntry.h"
#include "app/ToolbarButton.h"

#include <QString>

// Which commands the main toolbar and the menus offer.
class CommandBarView {
public:
    virtual ~CommandBarView() = default;

    [[nodiscard]] virtual bool toolbarButtonEnabled(ToolbarButton button) const = 0;
    virtual void setToolbarButtonEnabled(ToolbarButton button, bool enabled) = 0;
    virtual void setToolbarButtonPressed(ToolbarButton button, bool pressed) = 0;
    virtual void setToolbarButtonTip(ToolbarButton button, const QString &tip) = 0;
    virtual void setMenuEnabled(MenuEntry entry, bool enabled) = 0;
    // The editor menu's Undo and Redo entries.
    virtual void RefreshUndoCommands(bool canUndo, bool canRedo) = 0;
};
