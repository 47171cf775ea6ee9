#pragma once

#include "app/WindowSide.h"
#include "app/mdlMain_startup.h"
#include "tools/frmSetting.h"

#include <QPointer>

#include <QTimer>

#include <memory>
#include <optional>

class CopyStackController;
class LifecyclePanels;
class frmMain;

// The program's forms as start-up and exit handle them, installed as such while they live: the
// main window is created by start-up, unloaded and made anew by a
// re-run, and deleted once the event that unloaded it has returned.
class MainForms : public ProgramForms, public SettingsDialogHost {
public:
    MainForms();
    ~MainForms() override;

    [[nodiscard]] frmMain *window() const { return m_window.get(); }
    // The settings dialog while it is open, else nullptr.
    [[nodiscard]] frmSetting *settingsDialog() const { return m_settings.data(); }

    // Opens the settings dialog, or brings the open one to the front with its edits.
    void ShowSettings();

    // ProgramForms
    [[nodiscard]] bool MainFormLoaded() const override;
    void LoadMainWindow() override;
    void UnloadAllForms() override;
    void RemoveTrayIcon() override;
    void SetLayoutButtonsVisible(bool visible) override;
    void SetFontSize(int points) override;
    [[nodiscard]] bool WindowAtScreenEdge() const override;
    void StartHideTimer() override;
    [[nodiscard]] bool TrayAvailable() const override;
    void ShowMainWindowMinimised() override;
    void CheckUpdates() override;

    // SettingsDialogHost
    void setHotKeyPoll(bool on) override;
    [[nodiscard]] bool captureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window) override;
    [[nodiscard]] QString hotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed) override;
    [[nodiscard]] bool hotKeyTaken(int hotKey, int hotShift, double hotDbl) override;
    void applySettings(bool reopen) override;
    void refreshSkin() override;
    void showHelp(const QString &topic) override;

private:
    void tmrStart_Timer();
    // Takes the window side away, then the parts that only the window uses.
    void dropWindowSide();

    // Goes last: start-up and exit reach these forms until then.
    WindowSideGuard m_forms;
    std::unique_ptr<frmMain> m_window;
    // The password panels of the loaded window.
    std::unique_ptr<LifecyclePanels> m_lifecycle;
    // The copy stack of the loaded window, made new and empty with it.
    std::unique_ptr<CopyStackController> m_copyStack;
    // Every part of the loaded window, installed together.
    std::optional<WindowSideGuard> m_windowSide;
    QTimer tmrStart;
    // A child of the main window: it goes with the window a re-run of start-up replaces.
    QPointer<frmSetting> m_settings;
};
