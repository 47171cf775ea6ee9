/*
 * Picks a date and time in a borderless top-most tool window and types them into a RichText editor
 * as DateText. ShowAt remembers the editor, shows the window at a screen point and starts a 30 ms
 * timer. The timer hides the window once it is no longer the active window or mainWindowVisible
 * returns false. OK, Enter and Return insert the text and hide the window; Esc only hides it. Both
 * ways give the focus back to the editor.
 */
#include "tools/frmDate.h"

#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/api_richtext.h"
#include "foundation/mdlLocalize.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimeEdit>

namespace DateText {

QString format(QDate date, QTime time, const QLocale &locale)
{
    // The time is 24-hour with leading zeros, so five past nine reads "09:05".
    return locale.toString(date, VbDate::shortDateFormat(locale)) + u' ' + time.toString(QStringLiteral("HH:mm"));
}

} // namespace DateText

frmDate::frmDate(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmDate"));
    // The pickers start at the moment the window is built, not at each show.
    const QDateTime now = QDateTime::currentDateTime();
    pDate = new QDateEdit(now.date(), this);
    pDate->setObjectName(QStringLiteral("pDate"));
    pDate->setCalendarPopup(true);
    // The date picker uses the default locale's format, as format does by default.
    pDate->setDisplayFormat(VbDate::shortDateFormat());
    pTime = new QTimeEdit(now.time(), this);
    pTime->setObjectName(QStringLiteral("pTime"));
    pTime->setDisplayFormat(QStringLiteral("HH:mm"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pDate);
    layout->addWidget(pTime);
    layout->addWidget(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmDate::cmdOK_Click);
    // The window is polled every 30 ms.
    tmrClose.setInterval(30);
    connect(&tmrClose, &QTimer::timeout, this, &frmDate::tmrClose_Timer);
    mainWindowVisible = [] { return true; };
    mdlLocalize::LocalizeForm(this);
    // The dialog sees Esc and Enter before its pickers.
    for (QWidget *child : {static_cast<QWidget *>(pDate), static_cast<QWidget *>(pTime), static_cast<QWidget *>(cmdOK)})
        child->installEventFilter(this);
}

frmDate::~frmDate() = default;

void frmDate::ShowAt(RichText *editor, const QPoint &screenPoint)
{
    txtEdit = editor;
    // Sized before moving, so the window shows at its final size.
    adjustSize();
    move(screenPoint);
    show();
    raise();
    // Activation is needed because tmrClose_Timer hides the window whenever it is not the active
    // one.
    activateWindow();
    pDate->setFocus();
    tmrClose.start();
}

void frmDate::cmdOK_Click()
{
    const QString text = DateText::format(pDate->date(), pTime->time());
    // QPointer is null once the editor is destroyed, so nothing is written then.
    if (txtEdit)
        api::SetTextW(*txtEdit, text, true);
    HideMe();
}

void frmDate::HideMe()
{
    // The timer is stopped first, so it does not call HideMe again.
    tmrClose.stop();
    hide();
    if (txtEdit) {
        txtEdit->activateWindow();
        txtEdit->setFocus();
    }
}

void frmDate::tmrClose_Timer()
{
    if (!isVisible())
        return;
    // The window also hides when mainWindowVisible is empty, or when another window, or none, is
    // active.
    if (!(mainWindowVisible && mainWindowVisible() && QApplication::activeWindow() == this))
        HideMe();
}

bool frmDate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            HideMe();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handles keys that reach the window itself rather than one of the filtered children.
void frmDate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        HideMe();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
