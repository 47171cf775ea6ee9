#include "foundation/RichText.h"

#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"
#include "foundation/clsClipBoard.h"

#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

RichText::RichText(QWidget *parent)
    : QTextEdit(parent)
{
    // Pasted rich text could bring tables and frames, whose markers break the offset mapping.
    setAcceptRichText(false);
    attachDocument();
}

void RichText::attachDocument()
{
    QTextDocument *doc = document();
    RichTextSeparator::install(*doc);
    m_raw = doc->toRawText();
    connect(doc, &QTextDocument::contentsChange, this, &RichText::onContentsChange);
}

QString RichText::rawText(int from, int to) const
{
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void RichText::onContentsChange(int from, int removed, int added)
{
    // The document reports a format change as equal numbers of characters removed and added,
    // and its ranges may cover the final paragraph end, which is not part of the text.
    const int newLength = document()->characterCount() - 1;
    const int oldLength = int(m_raw.size());
    const int start = std::clamp(from, 0, std::min(oldLength, newLength));
    const int gone = std::clamp(removed, 0, oldLength - start);
    const int came = std::clamp(added, 0, newLength - start);
    bool changed = false;
    if (oldLength - gone + came != newLength) {
        QString now = document()->toRawText();
        changed = now != m_raw;
        m_raw = std::move(now);
    } else {
        const QString segment = rawText(start, start + came);
        changed = gone != came || QStringView(m_raw).mid(start, gone) != segment;
        m_raw.replace(start, gone, segment);
    }
    if (changed && !m_writing)
        Q_EMIT charactersChanged();
}

void RichText::writeText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    const QScopedValueRollback writing(m_writing, true);
    RichTextDocument::insertText(cursor, text, format);
}

QString RichText::text() const
{
    return RichTextDocument::text(*document());
}

void RichText::setText(const QString &text)
{
    const bool hadText = !m_raw.isEmpty();
    QTextCursor cursor(document());
    {
        const QScopedValueRollback writing(m_writing, true);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
        RichTextDocument::insertText(cursor, text, QTextCharFormat());
        cursor.endEditBlock();
    }
    cursor.setPosition(0);
    setTextCursor(cursor);
    if (hadText || !text.isEmpty())
        Q_EMIT charactersChanged();
}

int RichText::textLength() const
{
    return RichTextDocument::offsetLength(*document());
}

QString RichText::selText() const
{
    const QTextCursor cursor = textCursor();
    return RichTextDocument::text(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

void RichText::setSelText(const QString &text)
{
    QTextCursor cursor = textCursor();
    const bool changes = cursor.hasSelection() || !text.isEmpty();
    writeText(cursor, text, cursor.charFormat());
    setTextCursor(cursor);
    if (changes)
        Q_EMIT charactersChanged();
}

int RichText::selStart() const
{
    return offsetFromPosition(textCursor().selectionStart());
}

int RichText::selLength() const
{
    const QTextCursor cursor = textCursor();
    return offsetFromPosition(cursor.selectionEnd()) - offsetFromPosition(cursor.selectionStart());
}

void RichText::setSelStart(int offset)
{
    setSelection(offset, 0);
}

void RichText::setSelLength(int length)
{
    setSelection(selStart(), length);
}

void RichText::setSelection(int start, int length)
{
    const int total = textLength();
    const int first = std::clamp(start, 0, total);
    const int last = first + std::clamp(length, 0, total - first);
    QTextCursor cursor(document());
    cursor.setPosition(positionFromOffset(first));
    cursor.setPosition(positionFromOffset(last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void RichText::setSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(format);
}

void RichText::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeCurrentCharFormat(format);
}

void RichText::setSelColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeCurrentCharFormat(format);
}

void RichText::setSelFontSize(qreal points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCurrentCharFormat(format);
}

void RichText::setSelIndent(int pixels)
{
    QTextBlockFormat format;
    format.setLeftMargin(pixels);
    textCursor().mergeBlockFormat(format);
}

void RichText::setLineHeightPercent(int percent)
{
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

int RichText::offsetFromPosition(int position) const
{
    return RichTextDocument::offsetFromPosition(*document(), position);
}

int RichText::positionFromOffset(int offset) const
{
    return RichTextDocument::positionFromOffset(*document(), offset);
}

int RichText::lineFromChar(int offset) const
{
    return document()->findBlock(positionFromOffset(offset)).blockNumber();
}

QPoint RichText::charPos(int offset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(positionFromOffset(offset));
    return cursorRect(cursor).topLeft();
}

int RichText::charBottom(int offset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(positionFromOffset(offset));
    return cursorRect(cursor).bottom();
}

int RichText::charAt(const QPoint &viewportPoint) const
{
    // The layout answers with the nearest boundary between characters; a point left of that
    // boundary lies on the character before it, unless the boundary starts the line.
    const QTextCursor hit = cursorForPosition(viewportPoint);
    int position = hit.position();
    QTextCursor lineStart = hit;
    lineStart.movePosition(QTextCursor::StartOfLine);
    if (position > lineStart.position() && viewportPoint.x() < cursorRect(hit).left())
        --position;
    return offsetFromPosition(position);
}

std::unique_ptr<QTextDocument> RichText::newDocument() const
{
    const QTextDocument *current = document();
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(current->defaultFont());
    doc->setDefaultTextOption(current->defaultTextOption());
    doc->setDocumentMargin(current->documentMargin());
    doc->setUseDesignMetrics(current->useDesignMetrics());
    return doc;
}

void RichText::swapDocument(std::unique_ptr<QTextDocument> doc)
{
    if (!doc)
        return;
    const QString oldRaw = m_raw;
    const QPointer<QTextDocument> old = document();
    disconnect(old, &QTextDocument::contentsChange, this, &RichText::onContentsChange);
    // Before the control lays the document out, so that separators get their size.
    RichTextSeparator::install(*doc);
    doc->setParent(this);
    // The control gives the document it shows its own wrap mode, so the new document's mode
    // becomes the control's. The old document is put aside first, for a blank one, so that the
    // change does not lay it out once more.
    QPointer<QTextDocument> blank;
    const QTextOption::WrapMode wrap = doc->defaultTextOption().wrapMode();
    if (lineWrapMode() != QTextEdit::NoWrap && wordWrapMode() != wrap) {
        blank = new QTextDocument(this);
        setDocument(blank);
        setWordWrapMode(wrap);
    }
    setDocument(doc.release());
    if (blank)
        blank->deleteLater();
    attachDocument();
    // QTextEdit deletes a replaced document that is its child; the first one belongs to its
    // internal control and stays with it.
    if (old && old->parent() == this)
        old->deleteLater();
    if (m_raw != oldRaw)
        Q_EMIT charactersChanged();
}

QMimeData *RichText::createMimeDataFromSelection() const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(clsClipBoard::toClipboardText(selText()));
    return data.release();
}

void RichText::insertFromMimeData(const QMimeData *source)
{
    if (source == nullptr || !source->hasText())
        return;
    setSelText(clsClipBoard::fromClipboardText(source->text()));
    ensureCursorVisible();
}
