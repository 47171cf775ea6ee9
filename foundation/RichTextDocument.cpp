#include "foundation/RichTextDocument.h"

#include <QObject>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace RichTextDocument {
namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kBeginningOfFrame = 0xFDD0;
constexpr char16_t kEndOfFrame = 0xFDD1;

// Characters QTextCursor::insertText turns into paragraphs or frames.
bool needsStandIn(char16_t ch)
{
    return ch == u'\r' || ch == u'\n' || ch == kParagraphSeparator || ch == kBeginningOfFrame
        || ch == kEndOfFrame;
}

// The soft breaks of a document, each held by a cursor that selects its paragraph break, in
// document order. The document moves the cursors through every edit. The cursor's anchor moves
// on an insertion at it and its position (which keeps its position on insertion) does not, so it
// keeps selecting exactly that one break whatever is typed on either side of it. Once the break
// is deleted, the cursor collapses onto the deletion point; an insertion there within the same
// edit (Enter or a paste over a selection) then moves its anchor past its position, over the new
// text. So a soft break is live while its anchor stands before its position, and gone for good
// once it does not. A child of the document, so that it lives and dies with it.
class SoftBreaks : public QObject {
public:
    explicit SoftBreaks(QTextDocument &doc) : QObject(&doc)
    {
        connect(&doc, &QTextDocument::contentsChange, this,
                [this, &doc](int from, int, int) { dropDeleted(doc, from); });
    }

    // Soft breaks before a document position.
    [[nodiscard]] int before(int position) const
    {
        return int(std::partition_point(breaks.cbegin(), breaks.cend(),
                                        [position](const QTextCursor &c) { return c.selectionStart() < position; })
                   - breaks.cbegin());
    }
    [[nodiscard]] bool at(int position) const
    {
        const int index = before(position);
        return index < int(breaks.size()) && breaks[size_t(index)].selectionStart() == position;
    }
    [[nodiscard]] int count() const { return int(breaks.size()); }

    void add(QTextDocument &doc, int position)
    {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setKeepPositionOnInsert(true);
        // Edits keep the cursors in order, deleted ones included.
        breaks.insert(breaks.begin() + before(position), std::move(cursor));
    }

private:
    // Breaks before a change are untouched by it. A break whose own character went away never
    // takes over a character put where it was, such as a break the user typed.
    void dropDeleted(const QTextDocument &doc, int changedFrom)
    {
        const auto changed = breaks.begin() + before(changedFrom);
        const auto kept = std::remove_if(changed, breaks.end(), [&doc](const QTextCursor &c) {
            return c.anchor() + 1 != c.position() || doc.characterAt(c.anchor()) != QChar(kParagraphSeparator);
        });
        breaks.erase(kept, breaks.end());
    }

    std::vector<QTextCursor> breaks;
};

SoftBreaks *softBreaksOf(const QTextDocument &doc)
{
    for (QObject *child : doc.children()) {
        if (auto *breaks = dynamic_cast<SoftBreaks *>(child))
            return breaks;
    }
    return nullptr;
}

int softBreaksBefore(const SoftBreaks *breaks, int position)
{
    return breaks != nullptr ? breaks->before(position) : 0;
}

// A line break keeps looking like one; the frame markers have no look of their own.
char16_t standInFor(char16_t ch)
{
    return (ch == kBeginningOfFrame || ch == kEndOfFrame) ? kReplacement : kLineSeparator;
}

int lastPosition(const QTextDocument &doc)
{
    return doc.characterCount() - 1;
}

// Program offset at which a block starts.
int blockStartOffset(const QTextBlock &block, const SoftBreaks *breaks)
{
    return block.position() + block.blockNumber() - 2 * softBreaksBefore(breaks, block.position());
}

void appendFragment(QString &out, const QTextFragment &fragment, int from, int to)
{
    const int start = std::max(fragment.position(), from);
    const int end = std::min(fragment.position() + fragment.length(), to);
    if (start >= end)
        return;
    const QString fragmentText = fragment.text();
    const QStringView part = QStringView(fragmentText).mid(start - fragment.position(), end - start);
    const QVariant original = fragment.charFormat().property(OriginalCharProperty);
    if (!original.isValid()) {
        out += part;
        return;
    }
    const auto code = static_cast<char16_t>(original.toInt());
    for (const QChar ch : part)
        out += (ch.unicode() == standInFor(code)) ? QChar(code) : ch;
}

// Where a paragraph starting at from (a grapheme boundary) and meant to end at cut ends at a
// grapheme boundary: at cut, else at the last boundary before it, else (one cluster reaching
// from the start past cut) after that cluster, which may be the line's end.
qsizetype graphemeCut(QStringView text, qsizetype from, qsizetype cut, qsizetype lineEnd)
{
    // Below U+0300 no character joins the one before it, and none but CR joins the one after it.
    if (text[cut - 1].unicode() < 0x300 && text[cut].unicode() < 0x300 && text[cut - 1] != u'\r')
        return cut;
    // Whether a boundary stands at cut depends on the text before it and on the one character
    // (at most two code units) after it.
    const qsizetype windowEnd = std::min(lineEnd, cut + 2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(from, windowEnd - from));
    graphemes.setPosition(cut - from);
    if (graphemes.isAtBoundary())
        return cut;
    const qsizetype before = graphemes.toPreviousBoundary();
    if (before > 0)
        return from + before;
    QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, text.mid(from, lineEnd - from));
    rest.setPosition(cut - from);
    const qsizetype after = rest.toNextBoundary();
    return after < 0 ? lineEnd : from + after;
}

} // namespace

