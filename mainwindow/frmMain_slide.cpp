#include "mainwindow/frmMain.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_listing.h"
#include "app/mdlMain_startup.h"
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"
#include "foundation/api_windows.h"
#include "mainwindow/frmFix.h"
#include "platform/PointerWatch.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QScreen>

namespace {

// Seconds on a clock that never jumps.
double steadySeconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1e9;
}

QSize screenSize()
{
    const StartupState &startup = mdlMain::StartupView();
    if (startup.ScreenWidth > 0 && startup.ScreenHeight > 0)
        return QSize(startup.ScreenWidth, startup.ScreenHeight);
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualSize() : QSize();
}

// The native ids of the program's shown top-level windows.
QList<quint64> ownWindows()
{
    QList<quint64> ids;
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->testAttribute(Qt::WA_WState_Created))
            ids.append(quint64(widget->winId()));
    }
    return ids;
}

} // namespace

void frmMain::tmrSlide_Timer()
{
    // A restart started here lets events run: the next tick waits for it.
    if (m_inSlideTick)
        return;
    m_inSlideTick = true;
    const clsSlide &slide = mdlMain::StateView().WindowSlide;
    const DesktopInput &input = *api::desktop().input;
    // The server's word on the position: a window manager may refuse a move without Qt learning it.
    const bool created = testAttribute(Qt::WA_WState_Created);
    const std::optional<QRect> frame = created ? input.windowFrame(quint64(winId())) : std::nullopt;
    const QRect frameRect = frame.value_or(frameGeometry());
    SlideInput sampled = SlideInput::fromFrame(frameRect);
    // Minimised only once off the screen: without a window manager a request to minimise (a hide
    // with no tray) leaves the window where it is, in use, while Qt takes it for minimised.
    const bool minimised =
        isMinimized() && !(created && input.windowViewable(quint64(winId())).value_or(false));
    sampled.shownNormally = isVisible() && !minimised && !isMaximized() && !isFullScreen();
    sampled.minimising = isMinimized() && !minimised;
    sampled.screen = screenSize();
    sampled.cursor = input.pointerPosition();
    sampled.primaryDown = api::IsKeyDown(1);
    sampled.foreground = input.activeWindow();
    sampled.appForeground = api::IsAppForeground();
    if (created) {
        m_pointerWatch->watchWindow(quint64(winId()));
        sampled.keyboardHeld = m_pointerWatch->focusIn(ownWindows());
    }
    sampled.slideOutOn = mdlMain::StartupView().SlideOutOn;
    const SlideActions actions = mdlMain::SlideTick(sampled, steadySeconds());
    if (actions.moveTo)
        move(*actions.moveTo);
    if (actions.transparency)
        api::SetTransparency(this, *actions.transparency);
    if (actions.simulateButtonUp)
        api::SimulateClick();
    if (actions.hide)
        fadeOutAndHide();
    mdlMain::FollowSlide(actions);
    if (isVisible())
        mdlMain::PlaceCopyIcon();
    if (slide.enabled && isVisible())
        placePin(actions.moveTo ? QRect(*actions.moveTo, frameRect.size()) : frameRect);
    else
        Fix->hide();
    // Between ticks only new input changes anything: the buttons matter while the window is shown
    // (a drag may bring it to an edge), the pointer's movements while it is an edge panel; the
    // rest wakes the slide by its events.
    m_pointerWatch->setWatched(isVisible(), slide.WatchesPointer());
    if (!slide.NeedsTicks(steadySeconds()))
        tmrSlide.stop();
    m_inSlideTick = false;
}

void frmMain::placePin(const QRect &frame)
{
    // The client area where the server has the frame, by the frame's margins as the toolkit
    // knows them.
    const QRect client(frame.topLeft() + (geometry().topLeft() - frameGeometry().topLeft()), size());
    int freeLeft = 0;
    int freeRight = 0;
    if (m_toolbarSpace->isVisibleTo(this)) {
        freeLeft = client.left() + m_toolbarSpace->mapTo(this, QPoint(0, 0)).x();
        freeRight = freeLeft + m_toolbarSpace->width();
    }
    const QRect place = frmFix::Place(frame, client, freeLeft, freeRight);
    const bool shown = Fix->isVisible();
    if (Fix->geometry() == place && shown)
        return;
    Fix->move(place.topLeft());
    Fix->show();
    Fix->raise();
}
