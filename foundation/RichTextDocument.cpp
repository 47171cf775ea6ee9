#include "foundation/RichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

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
int blockStartOffset(const QTextBlock &block)
{
    return block.position() + block.blockNumber();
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
    return pos + doc.findBlock(pos).blockNumber();
}

int positionFromOffset(const QTextDocument &doc, int offset)
{
    if (offset <= 0)
        return 0;
    // Last block whose start offset is at or before the offset.
    int low = 0;
    int high = doc.blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (blockStartOffset(doc.findBlockByNumber(mid)) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc.findBlockByNumber(low);
    const int blockLast = block.position() + block.length() - 1;
    return std::min(offset - low, blockLast);
}

int offsetLength(const QTextDocument &doc)
{
    return lastPosition(doc) + doc.blockCount() - 1;
}

QString text(const QTextDocument &doc, int fromPosition, int toPosition)
{
    const int from = std::clamp(fromPosition, 0, lastPosition(doc));
    const int to = std::clamp(toPosition, from, lastPosition(doc));
    QString out;
    out.reserve(to - from + 64);
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            appendFragment(out, it.fragment(), from, to);
        const int breakPosition = block.position() + block.length() - 1;
        if (breakPosition >= from && breakPosition < to)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString text(const QTextDocument &doc)
{
    return text(doc, 0, lastPosition(doc));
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
