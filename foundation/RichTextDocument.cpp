#include "foundation/RichTextDocument.h"

#include <QObject>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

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

// A character that joins no neighbour into a grapheme cluster: Latin below the combining marks,
// Greek and Cyrillic letters, kana and CJK ideographs.
bool isPlain(QChar ch)
{
    const char16_t c = ch.unicode();
    return c < 0x300 || (c >= 0x370 && c < 0x530 && ch.isLetter()) || (c >= 0x3041 && c <= 0x3096)
        || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c < 0xA000);
}

// A grapheme boundary stands between these two characters, and a paragraph may start at the
// second (CR LF never stands inside a line).
bool plainPair(QChar before, QChar after)
{
    return isPlain(before) && isPlain(after) && before != u'\r';
}

// Whether a paragraph may start at a grapheme boundary. Not before a regional indicator: Qt
// pairs those of a flag that follows an emoji differently when the flag starts a paragraph. Not
// after a zero width joiner: whether it joins the next character depends on text far before it.
// Everywhere else a boundary depends on the two characters beside it alone.
bool mayStartParagraph(QStringView text, qsizetype at)
{
    const bool regionalIndicator = at + 1 < text.size() && text[at] == QChar(0xD83C)
                                   && text[at + 1].unicode() >= 0xDDE6 && text[at + 1].unicode() <= 0xDDFF;
    return !regionalIndicator && text[at - 1] != QChar(0x200D);
}

// Text before a place that tells whether a grapheme boundary stands there (see above).
constexpr qsizetype NearContext = 64;

