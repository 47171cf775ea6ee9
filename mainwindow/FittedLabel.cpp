#include "mainwindow/FittedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

// The text on one line of that width: whole, or as many whole words as fit followed by "…" (a
// first word too long for the width is cut inside).
QString elidedLine(const QString &whole, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString ellipsis(QChar(0x2026));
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

// Where the words of text that fit on one line of that width end (at a blank); -1 when not even
// the first word fits.
qsizetype wordsFitting(const QString &text, const QFontMetrics &metrics, int width)
{
    qsizetype cut = -1;
    for (qsizetype blank = text.indexOf(u' '); blank > 0; blank = text.indexOf(u' ', blank + 1)) {
        if (metrics.horizontalAdvance(text.left(blank)) > width)
            break;
        cut = blank;
    }
    return cut;
}

} // namespace

QString FittedLabel::shownText() const
{
    const QString whole = text();
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    if (wordWrap() || metrics.horizontalAdvance(whole) <= width)
        return whole;
    const int lines = std::clamp(contentsRect().height() / std::max(1, metrics.lineSpacing()), 1, MostLines);
    QStringList shown;
    QString rest = whole;
    while (int(shown.size()) + 1 < lines && metrics.horizontalAdvance(rest) > width) {
        const qsizetype cut = wordsFitting(rest, metrics, width);
        if (cut < 0)
            break;
        shown.append(rest.left(cut));
        rest = rest.mid(cut + 1);
    }
    shown.append(elidedLine(rest, metrics, width));
    return shown.join(u'\n');
}

bool FittedLabel::isElided() const
{
    // Lines are cut at blanks: the text read whole has its blanks where the lines break.
    return shownText().replace(u'\n', u' ') != text();
}

int FittedLabel::linesNeeded(int width) const
{
    const QFontMetrics metrics(font());
    QString rest = text();
    int lines = 1;
    while (lines < MostLines && metrics.horizontalAdvance(rest) > width) {
        const qsizetype cut = wordsFitting(rest, metrics, width);
        if (cut < 0)
            break;
        rest = rest.mid(cut + 1);
        ++lines;
    }
    return lines;
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    if (shownText() == text()) {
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
