#include "foundation/RichTextDocument.h"

#include <QObject>
#include <QTextBlock>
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

// The soft breaks of a document: the numbers of the paragraphs that start after one, ascending.
// A child of the document, so that it lives and dies with it.
class SoftBreaks : public QObject {
public:
    explicit SoftBreaks(QTextDocument &doc) : QObject(&doc)
    {
        // Appending keeps the numbers right, and so does a change of formats (reported as as
        // many characters removed as added); characters added or removed before the last soft
        // break drop them. Changes within one edit block come as one, from the first changed
        // position on: an append leaves nothing after it but the final paragraph end.
        connect(&doc, &QTextDocument::contentsChange, this, [this, &doc](int from, int removed, int added) {
            const bool append = doc.characterCount() - (from + added) <= 1;
            if (!append && removed != added && !blocks.empty()
                && from < doc.findBlockByNumber(blocks.back()).position())
                blocks.clear();
        });
    }

    // Soft breaks up to the start of the paragraph with this number.
    [[nodiscard]] int upTo(int blockNumber) const
    {
        return int(std::upper_bound(blocks.cbegin(), blocks.cend(), blockNumber) - blocks.cbegin());
    }
    [[nodiscard]] bool startsAfterOne(int blockNumber) const
    {
        return std::binary_search(blocks.cbegin(), blocks.cend(), blockNumber);
    }

    std::vector<int> blocks;
};

SoftBreaks *softBreaksOf(const QTextDocument &doc)
{
    for (QObject *child : doc.children()) {
        if (auto *breaks = dynamic_cast<SoftBreaks *>(child))
            return breaks;
    }
    return nullptr;
}

int softBreaksUpTo(const SoftBreaks *breaks, int blockNumber)
{
    return breaks != nullptr ? breaks->upTo(blockNumber) : 0;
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
    return block.position() + block.blockNumber() - 2 * softBreaksUpTo(breaks, block.blockNumber());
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
    return pos + block - 2 * softBreaksUpTo(softBreaksOf(doc), block);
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
    const int block = doc.findBlock(std::clamp(position, 0, lastPosition(doc))).blockNumber();
    return block - softBreaksUpTo(softBreaksOf(doc), block);
}

int offsetLength(const QTextDocument &doc)
{
    const SoftBreaks *breaks = softBreaksOf(doc);
    const int soft = breaks != nullptr ? int(breaks->blocks.size()) : 0;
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
        const bool soft = breaks != nullptr && breaks->startsAfterOne(block.blockNumber() + 1);
        if (breakPosition >= from && breakPosition < to && !soft)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString text(const QTextDocument &doc)
{
    return text(doc, 0, lastPosition(doc));
}

void insertSoftBreak(QTextCursor &cursor)
{
    QTextDocument *doc = cursor.document();
    if (doc == nullptr || cursor.hasSelection() || cursor.position() != lastPosition(*doc))
        return;
    SoftBreaks *breaks = softBreaksOf(*doc);
    if (breaks == nullptr)
        breaks = new SoftBreaks(*doc);
    cursor.insertBlock();
    breaks->blocks.push_back(cursor.block().blockNumber());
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

} // namespace RichTextDocument
