#pragma once

#include "app/WindowMode.h"

#include <QString>
#include <Qt>

// What the main window does with a key before its controls see it.
enum class KeyAction {
    None,         // the key goes on to the control
    Help,         // F1
    Lock,         // F4
    NewRecord,    // Ctrl+` : a new empty record in the editor
    OpenDatabase, // Ctrl+O
    NewDatabase,  // Ctrl+N
    ConfirmPanel, // Enter in a password panel's box: its OK button
    Cancel,       // Esc: the cancel dispatcher
};

// passwordBox: the focus is in the unlock password box; panelBox: the focus is in a box of the
// unlock, create or change-password panel.
[[nodiscard]] KeyAction PreviewKey(int key, Qt::KeyboardModifiers modifiers, bool passwordBox, bool panelBox);

// What Esc closes, innermost first.
enum class CancelAction {
    CloseCopyStack, // values are queued in the copy stack: end it
    ClosePickList,  // "Edit" with the pick list open: only the list closes
    CancelEdit,     // "Edit": end the edit (with the unsaved-changes question)
    CancelCreate,   // "New"
    CancelChange,   // "Change"
    CloseStartPage, // "Start"
    HideLockInfo,   // the reminder notice over the records view
    HideSearchList, // the search history list
    ClearSearch,    // the search box holds text and has the focus
    HideWindow,     // nothing open: the window goes to the tray
};

struct CancelContext {
    WindowMode mode = WindowMode::None;
    bool lockInfoShown = false;
    bool searchListVisible = false;
    bool searchBoxActiveWithText = false;
    bool copyStackRunning = false;
    bool pickListVisible = false;
};

[[nodiscard]] CancelAction ChooseCancel(const CancelContext &context);
