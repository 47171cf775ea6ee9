#pragma once

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "common/MainWindowSide.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_lifecycle.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace TestSupport {

// How LoadedWindow loads the main window.
struct WindowLoad {
    // None keeps the size the window gives itself.
    std::optional<QSize> size = QSize(300, 560);
    // The password panels, for tests that go through them.
    bool panels = false;
    // The window's unload handler runs at the end, as at the program's exit.
    bool formUnload = false;
};

// A fresh application context and the real main window in it: a test's SetUp prepares what the
// window's load must find, then calls loadWindow, which loads the window in the first language,
// installs it as the window side, and shows it as the active window. TearDown takes it down again.
class LoadedWindow : public ::testing::Test {
protected:
    void loadWindow(const WindowLoad &load = {})
    {
        m_load = load;
        mdlLocalize::LoadLanguage(0);
        window = std::make_unique<frmMain>();
        window->Form_Load();
        if (load.panels)
            panels = std::make_unique<LifecyclePanels>(*window);
        side.emplace(MainWindowSide(*window, panels.get()));
        if (load.size)
            window->resize(*load.size);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        side.reset();
        panels.reset();
        if (window) {
            window->UnloadByProgram();
            if (m_load.formUnload)
                window->Form_Unload();
        }
        window.reset();
    }

    AppContextGuard ctx;
    MainState &state = ctx->main;
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    RecordsView &view = ctx->recordsView;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<LifecyclePanels> panels;
    std::optional<WindowSideGuard> side;

private:
    WindowLoad m_load;
};

} // namespace TestSupport
