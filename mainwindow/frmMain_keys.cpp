/*
 * Turns key presses into window actions and picks what Esc closes. PreviewKey checks F1, Enter and
 * Esc first. A focused password box keeps every other key for itself. After that come F4 and a few
 * shortcuts that need exactly Ctrl. ChooseCancel lets a running copy stack win first, then the
 * window mode, then the overlays in a fixed order, and finally falls back to hiding the window.
 */
#include "mainwindow/frmMain_keys.h"

KeyAction PreviewKey(int key, Qt::KeyboardModifiers modifiers, bool passwordBox, bool panelBox)
{
    // The keypad flag is removed, so Ctrl with a keypad key still counts as exactly Ctrl.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F1:
        return KeyAction::Help;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter only confirms inside a password or panel box; anywhere else it goes on to the
        // control.
        return panelBox || passwordBox ? KeyAction::ConfirmPanel : KeyAction::None;
    case Qt::Key_Escape:
        return KeyAction::Cancel;
    default:
        break;
    }
    // In the password box only F1, Enter and Esc act, so F4 and the Ctrl shortcuts reach the box.
    if (passwordBox)
        return KeyAction::None;
    if (key == Qt::Key_F4)
        return KeyAction::Lock;
    // The modifiers must be Ctrl alone; Ctrl+Shift+O, for example, gives None.
    if (mods != Qt::ControlModifier)
        return KeyAction::None;
    switch (key) {
    case Qt::Key_QuoteLeft:
        return KeyAction::NewRecord;
    case Qt::Key_O:
        return KeyAction::OpenDatabase;
    case Qt::Key_N:
        return KeyAction::NewDatabase;
    default:
        return KeyAction::None;
    }
}

CancelAction ChooseCancel(const CancelContext &c)
{
    // A running copy stack is closed first, whatever the mode.
    if (c.copyStackRunning)
        return CancelAction::CloseCopyStack;
    switch (c.mode) {
    case WindowMode::Edit:
        return c.pickListVisible ? CancelAction::ClosePickList : CancelAction::CancelEdit;
    case WindowMode::New:
        return CancelAction::CancelCreate;
    case WindowMode::Change:
        return CancelAction::CancelChange;
    case WindowMode::Start:
        return CancelAction::CloseStartPage;
    // These modes have nothing of their own to close, so the overlay checks below decide.
    case WindowMode::None:
    case WindowMode::Lock:
    case WindowMode::Main:
        break;
    }
    if (c.lockInfoShown)
        return CancelAction::HideLockInfo;
    if (c.searchListVisible)
        return CancelAction::HideSearchList;
    if (c.searchBoxActiveWithText)
        return CancelAction::ClearSearch;
    return CancelAction::HideWindow;
}
