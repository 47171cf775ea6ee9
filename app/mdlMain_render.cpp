#include "app/mdlMain_render.h"

#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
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

// Text written before a view is shown, beyond the caret's record: a screenful in a small window.
// The control writes more as the view's height needs.
constexpr int StartLength = 1000;

// Inside a record, a part of the view's document ends at the first paragraph this far (program
// characters) past what was asked for, so that a huge record is written and laid out in parts.
constexpr int PartInRecord = 4000;

bool holdsOverlongRun(QStringView text)
{
    const auto breaks = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
    // An overlong run starting at `from` or later holds the LongestWrappedRun + 1 characters from
    // there unless one of them breaks it; no run starting at or before the last such break can
    // reach past it. So the test looks at that window from its end, and usually finds a break
    // within a word's length, instead of looking at every character.
    qsizetype from = 0;
    while (text.size() - from > LongestWrappedRun) {
        qsizetype at = from + LongestWrappedRun;
        while (at >= from && !breaks(text[at]))
            --at;
        if (at < from)
            return true;
        from = at + 1;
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

namespace {

// The format of a search hit as far as its face goes: bold, in whatever colour.
QTextCharFormat hitFormat()
{
    FormatRun run;
    run.bold = true;
    return formatOf(run);
}

} // namespace

QFont HitFace(const RichText &control)
{
    return hitFormat().font().resolve(control.document()->defaultFont());
}

void PrepareHitFace(const RichText &control)
{
    // Drawn the way the view draws: a document like the control's, in the hits' format.
    const std::unique_ptr<QTextDocument> doc = control.newDocument();
    QString glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        glyphs += QChar(c);
    QTextCursor(doc.get()).insertText(glyphs, hitFormat());
    const QSize size = doc->size().toSize().boundedTo(QSize(4000, 200)).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    doc->drawContents(&painter);
}

ViewDocumentWriter::ViewDocumentWriter(const ViewModel &model, const RenderStyle &style)
    : ViewDocumentWriter(
          [copy = std::make_shared<ViewModel>(model)](int upTo) {
              ExtendView(*copy, upTo);
              return static_cast<const ViewModel *>(copy.get());
          },
          style)
{
}

ViewDocumentWriter::ViewDocumentWriter(ViewModelSource source, const RenderStyle &style)
    : m_source(std::move(source)),
      m_style(style)
{
}

void ViewDocumentWriter::takeNewText(const ViewModel &model)
{
    const int length = static_cast<int>(model.displayText.size());
    if (length <= m_seen)
        return;
    // The text is laid out a number of records at a time, so what is new starts a line. A run
    // reaching into it from before starts at most LongestWrappedRun characters back, else it
    // would have been found already.
    const QStringView text(model.displayText);
    RichTextDocument::appendSoftBreaks(text, model.separatorOffsets, SeparatorMark.size(), m_seen, m_softBreaks);
    const qsizetype back = std::max<qsizetype>(0, m_seen - LongestWrappedRun - 1);
    m_overlong = m_overlong || holdsOverlongRun(text.sliced(back));
    m_seen = length;
}

bool ViewDocumentWriter::writeTo(QTextCursor &cursor, int upTo)
{
    const int separatorLength = static_cast<int>(SeparatorMark.size());
    const QTextCharFormat plain;
    cursor.beginEditBlock();
    while (!m_whole) {
        // The text past upTo, or past what is written, up to the next separator's end.
        const int wanted = upTo == INT_MAX ? INT_MAX : std::max(upTo, m_pos) + 1;
        const ViewModel *model = m_source(wanted);
        if (!model) {
            m_whole = true;
            break;
        }
        const bool overlongBefore = m_overlong;
        takeNewText(*model);
        // A run too long for the usual wrapping in records laid out after the document was set
        // up: the document wraps anywhere from now on, as it would have from the start.
        if (m_overlong && !overlongBefore && cursor.document()) {
            QTextOption option = cursor.document()->defaultTextOption();
            if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                cursor.document()->setDefaultTextOption(option);
            }
        }
        const QString &text = model->displayText;
        const QList<int> &separators = model->separatorOffsets;
        const QList<FormatRun> &runs = model->runs;
        const int length = static_cast<int>(text.size());
        bool stopped = false;
        while (m_pos < length) {
            // Parts end after a record's separator, where a whole rendering has the same state,
            // or, well past upTo inside a long record, where a paragraph starts: the rest of a
            // huge record is written in parts as the view needs them too.
            const bool afterSeparator = m_separator > 0 && m_pos == separators[m_separator - 1] + separatorLength;
            const bool paragraphStart = (m_pos >= 2 && text[m_pos - 2] == u'\r' && text[m_pos - 1] == u'\n')
                                        || (m_softBreak < m_softBreaks.size() && m_softBreaks[m_softBreak] == m_pos);
            if (m_pos > upTo && (afterSeparator || (paragraphStart && m_pos - upTo > PartInRecord))) {
                stopped = true;
                break;
            }
            if (m_separator < separators.size() && m_pos == separators[m_separator]) {
                cursor.insertBlock();
                RichTextSeparator::insert(cursor, m_style.separatorLine, m_style.separatorBackground);
                cursor.insertBlock();
                m_pos += separatorLength;
                ++m_separator;
                continue;
            }
            while (m_softBreak < m_softBreaks.size() && m_softBreaks[m_softBreak] < m_pos)
                ++m_softBreak;
            if (m_softBreak < m_softBreaks.size() && m_softBreaks[m_softBreak] == m_pos) {
                RichTextDocument::insertSoftBreak(cursor);
                ++m_softBreak;
            }
            while (m_run < runs.size() && runs[m_run].start + runs[m_run].length <= m_pos)
                ++m_run;
            const bool inRun = m_run < runs.size() && runs[m_run].start <= m_pos;
            int next = length;
            if (m_separator < separators.size())
                next = std::min(next, separators[m_separator]);
            if (m_softBreak < m_softBreaks.size())
                next = std::min(next, m_softBreaks[m_softBreak]);
            if (m_run < runs.size())
                next = std::min(next, inRun ? runs[m_run].start + runs[m_run].length : runs[m_run].start);
            // A piece reaching far past upTo ends after the first line break there, where the
            // part may end.
            if (upTo < INT_MAX - PartInRecord && next - upTo > PartInRecord + 2) {
                const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), std::max(m_pos, upTo + PartInRecord));
                if (lineEnd >= 0 && lineEnd + 2 < next)
                    next = static_cast<int>(lineEnd + 2);
            }
            // A CR LF is one paragraph break: never split it between two pieces.
            if (next < length && next > m_pos && text[next - 1] == u'\r' && text[next] == u'\n')
                ++next;
            next = std::max(next, m_pos + 1);
            RichTextDocument::insertText(cursor, QStringView(text).mid(m_pos, next - m_pos),
                                         inRun ? formatOf(runs[m_run]) : plain);
            m_pos = next;
        }
        if (stopped)
            break;
        if (model->whole()) {
            m_whole = m_pos >= length;
            break;
        }
    }
    cursor.endEditBlock();
    return m_whole;
}

