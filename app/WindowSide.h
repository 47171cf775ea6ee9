#pragma once

#include "app/MainWindowViews.h"

#include <functional>

class CommandsView;
class CopyStackService;
class ExportDesktop;
class LifecycleView;
class ProgramForms;
class RecordsViewHost;
class RichText;
class ShellHooks;
class TrayHost;

// The window side's implementations of the interfaces that application control and the
// foundation call up through. A member left null is a part the caller has not got: application
// control then changes state only there (the export desktop falls back to the system's).
struct WindowSide {
    ProgramForms *forms = nullptr;
    MainWindowViews views{};
    LifecycleView *lifecycle = nullptr;
    CommandsView *commands = nullptr;
    CopyStackService *stack = nullptr;
    ExportDesktop *exportDesktop = nullptr;
    TrayHost *host = nullptr;
    ShellHooks *hooks = nullptr;
    RecordsViewHost *records = nullptr;
    // The record editor that templates are inserted into.
    RichText *editor = nullptr;
    // Wakes the main window's slide timer when the window slide is given something to do.
    std::function<void()> slideWake = nullptr;
};

// Installs a whole window side for its lifetime: mdlMain::Forms(), Views(), Commands(),
// CopyStack(), the lifecycle's view, the export desktop, the tray host, Shell::hooks(),
// RecordsView::host() and mdlTemplates::Editor() are then its members. When it goes it puts back
// what was installed before, so a window that unloads, an early return or a failed test assertion
// never leaves a part registered. The program installs its forms for the run and, nested in that,
// every part of the main window while it is loaded.
// The slide's wake is set on the window slide of the installed application context, and only
// by a side that has one.
class WindowSideGuard {
public:
    explicit WindowSideGuard(const WindowSide &side);
    ~WindowSideGuard();
    WindowSideGuard(const WindowSideGuard &) = delete;
    WindowSideGuard &operator=(const WindowSideGuard &) = delete;

private:
    WindowSide m_previous;
    bool m_setsWake = false;
};
