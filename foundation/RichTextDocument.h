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
namespace RichTextDocument {

// Character format property holding the code unit a stand-in character replaces.
inline constexpr int OriginalCharProperty = QTextFormat::UserProperty + 1;

// Program offset of a document position (clamped to the document).
[[nodiscard]] int offsetFromPosition(const QTextDocument &doc, int position);

// Document position of a program offset (clamped to the document). An offset on the LF of a
// CR LF maps to the paragraph break, like the CR before it.
[[nodiscard]] int positionFromOffset(const QTextDocument &doc, int offset);

// Length of the document's text in program offsets.
[[nodiscard]] int offsetLength(const QTextDocument &doc);

// The text between two document positions with CR LF line breaks and stand-ins restored.
[[nodiscard]] QString text(const QTextDocument &doc, int fromPosition, int toPosition);

// The whole text with CR LF line breaks and stand-ins restored.
[[nodiscard]] QString text(const QTextDocument &doc);

// Inserts program text at the cursor (replacing its selection) in the given format: each CR LF
// becomes a paragraph break, every other character stays one position.
void insertText(QTextCursor &cursor, QStringView text, const QTextCharFormat &format);

} // namespace RichTextDocument
