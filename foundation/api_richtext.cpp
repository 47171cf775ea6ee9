#include "foundation/api_richtext.h"

#include "foundation/RichText.h"

#include <QCursor>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace api {

QString GetRichTextW(const RichText &ctl, bool selOnly)
{
    if (selOnly && ctl.selLength() != 0)
        return ctl.selText();
    return ctl.text();
}

void SetTextW(RichText &ctl, const QString &text, bool intoSelection)
{
    if (intoSelection)
        ctl.setSelText(text);
    else
        ctl.setText(text);
}

void SetParagraphFormat(RichText &ctl)
{
    ctl.setLineHeightPercent(120);
    ctl.setSelStart(0);
}

QString GetCurrentLine(const RichText &ctl, int &lineStart, int &lineLength)
{
    const QString t = ctl.text();
    // The caret's character (the last one when the caret is at the end): the line runs from
    // after the last LF at or before it to the first CR at or after it.
    const qsizetype at = std::max<qsizetype>(0, std::min<qsizetype>(ctl.selStart(), t.size() - 1));
    const qsizetype lf = t.lastIndexOf(u'\n', at);
    qsizetype end = t.indexOf(u'\r', at);
    if (end < 0)
        end = t.size();
    const qsizetype start = lf + 1;
    if (end - start <= 0)
        return {};
    lineStart = int(start);
    lineLength = int(end - start);
    return t.mid(start, end - start);
}

int GetLineStart(const RichText &ctl)
{
    const int caret = ctl.selStart();
    if (caret < 1)
        return 0;
    const QString t = ctl.text();
    const qsizetype before = std::min<qsizetype>(caret, t.size()) - 1;
    const qsizetype lastBreak = std::max(t.lastIndexOf(u'\n', before), t.lastIndexOf(u'\r', before));
    return caret - int(lastBreak + 1);
}

QPoint GetCharPos(const RichText &ctl, int &index, bool onScreen)
{
    if (index == -1)
        index = ctl.selStart();
    const QPoint point = ctl.charPos(index);
    return onScreen ? ctl.viewport()->mapToGlobal(point) : point;
}

int GetCharAtCursor(const RichText &ctl)
{
    return ctl.charAt(ctl.viewport()->mapFromGlobal(QCursor::pos()));
}

void PositionAtChar(RichText &list, int maxWidth, int maxHeight)
{
    list.resize(maxWidth, maxHeight);
    list.setSelStart(0);
    const int margin = qRound(2 * list.font().pointSizeF());
    // Character positions are line tops; the last line must show whole below the document
    // margin, and the control's frame comes on top of its viewport.
    const int frame = 2 * list.frameWidth();
    const int bottomMargin = int(list.document()->documentMargin());
    int farX = 0;
    int farY = 0;
    int farBottom = 0;
    // The bottom of the last line that fits whole within the maximum height.
    int fittingBottom = 0;
    for (int offset = 1; offset <= list.textLength(); ++offset) {
        const QPoint p = list.charPos(offset);
        const int bottom = list.charBottom(offset);
        farX = std::max(farX, p.x());
        farY = std::max(farY, p.y());
        farBottom = std::max(farBottom, bottom);
        if (bottom + frame <= maxHeight)
            fittingBottom = std::max(fittingBottom, bottom);
    }
    int width = std::min(farX + margin + frame, maxWidth);
    int height = std::max(farY + margin, farBottom + bottomMargin) + frame;
    if (height > maxHeight) {
        // Cut right below the last whole line: no part of the next one shows.
        height = fittingBottom > 0 ? fittingBottom + frame : maxHeight;
        width += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    }
    list.resize(width, height);
}

} // namespace api