// Where a paragraph starting at from (a place to start one) and meant to end at cut ends at a
// grapheme boundary where the next paragraph may start: at cut, else at the last such place
// before it, else (one cluster or a run of flags from the start past cut) at the first one after
// it, which may be the line's end.
qsizetype graphemeCut(QStringView text, qsizetype from, qsizetype cut, qsizetype lineEnd)
{
    if (plainPair(text[cut - 1], text[cut]))
        return cut;
    // A boundary at a place depends on the one character (at most two code units) after it, and
    // where a paragraph may start, on a few before it: the text near cut tells, unless a cluster
    // reaches back beyond it, when the text from the paragraph's start does.
    const qsizetype windowEnd = std::min(lineEnd, cut + 2);
    for (const qsizetype windowStart : {std::max(from, cut - NearContext), from}) {
        const qsizetype trusted = windowStart == from ? 0 : 2;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(windowStart, windowEnd - windowStart));
        graphemes.setPosition(cut - windowStart);
        for (qsizetype at = graphemes.isAtBoundary() ? cut - windowStart : graphemes.toPreviousBoundary();
             at > trusted; at = graphemes.toPreviousBoundary()) {
            if (mayStartParagraph(text, windowStart + at))
                return windowStart + at;
        }
        if (windowStart == from)
            break;
    }
    QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, text.mid(from, lineEnd - from));
    rest.setPosition(cut - from);
    for (qsizetype at = rest.toNextBoundary(); at > 0 && from + at < lineEnd; at = rest.toNextBoundary()) {
        if (mayStartParagraph(text, from + at))
            return from + at;
    }
    return lineEnd;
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
        connect(&doc, &QTextDocument::contentsChange, this, [this, &doc](int from, int, int added) {
            dropDeleted(doc, from);
            if (!moving && (changedFrom < 0 || from < changedFrom))
                changedFrom = from;
            if (!moving)
                changedTo = std::max(changedTo, from + added);
        });
        // Once the edit is complete: an edit made in the middle of one would reach the readers of
        // contentsChange out of order.
        connect(&doc, &QTextDocument::contentsChanged, this, [this, &doc] { keepBetweenClusters(doc); });
    }

    // Set while a break is moved to keep it between grapheme clusters (which moves no text).
    bool moving = false;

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

    // An edit may join characters on both sides of a soft break into one grapheme cluster (a
    // combining mark typed after it, a character between a letter and its mark deleted). Such a
    // break moves back to the start of the cluster, or goes. Only the breaks at the ends of the
    // paragraphs where a change starts and ends can be affected: the text around any other break
    // in the changed range is unchanged, or was cut as it now stands.
    void keepBetweenClusters(QTextDocument &doc)
    {
        if (moving || changedFrom < 0)
            return;
        const QTextBlock first = doc.findBlock(changedFrom);
        const QTextBlock last = doc.findBlock(std::min(changedTo, doc.characterCount() - 1));
        changedFrom = changedTo = -1;
        std::vector<int> places;
        for (const int place : {first.position() - 1, first.position() + first.length() - 1,
                                last.position() + last.length() - 1}) {
            if (place >= 0 && at(place) && (places.empty() || places.back() != place))
                places.push_back(place);
        }
        int shift = 0;
        for (const int place : places)
            shift += settle(doc, place + shift);
    }

    // Keeps the soft break at a document position where a paragraph may start, moving it back
    // or forward to the nearest such place or dropping it; returns how far that moves the text
    // after it (0 or -1).
    int settle(QTextDocument &doc, int place)
    {
        const QTextBlock head = doc.findBlock(place);
        const QString ending = head.text();
        const QString starting = head.next().text();
        // An empty paragraph on either side joins nothing across the break.
        if (ending.isEmpty() || starting.isEmpty() || plainPair(ending.back(), starting.front()))
            return 0;
        const QString line = ending + starting;
        const qsizetype cut = graphemeCut(line, 0, ending.size(), line.size());
        if (cut == ending.size())
            return 0;
        const int start = head.position();
        const QScopedValueRollback guard(moving, true);
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        cursor.setPosition(place);
        cursor.setPosition(place + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        const bool kept = cut < line.size();
        if (kept) {
            cursor.setPosition(start + int(cut));
            cursor.insertBlock();
        }
        cursor.endEditBlock();
        if (!kept)
            return -1;
        add(doc, start + int(cut));
        return 0;
    }

    std::vector<QTextCursor> breaks;
    // Document positions changed since the last complete edit, to check breaks around.
    int changedFrom = -1;
    int changedTo = -1;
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

int wordMoveEnd(const QTextDocument &doc, int from, int to)
{
    // The layout's word move is a scan: forward over a run of separators or of other
    // non-blanks, then over blanks; backward the other way round. Which stage a scan that
    // stopped at a soft break was in shows in the last character it passed, so a layout of that
    // character and the paragraph beyond the break scans on from it as the whole line's would.
    // A scan that stopped at a soft break without passing a character of its paragraph (which
    // is empty) has only crossed a line end. An emptied paragraph between two soft breaks is
    // passed whole.
    int end = to;
    if (to > from) {
        const QTextBlock block = doc.findBlock(end);
        QChar last = end > block.position() ? doc.characterAt(end - 1) : QChar();
        while (!last.isNull() && isSoftBreak(doc, end)) {
            const QTextBlock next = doc.findBlock(end + 1);
            const QString text = next.text();
            QTextLayout rest(last + text);
            const int passed = rest.nextCursorPosition(0, QTextLayout::SkipWords) - 1;
            if (passed < text.size()) {
                if (passed > 0)
                    end = next.position() + passed;
                break;
            }
            end = next.position() + passed;
            if (!text.isEmpty())
                last = text.back();
        }
    } else if (to < from) {
        QChar last = doc.characterAt(end);
        if (last == QChar(kParagraphSeparator))
            last = QChar();
        while (!last.isNull() && end > 0 && isSoftBreak(doc, end - 1)) {
            const QTextBlock previous = doc.findBlock(end - 1);
            const QString text = previous.text();
            QTextLayout rest(text + last);
            const int reached = rest.previousCursorPosition(int(text.size()) + 1, QTextLayout::SkipWords);
            if (reached > 0) {
                if (reached < text.size())
                    end = previous.position() + reached;
                break;
            }
            end = previous.position();
            if (!text.isEmpty())
                last = text.front();
        }
    }
    return end;
}

bool movingSoftBreak(const QTextDocument &doc)
{
    const SoftBreaks *breaks = softBreaksOf(doc);
    return breaks != nullptr && breaks->moving;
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
