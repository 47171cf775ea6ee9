#pragma once

#include <QList>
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
// A document may also hold soft breaks: paragraph breaks that cut an overlong line into
// paragraphs of their own, because the layout lays out a whole paragraph in one go. A soft break
// takes one position and no offset, and the text never holds it, so that offsets, the text and
// every copy of it stay as if the line were whole:
//
//     offset = position + paragraph breaks before it - 2 * soft breaks before it.
//
// Soft breaks survive every edit of the document around them; one whose paragraph break is
// deleted is gone (joining its two paragraphs changes no text), and one is never made ordinary.
// One that an edit leaves inside a grapheme cluster moves to the cluster's start.
namespace RichTextDocument {

// Longest line a document holds as one paragraph; longer ones are cut by soft breaks.
inline constexpr qsizetype LongestParagraph = 4000;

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

// Where the overlong lines of a program text are cut: after the last blank in the second half
// of each stretch longer than LongestParagraph, else at its end, and only between grapheme
// clusters, so that the editing keys act at a cut as on the whole line. Lines end at each CR LF and at
// each of lineEnds (ascending offsets, each followed by lineEndLength characters that belong to
// no line). Every cut has text on both sides.
[[nodiscard]] QList<int> softBreaksIn(QStringView text, const QList<int> &lineEnds = {}, qsizetype lineEndLength = 0);
// The same for the text from lineStart on (which starts a line), appended to breaks.
void appendSoftBreaks(QStringView text, const QList<int> &lineEnds, qsizetype lineEndLength, qsizetype lineStart,
                      QList<int> &breaks);

// Makes the document keep track of its soft breaks through every edit. Call it before anything
// that reads offsets connects to the document's contentsChange, so that it sees them as they
// stand after the change. insertSoftBreak does it too.
void trackSoftBreaks(QTextDocument &doc);

// The paragraph break at a document position is a soft break.
[[nodiscard]] bool isSoftBreak(const QTextDocument &doc, int position);

// Where a word move (Ctrl+Left or Ctrl+Right) that the layout made within a paragraph, from one
// document position to another, ends on the whole line: one that stopped at a soft break goes on
// beyond it as the layout's own word move would, had the line not been cut.
[[nodiscard]] int wordMoveEnd(const QTextDocument &doc, int from, int to);

// A soft break is being moved to keep it between grapheme clusters, after an edit joined the
// characters on its two sides: the change moves no text.
[[nodiscard]] bool movingSoftBreak(const QTextDocument &doc);

// Starts a new paragraph at the cursor, which must select nothing, without adding to the text
// (see above).
void insertSoftBreak(QTextCursor &cursor);

// Inserts program text at the cursor (replacing its selection) in the given format: each CR LF
// becomes a paragraph break, every other character stays one position.
void insertText(QTextCursor &cursor, QStringView text, const QTextCharFormat &format);

// Like insertText, and cuts the overlong lines of the inserted text with soft breaks.
void insertLines(QTextCursor &cursor, QStringView text, const QTextCharFormat &format);

} // namespace RichTextDocument
