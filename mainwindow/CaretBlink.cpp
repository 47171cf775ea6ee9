/*
 * Lets carets blink only for a while after input. The constructor installs an application-wide
 * event filter; each input event restarts the one-shot timer. When the timer fires, rest sets the
 * flash time to 0. The next input calls wake, which restores the desktop's value.
 */
#include "mainwindow/CaretBlink.h"

#include <QApplication>
#include <QEvent>

CaretBlink::CaretBlink() : m_flashMs(QApplication::cursorFlashTime())
{
    tmrBlink.setSingleShot(true);
    tmrBlink.setInterval(BlinkMs);
    connect(&tmrBlink, &QTimer::timeout, this, &CaretBlink::rest);
    // Where the desktop never blinks, no filter or timer runs, and the destructor leaves the flash
    // time alone.
    if (m_flashMs <= 0)
        return;
    qApp->installEventFilter(this);
    tmrBlink.start();
}

CaretBlink::~CaretBlink()
{
    if (m_flashMs > 0)
        QApplication::setCursorFlashTime(m_flashMs);
}

bool CaretBlink::blinking() const
{
    return QApplication::cursorFlashTime() > 0;
}

bool CaretBlink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        wake();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlink::wake()
{
    tmrBlink.start();
    // The desktop's flash time is put back only after a rest; while carets still blink, restarting
    // the timer alone extends the blink.
    if (!blinking())
        QApplication::setCursorFlashTime(m_flashMs);
}

void CaretBlink::rest()
{
    // A flash time of 0 stops every caret's blink timer and leaves the caret drawn.
    QApplication::setCursorFlashTime(0);
}
