#pragma once

#include "foundation/RichText.h"

#include <QPoint>
#include <QRect>
#include <QTextCursor>

namespace TestSupport {

// The middle of the character cell at a program offset of a rich-text control, in viewport pixels.
inline QPoint cellOf(RichText &text, int offset)
{
    QTextCursor cursor(text.document());
    cursor.setPosition(text.positionFromOffset(offset));
    const QRect left = text.cursorRect(cursor);
    cursor.setPosition(cursor.position() + 1);
    const QRect right = text.cursorRect(cursor);
    return {(left.left() + right.left()) / 2, left.center().y()};
}

} // namespace TestSupport
