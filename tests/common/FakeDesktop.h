#pragma once

#include "foundation/ShellHooks.h"
#include "foundation/api_desktop.h"
#include "platform/FakeDesktopInput.h"

#include <QList>

#include <memory>

namespace TestSupport {

// Installs a desktop state with fakes for the lifetime of the object: nothing real is shown,
// opened or read from the X server.
class FakeDesktop {
public:
    FakeDesktopInput *input = nullptr;
    FakeMessageBoxPresenter *boxes = nullptr;
    FakeFileDialogPresenter *fileDialogs = nullptr;
    FakeShellLauncher *shell = nullptr;

    FakeDesktop() : m_scope(makeState()) {}

private:
    template <class Fake, class Interface>
    static Fake *install(std::unique_ptr<Interface> &slot)
    {
        auto fake = std::make_unique<Fake>();
        Fake *raw = fake.get();
        slot = std::move(fake);
        return raw;
    }

    std::unique_ptr<api::DesktopState> makeState()
    {
        auto state = std::make_unique<api::DesktopState>();
        input = install<FakeDesktopInput>(state->input);
        boxes = install<FakeMessageBoxPresenter>(state->messageBoxes);
        fileDialogs = install<FakeFileDialogPresenter>(state->fileDialogs);
        shell = install<FakeShellLauncher>(state->shell);
        return state;
    }

    api::ScopedDesktopState m_scope;
};

// Main-window hooks that record what the foundation asked of them; no window owns dialogs.
class RecordingShellHooks : public ShellHooks {
public:
    QList<bool> slideTimer;
    int wheels = 0;

    RecordingShellHooks() : m_previous(Shell::setHooks(this)) {}
    ~RecordingShellHooks() override { Shell::setHooks(m_previous); }
    RecordingShellHooks(const RecordingShellHooks &) = delete;
    RecordingShellHooks &operator=(const RecordingShellHooks &) = delete;

    void setSlideTimerEnabled(bool enabled) override { slideTimer.append(enabled); }
    [[nodiscard]] QWidget *ownerWindow() const override { return nullptr; }
    void wheel() override { ++wheels; }

private:
    ShellHooks *m_previous;
};

} // namespace TestSupport
