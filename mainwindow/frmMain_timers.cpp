#include "mainwindow/frmMain.h"

#include "app/mdlMain.h"
#include "app/mdlMain_timers.h"
#include "foundation/api_input.h"
#include "foundation/api_windows.h"

#include <QLabel>

namespace {

constexpr int SecondMs = 1000;
constexpr int LayoutPollMs = 100;
constexpr int MinuteMs = 60000;

} // namespace

void frmMain::startTimers()
{
    const std::pair<QTimer *, int> timers[] = {
        {&tmrAct, SecondMs}, {&tmrEvents, SecondMs}, {&tmrCheckApp, SecondMs}, {&tmrBackup, MinuteMs}};
    for (const auto &[timer, interval] : timers) {
        timer->setInterval(interval);
        timer->start();
    }
    tmrLO.setInterval(LayoutPollMs);
    m_timersStarted = true;
    updateLayoutPoll();
    m_placedAt = pos();
}

void frmMain::updateLayoutPoll()
{
    const WindowMode mode = mdlMain::State().Mode;
    const bool needed = m_timersStarted && isVisible()
                        && (mode == WindowMode::New || mode == WindowMode::Lock || mode == WindowMode::Change);
    if (!needed)
        tmrLO.stop();
    else if (!tmrLO.isActive())
        tmrLO.start();
}

void frmMain::tmrCheckApp_Timer()
{
    mdlMain::tmrCheckApp_Timer();
    if (!mdlMain::View() || pos() == m_placedAt)
        return;
    api::SaveFormPosition(this);
    m_placedAt = pos();
}

void frmMain::tmrLO_Timer()
{
    const WindowMode mode = mdlMain::State().Mode;
    if (!isVisible() || !(mode == WindowMode::New || mode == WindowMode::Lock || mode == WindowMode::Change)
        || api::KeyboardLayouts().size() <= 1)
        return;
    const QString language = api::GetLayoutLanguage(this);
    for (QLabel *label : {lblLO, lblLO1, lblLO2})
        label->setText(language);
}
