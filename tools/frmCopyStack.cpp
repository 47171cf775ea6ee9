#include "tools/frmCopyStack.h"

#include "foundation/api_windows.h"

#include <QColor>
#include <QPalette>

#include <algorithm>

namespace {

// The background colour that is cut out of the window.
const QColor KeyColour(254, 254, 254);

} // namespace

frmCopyStack::frmCopyStack(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmCopyStack"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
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
    qDeleteAll(lblSI);
    lblSI.clear();
    const int h = lblSI0->sizeHint().height();
    int widest = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *row = new QLabel(rows.at(i), this);
        row->setObjectName(QStringLiteral("lblSI"));
        QFont font = row->font();
        font.setBold(i == 0);
        row->setFont(font);
        row->adjustSize();
        row->move(10, int(i) * h + 3);
        row->show();
        widest = std::max(widest, row->width());
        lblSI.append(row);
    }
    resize(widest + 15, int(rows.size()) * h + 6);
    api::SetTransparency(this, 255, KeyColour);
}

QStringList frmCopyStack::rowTexts() const
{
    QStringList texts;
    for (const QLabel *row : lblSI)
        texts.append(row->text());
    return texts;
}
