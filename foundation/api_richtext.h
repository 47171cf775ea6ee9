#pragma once

#include <QPoint>
#include <QString>

class RichText;

// Reading and writing the program's rich-text controls in UTF-16, with the program's offsets.
namespace api {

// The whole text, or only the selection when selOnly is set and something is selected.
[[nodiscard]] QString GetRichTextW(const RichText &ctl, bool selOnly);

// Replaces the whole text, or the selection (inserting at the caret when nothing is selected).
// Fires the control's charactersChanged like typing does.
void SetTextW(RichText &ctl, const QString &text, bool intoSelection);

// Line spacing of every paragraph: 1.2 lines; the caret goes to the start.
void SetParagraphFormat(RichText &ctl);

// The text of the caret's line; fills its start offset and length. An empty line gives the
// empty text and leaves both untouched.
[[nodiscard]] QString GetCurrentLine(const RichText &ctl, int &lineStart, int &lineLength);

// The caret's column: how many characters of its line stand before it.
[[nodiscard]] int GetLineStart(const RichText &ctl);

// Top-left of the character at index, in pixels of the control's viewport, or of the screen
// when onScreen is set. Index -1 stands for the caret and is replaced by the caret's offset.
[[nodiscard]] QPoint GetCharPos(const RichText &ctl, int &index, bool onScreen);

// Offset of the character under the mouse pointer.
[[nodiscard]] int GetCharAtCursor(const RichText &ctl);

// Sizes a list to its text within the given maximum (pixels): the farthest character plus a
// margin of twice the font size (at least the whole last line); a height cut to the maximum ends
// below the last whole line that fits, with room for a vertical scroll bar beside.
void PositionAtChar(RichText &list, int maxWidth, int maxHeight);

} // namespace api
