#pragma once

#include <QString>
#include <QStringView>
#include <QTextFormat>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// The program's view of a QTextDocument. The program counts text the way it stores it: lines end
// in CR LF (two characters). The document holds one paragraph break (one position) in place of
// each CR LF, so
//
//     offset = document position + number of paragraph breaks before that position.
//
// Everything else keeps one character per position: surrogate halves, no-break spaces, objects
// (U+FFFC, such as the record separator) and line breaks that are not CR LF. A lone CR or LF (or
// a raw U+2029, U+FDD0, U+FDD1, which the document would also turn into structure) is written as
// a stand-in character marked with the code unit it stands for, and read back as that code unit.
// These functions work on any document, so that a view can be built off screen and swapped in.
//
// A document that is only ever appended to (the records view) may also hold soft breaks:
// paragraph breaks that cut an overlong line into paragraphs of their own, because the layout
// lays out a whole paragraph in one go. A soft break takes one position and no offset, and the
// text never holds it, so that offsets, the text and every copy of it stay as if the line were
// whole:
//
//     offset = position + paragraph breaks before it - 2 * soft breaks before it.
namespace RichTextDocument {

// Character format property holding the code unit a stand-in character replaces.
inline constexpr int OriginalCharProperty = QTextFormat::UserProperty + 1;

// Program offset of a document position (clamped to the document).
[[nodiscard]] int offsetFromPosition(const QTextDocument &doc, int position);

// Document position of a program offset (clamped to the document). An offset on the LF of a
// CR LF maps to the paragraph break, like the CR before it.
[[nodiscard]] int positionFromOffset(const QTextDocument &doc, int offset);

// Text line (counted from 0, lines end in CR LF) of a document position.
[[nodiscard]] int lineOfPosition(const QTextDocument &doc, int position);

// Length of the document's text in program offsets.
[[nodiscard]] int offsetLength(const QTextDocument &doc);

// The text between two document positions with CR LF line breaks and stand-ins restored.
[[nodiscard]] QString text(const QTextDocument &doc, int fromPosition, int toPosition);

// The whole text with CR LF line breaks and stand-ins restored.
[[nodiscard]] QString text(const QTextDocument &doc);

// Starts a new paragraph at the cursor, which must stand at the document's end, without adding
// to the text (see above). Elsewhere it inserts nothing. A later change to the document before
// its last soft break turns its soft breaks back into ordinary ones.
void insertSoftBreak(QTextCursor &cursor);

// Inserts program text at the cursor (replacing its selection) in the given format: each CR LF
// becomes a paragraph break, every other character stays one position.
void insertText(QTextCursor &cursor, QStringView text, const QTextCharFormat &format);

} // namespace RichTextDocument