namespace {

// Writes the model's text up to a program offset into a fresh document set up like the control's.
std::unique_ptr<QTextDocument> writeViewDocument(const RichText &control, const RenderStyle &style,
                                                 ViewDocumentWriter &writer, int upTo)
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
    static_cast<void>(writer.writeTo(cursor, upTo));
    const std::unique_ptr<QTextDocument> like = control.newDocument();
    doc->setDefaultFont(like->defaultFont());
    QTextOption option = like->defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere || option.wrapMode() == QTextOption::WrapAnywhere)
        option.setWrapMode(writer.hasOverlongRun() ? QTextOption::WrapAnywhere
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setDocumentMargin(like->documentMargin());
    doc->setUseDesignMetrics(like->useDesignMetrics());
    // No page yet: the layout the separator's handler needs lays nothing out until the control
    // gives the document its width, so a long paragraph is laid out once less.
    doc->setPageSize(QSizeF(0, 0));
    RichTextSeparator::install(*doc);
    return doc;
}

} // namespace

std::unique_ptr<QTextDocument> RenderViewDocument(const RichText &control, const ViewModel &model,
                                                  const RenderStyle &style)
{
    ViewDocumentWriter writer(model, style);
    return writeViewDocument(control, style, writer, INT_MAX);
}

namespace {

ViewDocumentStart startDocument(const RichText &control, std::unique_ptr<ViewDocumentWriter> writer,
                                int caretTarget, const RenderStyle &style)
{
    ViewDocumentStart start;
    start.doc = writeViewDocument(control, style, *writer, std::max(caretTarget, 0) + StartLength);
    if (!writer->isWhole())
        start.tail = std::move(writer);
    return start;
}

} // namespace

ViewDocumentStart RenderViewDocumentStart(const RichText &control, const ViewModel &model,
                                          const RenderStyle &style)
{
    return startDocument(control, std::make_unique<ViewDocumentWriter>(model, style), model.caretTarget, style);
}

ViewDocumentStart RenderViewDocumentStart(const RichText &control, ViewModelSource source, int caretTarget,
                                          const RenderStyle &style)
{
    return startDocument(control, std::make_unique<ViewDocumentWriter>(std::move(source), style), caretTarget,
                         style);
}

void ShowViewDocument(RichText &control, ViewDocumentStart start, int target)
{
    control.swapDocument(std::move(start.doc), std::move(start.tail));
    control.setSelStart(target);
    QScrollBar *bar = control.verticalScrollBar();
    if (target <= 0) {
        bar->setValue(0);
        control.fillView();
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
    control.fillView();
}

} // namespace mdlMain
