/*
 * Draws record separators as one object character, sized to its paragraph's text width, with a
 * one-pixel line and an optional background. insert writes an object replacement character whose
 * format carries ObjectType and both colours as user properties. The layout finds the handler by
 * ObjectType, so install must have run on the document for separators to be sized and drawn.
 */
#include "foundation/RichTextSeparator.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Numbered after UserProperty + 10, so BackgroundColorProperty is UserProperty + 11, apart from
// OriginalCharProperty at UserProperty + 1.
enum Property {
    LineColorProperty = QTextFormat::UserProperty + 10,
    BackgroundColorProperty,
};

} // namespace

RichTextSeparator::RichTextSeparator(QObject *parent)
    : QObject(parent)
{
}

void RichTextSeparator::install(QTextDocument &doc)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // An earlier call already registered a handler, so no second one is made.
    if (layout->handlerForObject(ObjectType) != nullptr)
        return;
    // The document owns its handler, so a document built off screen carries it when swapped in.
    layout->registerHandler(ObjectType, new RichTextSeparator(&doc));
}

void RichTextSeparator::insert(QTextCursor &cursor, const QColor &line, const QColor &background)
{
    QTextCharFormat format;
    format.setObjectType(ObjectType);
    format.setProperty(LineColorProperty, line);
    format.setProperty(BackgroundColorProperty, background);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QSizeF RichTextSeparator::intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &)
{
    // As wide as the text area of its paragraph, less a pixel so that it never wraps or scrolls.
    const QTextBlockFormat block = doc->findBlock(posInDocument).blockFormat();
    // With textWidth 600, margin 4 and no block margins or indent: 600 - 8 - 1 = 591. An unset
    // width (-1) goes negative and is clamped to 0 below.
    const qreal width = doc->textWidth() - 2 * doc->documentMargin() - block.leftMargin()
        - block.rightMargin() - block.textIndent() - 1;
    return {std::max<qreal>(width, 0), qreal(Height)};
}

void RichTextSeparator::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                   const QTextFormat &format)
{
    const QColor background = format.property(BackgroundColorProperty).value<QColor>();
    // With no colour stored, the fill is skipped and whatever lies beneath shows through.
    if (background.isValid())
        painter->fillRect(rect, background);
    // For a rect from y 100 to 120, the line sits at y 112.
    const qreal y = rect.bottom() - LineRowFromBottom;
    painter->fillRect(QRectF(rect.left(), y, rect.width(), 1),
                      format.property(LineColorProperty).value<QColor>());
}
