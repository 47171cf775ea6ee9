/*
 * Owns the main window, the objects built around it, the start timer and the settings dialog.
 * LoadMainWindow creates frmMain, then the lifecycle panels and copy stack controller built on it,
 * and bundles pointers to all of them in m_windowSide. dropWindowSide releases that bundle and
 * those objects before the window unloads, so nothing keeps a pointer into a window being torn
 * down. Most other methods forward to mdlMain, or do nothing when no window is loaded.
 */
#include "mainwindow/MainForms.h"

#include "app/CopyStackController.h"
#include "app/mdlMain.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_help.h"
#include "app/mdlMain_render.h"
#include "app/mdlMain_hotkey.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_update.h"
#include "foundation/RichText.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_windows.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_lifecycle.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_records.h"
#include "platform/TrayIcon.h"

namespace {

// The start with "/h" shows the window for this long.
constexpr int StartShowMs = 1000;

} // namespace

// Before a window loads, m_forms gets a WindowSide carrying only this object.
MainForms::MainForms() : m_forms(WindowSide{.forms = this})
{
    tmrStart.setSingleShot(true);
    tmrStart.setInterval(StartShowMs);
    QObject::connect(&tmrStart, &QTimer::timeout, [this] { tmrStart_Timer(); });
}

MainForms::~MainForms()
{
    // The side objects go first because they point into the window that is unloaded next.
    dropWindowSide();
    if (MainFormLoaded()) {
        m_window->UnloadByProgram();
        m_window->Form_Unload();
    }
}

bool MainForms::MainFormLoaded() const
{
    return m_window != nullptr;
}

void MainForms::LoadMainWindow()
{
    m_window = std::make_unique<frmMain>();
    // Form_Load runs before the lifecycle panels and copy stack are made, because they are built
    // from the loaded window.
    m_window->Form_Load();
    m_lifecycle = std::make_unique<LifecyclePanels>(*m_window);
    m_copyStack = std::make_unique<CopyStackController>(std::make_unique<SystemCopyStackDesktop>(m_window.get()));
    m_windowSide.emplace(WindowSide{.forms = this,
                                    .views = MainWindowViews::of(*m_window),
                                    .lifecycle = m_lifecycle.get(),
                                    .commands = m_window->Menus.get(),
                                    .stack = m_copyStack.get(),
                                    .host = m_window.get(),
                                    .hooks = m_window.get(),
                                    .records = m_window->records(),
                                    .editor = m_window->txtEdit,
                                    .slideWake = [window = QPointer<frmMain>(m_window.get())] {
                                        // The QPointer turns a wake requested after the window is
                                        // destroyed into nothing, instead of a call on a deleted
                                        // window.
                                        if (window)
                                            window->wakeSlide();
                                    }});
    m_window->startTimers();
    // The face of search hits is loaded while the user is not waiting, once the window's font is set.
    QTimer::singleShot(0, m_window.get(), [window = m_window.get()] { mdlMain::PrepareHitFace(*window->text); });
    QObject::connect(m_window->Menus.get(), &frmMainMenus::settingsRequested, m_window.get(),
                     [this] { ShowSettings(); });
}

void MainForms::dropWindowSide()
{
    m_windowSide.reset();
    // The bundle is reset before the objects it points to are destroyed.
    m_lifecycle.reset();
    m_copyStack.reset();
}

void MainForms::UnloadAllForms()
{
    if (!m_window)
        return;
    tmrStart.stop();
    if (m_settings)
        m_settings->close();
    dropWindowSide();
    m_window->UnloadByProgram();
    api::SaveFormPosition(m_window.get());
    m_window->hide();
    m_window->Form_Unload();
    // The unload may come from one of the window's own handlers: delete it once that returns.
    m_window.release()->deleteLater();
}

void MainForms::RemoveTrayIcon()
{
    if (m_window)
        m_window->RemoveTrayIcon();
}

void MainForms::SetLayoutButtonsVisible(bool visible)
{
    if (!m_window)
        return;
    for (QWidget *button : {m_window->pctLO, m_window->pctLO1, m_window->pctLO2})
        button->setVisible(visible);
}

void MainForms::SetFontSize(int points)
{
    // Sizes of zero or below are ignored and leave both fonts unchanged.
    if (!m_window || points <= 0)
        return;
    for (RichText *control : {m_window->text, m_window->txtEdit}) {
        QFont font = control->font();
        font.setPointSize(points);
        control->setFont(font);
    }
}

bool MainForms::WindowAtScreenEdge() const
{
    if (!m_window)
        return false;
    // Touching an edge counts: the window's default place is one pixel over the left edge.
    const SlideInput frame = SlideInput::fromFrame(m_window->frameGeometry());
    const StartupState &startup = mdlMain::StartupView();
    return clsSlide::IsEnabled(frame.left, frame.top, frame.right, frame.bottom,
                               QSize(startup.ScreenWidth, startup.ScreenHeight));
}

void MainForms::CheckUpdates()
{
    mdlMain::CheckUpdates();
}

void MainForms::StartHideTimer()
{
    tmrStart.start();
}

void MainForms::tmrStart_Timer()
{
    mdlMain::EndStartShow();
}

bool MainForms::TrayAvailable() const
{
    return TrayIcon::available();
}

void MainForms::ShowMainWindowMinimised()
{
    if (m_window)
        m_window->showMinimized();
}

void MainForms::ShowSettings()
{
    if (!m_window)
        return;
    // The dialog is created once, as a child of the main window, and reused on later calls;
    // adjustSize runs only when it is created.
    if (!m_settings) {
        m_settings = new frmSetting(*this, m_window.get());
        m_settings->adjustSize();
    }
    // The main window stays usable while the settings are open.
    api::ShowModalForm(m_settings, DialogModality::Modeless);
}

void MainForms::setHotKeyPoll(bool on)
{
    if (!m_window)
        return;
    m_window->watchHotKey(on);
}

bool MainForms::captureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window)
{
    return mdlMain::CaptureHotKey(hotKey, hotShift, hotDbl, window);
}

QString MainForms::hotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed)
{
    return mdlMain::HotKeyText(hotKey, hotShift, hotDbl, showSpeed);
}

bool MainForms::hotKeyTaken(int hotKey, int hotShift, double hotDbl)
{
    return mdlMain::HotKeyTaken({hotKey, hotShift, hotDbl});
}

void MainForms::applySettings(bool reopen)
{
    // With reopen, ApplySettings receives a callback that opens the settings dialog again; without
    // it, an empty function.
    mdlMain::ApplySettings(reopen ? std::function<void()>([this] { ShowSettings(); }) : std::function<void()>());
}

void MainForms::refreshSkin()
{
    if (m_window)
        m_window->RefreshSkin();
}

void MainForms::showHelp(const QString &topic)
{
    mdlMain::ShowHelp(topic);
}
