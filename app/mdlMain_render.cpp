#include "app/mdlMain_render.h"

#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace mdlMain {

namespace {

int greyLevel(const QColor &c)
{
    return static_cast<int>(std::nearbyint((c.red() + c.green() + c.blue()) / 3.0));
}

int blend(double a, double b)
{
    return std::clamp(static_cast<int>(std::nearbyint((a - (a - b) / 5 + b) / 2)), 0, 255);
}

QTextCharFormat formatOf(const FormatRun &run)
{
    QTextCharFormat format;
    if (run.color.isValid())
        format.setForeground(run.color);
    if (run.bold)
        format.setFontWeight(QFont::Bold);
    if (run.underline)
        format.setFontUnderline(true);
    return format;
}

} // namespace

QColor ColorGrey(const QPalette &palette)
{
    const int g = blend(greyLevel(palette.color(QPalette::Base)), greyLevel(palette.color(QPalette::Text)));
    return {g, g, g};
}

QColor ColorGreyLight(const QPalette &palette)
{
    const int h = blend(greyLevel(palette.color(QPalette::Text)), greyLevel(palette.color(QPalette::Base)));
    return {h, h, h};
}

RenderStyle StyleFor(const RichText &control, int indent)
{
    RenderStyle style;
    style.indent = indent;
    style.separatorLine = ColorGreyLight(control.palette());
    style.separatorBackground = control.palette().color(QPalette::Base);
    return style;
}

std::unique_ptr<QTextDocument> RenderViewDocument(const RichText &control, const ViewModel &model,
                                                  const RenderStyle &style)
{
    std::unique_ptr<QTextDocument> doc = control.newDocument();
    QTextCursor cursor(doc.get());
    QTextBlockFormat block;
    block.setLeftMargin(style.indent);
    block.setLineHeight(style.lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);

    const QString &text = model.displayText;
    const int length = static_cast<int>(text.size());
    const int separatorLength = static_cast<int>(SeparatorMark.size());
    const QTextCharFormat plain;
    qsizetype run = 0;
    qsizetype separator = 0;
    int pos = 0;
    cursor.beginEditBlock();
    while (pos < length) {
        if (separator < model.separatorOffsets.size() && pos == model.separatorOffsets[separator]) {
            cursor.insertBlock();
            RichTextSeparator::insert(cursor, style.separatorLine, style.separatorBackground);
            cursor.insertBlock();
            pos += separatorLength;
            ++separator;
            continue;
        }
        while (run < model.runs.size() && model.runs[run].start + model.runs[run].length <= pos)
            ++run;
        const bool inRun = run < model.runs.size() && model.runs[run].start <= pos;
        int next = length;
        if (separator < model.separatorOffsets.size())
            next = std::min(next, model.separatorOffsets[separator]);
        if (run < model.runs.size())
            next = std::min(next, inRun ? model.runs[run].start + model.runs[run].length
                                        : model.runs[run].start);
        // A CR LF is one paragraph break: never split it between two pieces.
        if (next < length && next > pos && text[next - 1] == u'\r' && text[next] == u'\n')
            ++next;
        next = std::max(next, pos + 1);
        RichTextDocument::insertText(cursor, QStringView(text).mid(pos, next - pos),
                                     inRun ? formatOf(model.runs[run]) : plain);
        pos = next;
    }
    cursor.endEditBlock();
    return doc;
}

void ShowViewDocument(RichText &control, std::unique_ptr<QTextDocument> doc, int target)
{
    control.swapDocument(std::move(doc));
    control.setSelStart(target);
    QTextDocument *shown = control.document();
    const int position = control.positionFromOffset(target);
    const QTextBlock block = shown->findBlock(position);
    qreal top = shown->documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            top += line.y();
    }
    // The scroll range follows the document's size, which the layout knows once it has run.
    const QSizeF size = shown->documentLayout()->documentSize();
    QScrollBar *bar = control.verticalScrollBar();
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(size.height())) - control.viewport()->height()));
    bar->setValue(target > 0 ? static_cast<int>(top) : 0);
}

} // namespace mdlMain
