/*
 * Holds one process-wide DesktopState, built with X11 input and Qt presenters on the first call to
 * desktop() when none is set; ScopedDesktopState swaps in another for its lifetime.
 */
#include "foundation/api_desktop.h"

#include "platform/X11Input.h"

#include <utility>

namespace api {
namespace {

std::unique_ptr<DesktopState> &current()
{
    static std::unique_ptr<DesktopState> state;
    return state;
}

} // namespace

std::unique_ptr<DesktopState> DesktopState::createReal()
{
    auto state = std::make_unique<DesktopState>();
    state->input = std::make_unique<X11Input>();
    state->messageBoxes = std::make_unique<QtMessageBoxPresenter>();
    state->fileDialogs = std::make_unique<QtFileDialogPresenter>();
    state->shell = std::make_unique<QtShellLauncher>();
    return state;
}

DesktopState &desktop()
{
    std::unique_ptr<DesktopState> &state = current();
    if (!state)
        state = DesktopState::createReal();
    return *state;
}

ScopedDesktopState::ScopedDesktopState(std::unique_ptr<DesktopState> state)
    : m_previous(std::exchange(current(), std::move(state)))
{
}

ScopedDesktopState::~ScopedDesktopState()
{
    // Puts back the state that was current at construction, so nested scopes must end in reverse
    // order; a null one makes desktop() build the real state again.
    current() = std::move(m_previous);
}

} // namespace api
