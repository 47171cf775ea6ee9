#include "mainwindow/FittedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

QString FittedLabel::shownText() const
{
    const QString whole = text();
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    if (wordWrap() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString ellipsis(QChar(0x2026));
    // The longest run of whole words that fits with the ellipsis; a first word too long for
    // the width is cut inside.
    qsizetype cut = -1;
    for (qsizetype blank = whole.indexOf(u' '); blank > 0; blank = whole.indexOf(u' ', blank + 1)) {
        if (metrics.horizontalAdvance(whole.left(blank) + ellipsis) > width)
            break;
        cut = blank;
    }
    if (cut < 0)
        return metrics.elidedText(whole, Qt::ElideRight, width);
    return whole.left(cut) + ellipsis;
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

bool FittedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}
