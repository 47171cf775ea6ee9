#include "mainwindow/frmFix.h"
#include "foundation/SettingKeys.h"

#include "app/mdlMain.h"
#include "app/mdlMain_startup.h"
#include "foundation/mdlINI.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

frmFix::frmFix(QWidget *mainWindow) : QWidget(mainWindow), m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("frmFix"));
    setFixedSize(PinWidth, PinHeight);
    setCursor(Qt::PointingHandCursor);
    setGraphicsEffect(m_opacity);
    hide();
}

void frmFix::Init()
{
    m_opacity->setOpacity(mdlMain::Startup().SlideOutOn ? 105.0 / 255.0 : 1.0);
}

void frmFix::Form_Click()
{
    StartupState &startup = mdlMain::Startup();
    startup.SlideOutOn = !startup.SlideOutOn;
    mdlINI::SetOption(Setting::SlideOut, startup.SlideOutOn ? 1 : 0);
    Init();
    if (startup.SlideOutOn) {
        mdlMain::HideMainWindow();
    } else {
        window()->activateWindow();
        window()->setFocus();
    }
}

void frmFix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Form_Click();
}
