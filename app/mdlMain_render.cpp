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

// Longest run without a blank or line break that the usual wrapping lays out at its own pace.
// The layout looks for a word boundary across the whole rest of a word on every line, so a
// longer run (a hostile record: a value of 200,000 letters) would take time growing with the
// square of its length. Such a document wraps anywhere instead: the long run breaks at the same
// places and lays out in one pass; other words of that document may then break at a line's end.
constexpr qsizetype LongestWrappedRun = 2000;

bool hasOverlongRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\t')
            run = 0;
        else if (++run > LongestWrappedRun)
            return true;
    }
    return false;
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
    // Written before the document has a layout, which would otherwise follow every insertion;
    // the control's settings and the separator's drawing are added afterwards.
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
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
    const std::unique_ptr<QTextDocument> like = control.newDocument();
    doc->setDefaultFont(like->defaultFont());
    QTextOption option = like->defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere || option.wrapMode() == QTextOption::WrapAnywhere)
        option.setWrapMode(hasOverlongRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setDocumentMargin(like->documentMargin());
    doc->setUseDesignMetrics(like->useDesignMetrics());
    doc->setTextWidth(like->textWidth());
    RichTextSeparator::install(*doc);
    return doc;
}

void ShowViewDocument(RichText &control, std::unique_ptr<QTextDocument> doc, int target)
{
    control.swapDocument(std::move(doc));
    control.setSelStart(target);
    QScrollBar *bar = control.verticalScrollBar();
    if (target <= 0) {
        bar->setValue(0);
        return;
    }
    // The control lays a new document out lazily; asking for the target's block lays out the
    // text up to it, not the whole document.
    QTextDocument *shown = control.document();
    const int position = control.positionFromOffset(target);
    const QTextBlock block = shown->findBlock(position);
    qreal top = shown->documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            top += line.y();
    }
    // One screen below the target is laid out too, so that the scroll range never falls below
    // the target while the rest of the layout goes on.
    const qreal screenBottom = top + control.viewport()->height();
    for (QTextBlock b = block; b.isValid(); b = b.next()) {
        if (shown->documentLayout()->blockBoundingRect(b).bottom() > screenBottom)
            break;
    }
    const int value = static_cast<int>(top);
    bar->setMaximum(std::max(bar->maximum(), value));
    bar->setValue(value);
}

} // namespace mdlMain
