/*
 * Shows the copy stack as a borderless, input-transparent window of label rows over a key colour
 * that is cut out. ShowRows rebuilds the rows from the queue and bolds the first one. It caps
 * their number by MaxRows and by the screen's height, then sizes the window. Place moves the
 * window near the pointer and clamps it into the screen's available area. lblSI0 is never shown;
 * it only supplies the row height.
 */
#include "tools/frmCopyStack.h"

#include "foundation/Msg.h"
#include "foundation/api_windows.h"
#include "foundation/mdlLocalize.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>

namespace {

// The background colour that is cut out of the window.
const QColor KeyColour(254, 254, 254);
// Between the window's top-left corner and the pointer above it.
constexpr int BelowPointer = 20;
// Between the pointer and the window's bottom when the window goes above it.
constexpr int AbovePointer = 8;
// The window's border above and below the rows.
constexpr int RowsMargin = 6;

// Uses the screen under the point, else the window's screen, else the primary one. With no screen
// at all it gives an empty rectangle, which callers treat as no limit.
QRect screenArea(const QWidget &window, QPoint at)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

frmCopyStack::frmCopyStack(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmCopyStack"));
    // Showing it leaves the keyboard with the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The key colour must fill the whole background for the cut-out to leave only the texts.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, KeyColour);
    setPalette(colours);
    lblSI0 = new QLabel(this);
    lblSI0->setObjectName(QStringLiteral("lblSI"));
    lblSI0->hide();
}

void frmCopyStack::ShowRows(const QStringList &rows)
{
    // Rows are rebuilt from scratch on each call.
    qDeleteAll(lblSI);
    lblSI.clear();
    // Every row, the bold first one too, is stepped by this one height.
    const int h = lblSI0->sizeHint().height();
    const QRect area = screenArea(*this, pos());
    // A 1000 px high area with 20 px rows fits (1000 − 6) / 20 = 49 rows, which MaxRows cuts to
    // 13. A screen too low for one row still gets one.
    const int fit = area.isEmpty() ? MaxRows : std::max(1, (area.height() - RowsMargin) / h);
    const qsizetype limit = std::min<qsizetype>(std::min(fit, MaxRows), rows.size());
    QStringList shown = rows.mid(0, limit);
    if (limit < rows.size()) {
        // At least one value is shown, the next one pasted.
        const qsizetype kept = std::max<qsizetype>(1, limit - 1);
        shown = rows.mid(0, kept);
        shown.append(mdlLocalize::Translate(Msg::CopyStackMoreRows, QString::number(rows.size() - kept)));
    }
    int widest = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto *row = new QLabel(shown.at(i), this);
        row->setObjectName(QStringLiteral("lblSI"));
        QFont font = row->font();
        font.setBold(i == 0);
        row->setFont(font);
        row->adjustSize();
        // 10 px from the left; the 3 px top offset is half of RowsMargin.
        row->move(10, int(i) * h + 3);
        row->show();
        widest = std::max(widest, row->width());
        lblSI.append(row);
    }
    // The width is 10 px before the widest row and 5 px after it. The height is the rows plus 3 px
    // above and below.
    resize(widest + 15, int(shown.size()) * h + RowsMargin);
    api::SetTransparency(this, 255, KeyColour);
}

void frmCopyStack::Place(QPoint corner)
{
    QPoint at = corner;
    // The pointer is BelowPointer above corner; the screen holding the pointer decides.
    const QRect area = screenArea(*this, corner - QPoint(0, BelowPointer));
    if (!area.isEmpty()) {
        // Corner y 1070, height 100, area bottom 1079: the window would end at 1170, so y = 1070 −
        // 20 − 8 − 100 = 942. That ends the window 8 px above the pointer at 1050.
        if (at.y() + height() > area.bottom() + 1)
            at.setY(corner.y() - BelowPointer - AbovePointer - height());
        // max keeps clamp's bounds in order for a window wider than the area, which then sits at
        // the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    if (pos() != at)
        move(at);
}

// Empty until ShowRows has run.
QStringList frmCopyStack::rowTexts() const
{
    QStringList texts;
    for (const QLabel *row : lblSI)
        texts.append(row->text());
    return texts;
}
