#pragma once

#include "platform/DesktopInput.h"
#include "platform/FileDialogPresenter.h"
#include "platform/MessageBoxPresenter.h"
#include "platform/ShellLauncher.h"

#include <QList>

#include <memory>

namespace api {

// Program-wide state of the desktop procedures (keyboard, mouse, windows, dialogs) and the
// services they stand on. The program uses the real services; tests install a fresh state with
// fakes through ScopedDesktopState.
struct DesktopState {
    std::unique_ptr<DesktopInput> input;
    std::unique_ptr<MessageBoxPresenter> messageBoxes;
    std::unique_ptr<FileDialogPresenter> fileDialogs;
    std::unique_ptr<ShellLauncher> shell;

    // Layout handles filled by LoadKeyboardLayouts: layout index + 1, so that 0 means none.
    QList<int> KeyboardLayouts;
    // True for the whole run of RestoreFormPosition; a window's resize handler does nothing then.
    bool RestoringPlacement = false;
    // True only around the moves that RestoreFormPosition and SaveFormPosition make themselves.
    bool PlacingWindow = false;

    // The real services: X11 input on the X11 platform (inert elsewhere), Qt boxes and dialogs.
    [[nodiscard]] static std::unique_ptr<DesktopState> createReal();
};

// The current state, created with the real services on first use.
[[nodiscard]] DesktopState &desktop();

// Installs a state for the lifetime of the guard and restores the previous one after it.
class ScopedDesktopState {
public:
    explicit ScopedDesktopState(std::unique_ptr<DesktopState> state);
    ~ScopedDesktopState();
    ScopedDesktopState(const ScopedDesktopState &) = delete;
    ScopedDesktopState &operator=(const ScopedDesktopState &) = delete;

private:
    std::unique_ptr<DesktopState> m_previous;
};

} // namespace api