int offsetFromPosition(const QTextDocument &doc, int position)
{
    const int pos = std::clamp(position, 0, lastPosition(doc));
    const int block = doc.findBlock(pos).blockNumber();
    return pos + block - 2 * softBreaksBefore(softBreaksOf(doc), pos);
}

int positionFromOffset(const QTextDocument &doc, int offset)
{
    if (offset <= 0)
        return 0;
    // Last block whose start offset is at or before the offset: after a soft break, the start
    // of the next paragraph rather than the end of the one before.
    const SoftBreaks *breaks = softBreaksOf(doc);
    int low = 0;
    int high = doc.blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (blockStartOffset(doc.findBlockByNumber(mid), breaks) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc.findBlockByNumber(low);
    const int blockLast = block.position() + block.length() - 1;
    return std::min(block.position() + offset - blockStartOffset(block, breaks), blockLast);
}

int lineOfPosition(const QTextDocument &doc, int position)
{
    const int pos = std::clamp(position, 0, lastPosition(doc));
    return doc.findBlock(pos).blockNumber() - softBreaksBefore(softBreaksOf(doc), pos);
}

int offsetLength(const QTextDocument &doc)
{
    const SoftBreaks *breaks = softBreaksOf(doc);
    const int soft = breaks != nullptr ? breaks->count() : 0;
    return lastPosition(doc) + doc.blockCount() - 1 - 2 * soft;
}

QString text(const QTextDocument &doc, int fromPosition, int toPosition)
{
    const int from = std::clamp(fromPosition, 0, lastPosition(doc));
    const int to = std::clamp(toPosition, from, lastPosition(doc));
    const SoftBreaks *breaks = softBreaksOf(doc);
    QString out;
    out.reserve(to - from + 64);
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            appendFragment(out, it.fragment(), from, to);
        const int breakPosition = block.position() + block.length() - 1;
        const bool soft = breaks != nullptr && breaks->at(breakPosition);
        if (breakPosition >= from && breakPosition < to && !soft)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString text(const QTextDocument &doc)
{
    return text(doc, 0, lastPosition(doc));
}

QList<int> softBreaksIn(QStringView text, const QList<int> &lineEnds, qsizetype lineEndLength)
{
    QList<int> breaks;
    appendSoftBreaks(text, lineEnds, lineEndLength, 0, breaks);
    return breaks;
}

void appendSoftBreaks(QStringView text, const QList<int> &lineEnds, qsizetype lineEndLength, qsizetype lineStart,
                      QList<int> &breaks)
{
    qsizetype ending = std::lower_bound(lineEnds.cbegin(), lineEnds.cend(), lineStart) - lineEnds.cbegin();
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u"\r\n", lineStart);
        qsizetype nextLine = lineEnd + 2;
        if (lineEnd < 0)
            lineEnd = nextLine = text.size();
        while (ending < lineEnds.size() && lineEnds[ending] < lineStart)
            ++ending;
        if (ending < lineEnds.size() && lineEnds[ending] < lineEnd) {
            lineEnd = lineEnds[ending];
            nextLine = lineEnd + lineEndLength;
        }
        for (qsizetype from = lineStart; lineEnd - from > LongestParagraph;) {
            qsizetype cut = from + LongestParagraph;
            qsizetype blank = cut - 1;
            while (blank > from + LongestParagraph / 2 && text[blank] != u' ' && text[blank] != u'\t')
                --blank;
            if (text[blank] == u' ' || text[blank] == u'\t')
                cut = blank + 1;
            cut = graphemeCut(text, from, cut, lineEnd);
            if (cut >= lineEnd)
                break;
            breaks.append(static_cast<int>(cut));
            from = cut;
        }
        lineStart = nextLine;
    }
}

void trackSoftBreaks(QTextDocument &doc)
{
    if (softBreaksOf(doc) == nullptr)
        new SoftBreaks(doc);
}

bool isSoftBreak(const QTextDocument &doc, int position)
{
    const SoftBreaks *breaks = softBreaksOf(doc);
    return breaks != nullptr && breaks->at(position);
}

void insertSoftBreak(QTextCursor &cursor)
{
    QTextDocument *doc = cursor.document();
    if (doc == nullptr || cursor.hasSelection())
        return;
    trackSoftBreaks(*doc);
    const int position = cursor.position();
    cursor.insertBlock();
    softBreaksOf(*doc)->add(*doc, position);
}

void insertText(QTextCursor &cursor, QStringView text, const QTextCharFormat &format)
{
    QTextCharFormat plain = format;
    plain.clearProperty(QTextFormat::ObjectType);
    plain.clearProperty(OriginalCharProperty);

    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i; // insertText makes a CR LF one paragraph break
            continue;
        }
        if (!needsStandIn(ch))
            continue;
        if (i > runStart)
            cursor.insertText(text.mid(runStart, i - runStart).toString(), plain);
        QTextCharFormat marked = plain;
        marked.setProperty(OriginalCharProperty, int(ch));
        cursor.insertText(QString(QChar(standInFor(ch))), marked);
        runStart = i + 1;
    }
    if (text.size() > runStart)
        cursor.insertText(text.mid(runStart).toString(), plain);
    cursor.endEditBlock();
}

void insertLines(QTextCursor &cursor, QStringView text, const QTextCharFormat &format)
{
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    qsizetype from = 0;
    for (const int cut : softBreaksIn(text)) {
        insertText(cursor, text.mid(from, cut - from), format);
        insertSoftBreak(cursor);
        from = cut;
    }
    insertText(cursor, text.mid(from), format);
    cursor.endEditBlock();
}

} // namespace RichTextDocument
