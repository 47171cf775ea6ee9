#pragma once

#include "app/WindowSide.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_records.h"

namespace TestSupport {

// The window side of a loaded main window as the program installs it: the window, its menus, its
// records view and record editor and, where the test makes them, its password panels and copy
// stack.
[[nodiscard]] inline WindowSide MainWindowSide(frmMain &window, LifecycleView *lifecycle = nullptr,
                                               CopyStackService *stack = nullptr)
{
    return WindowSide{.views = MainWindowViews::of(window),
                      .lifecycle = lifecycle,
                      .commands = window.Menus.get(),
                      .stack = stack,
                      .host = &window,
                      .hooks = &window,
                      .records = window.records(),
                      .editor = window.txtEdit,
                      .slideWake = [&window] { window.wakeSlide(); }};
}

} // namespace TestSupport
