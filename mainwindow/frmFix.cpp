/*
 * Draws, places and handles the pin button that switches slide-out. Init sets the opacity from the
 * start-up view's SlideOutOn. A left release inside the pin calls Form_Click, which flips the
 * setting, redraws, and hands focus back to the main window when slide-out is now off. Place works
 * out the pin's rectangle from the window's frame and the toolbar's free stretch.
 */
#include "mainwindow/frmFix.h"

#include "app/mdlMain_choices.h"
#include "app/mdlMain_startup.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

frmFix::frmFix(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmFix"));
    // Together with the window flags, these keep a click on the pin from taking the focus away
    // from the window that has it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(PinWidth, PinHeight);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void frmFix::Init()
{
    m_opacity = mdlMain::StartupView().SlideOutOn ? 105.0 / 255.0 : 1.0;
    update();
}

void frmFix::Form_Click()
{
    const bool slideOut = mdlMain::SwitchSlideOut();
    Init();
    if (!slideOut) {
        m_mainWindow->activateWindow();
        m_mainWindow->setFocus();
    }
}

QRect frmFix::Place(const QRect &frame, const QRect &client, int freeLeft, int freeRight)
{
    const int centred = frame.left() + (frame.width() - PinWidth) / 2;
    // Example: a frame at left 100 and width 400 gives centred = 100 + (400 - 49) / 2 = 275. A
    // free stretch 300..500 is 200 wide, which fits 49, so the x is clamped to 300..451 and
    // becomes 300.
    if (freeRight - freeLeft >= PinWidth)
        return {std::clamp(centred, freeLeft, freeRight - PinWidth), client.top() + 1, PinWidth, PinHeight};
    return {centred, frame.top() - PinHeight, PinWidth, PinHeight};
}

void frmFix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    // Faded by drawing over the background, which needs no compositor.
    painter.fillRect(rect(), colours.color(QPalette::Window));
    painter.setOpacity(m_opacity);
    painter.setPen(colours.color(QPalette::Mid));
    painter.setBrush(colours.color(QPalette::Button));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // A pin lying on its side: round head, short collar, needle.
    const QColor ink = colours.color(QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.5));
    painter.drawLine(QPointF(14, 10), QPointF(34, 10));
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(33, 10), 4, 4);
    painter.drawRect(QRectF(24, 6.5, 3, 7));
}

void frmFix::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that is still inside the pin counts, so a press dragged off the pin does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Form_Click();
}
