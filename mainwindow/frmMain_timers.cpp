/*
 * Starts the main window's periodic timers and keeps the keyboard-layout watch and the saved
 * window position in step with them. updateLayoutWatch enables the watch only after startTimers
 * has set m_timersStarted, while the window is shown in New, Lock or Change mode. The check-app
 * tick saves the position whenever the window has moved since the last save.
 */
#include "mainwindow/frmMain.h"

#include "app/mdlMain.h"
#include "app/mdlMain_timers.h"
#include "foundation/api_input.h"
#include "foundation/api_windows.h"
#include "platform/PointerWatch.h"

#include <QLabel>

namespace {

constexpr int SecondMs = 1000;
constexpr int MinuteMs = 60000;

} // namespace

void frmMain::startTimers()
{
    // Three timers tick every second and the backup timer every minute.
    const std::pair<QTimer *, int> timers[] = {
        {&tmrAct, SecondMs}, {&tmrEvents, SecondMs}, {&tmrCheckApp, SecondMs}, {&tmrBackup, MinuteMs}};
    for (const auto &[timer, interval] : timers) {
        timer->setInterval(interval);
        timer->start();
    }
    m_timersStarted = true;
    updateLayoutWatch();
    // The current position is the baseline, so the first check-app tick saves nothing unless the
    // window has moved.
    m_placedAt = pos();
}

void frmMain::updateLayoutWatch()
{
    const WindowMode mode = mdlMain::StateView().Mode;
    const bool needed = m_timersStarted && isVisible()
                        && (mode == WindowMode::New || mode == WindowMode::Lock || mode == WindowMode::Change);
    const bool shown = m_pointerWatch->layoutWatched();
    m_pointerWatch->setLayoutWatched(needed);
    // A panel that comes up reads the layout chosen while it was away.
    if (needed && !shown)
        ShowKeyboardLayout();
}

void frmMain::tmrCheckApp_Timer()
{
    mdlMain::tmrCheckApp_Timer();
    // Nothing is saved without a front view or when the position is unchanged.
    if (mdlMain::Views().front == nullptr || pos() == m_placedAt)
        return;
    api::SaveFormPosition(this);
    m_placedAt = pos();
}

void frmMain::ShowKeyboardLayout()
{
    const WindowMode mode = mdlMain::StateView().Mode;
    // The layout language is shown only when more than one keyboard layout is installed.
    if (!isVisible() || !(mode == WindowMode::New || mode == WindowMode::Lock || mode == WindowMode::Change)
        || api::KeyboardLayouts().size() <= 1)
        return;
    const QString language = api::GetLayoutLanguage(this);
    for (QLabel *label : {lblLO, lblLO1, lblLO2})
        label->setText(language);
}
