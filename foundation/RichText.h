#pragma once

#include <QString>
#include <QTextEdit>

#include <memory>

class QMimeData;
class QTextCursor;
class QTextDocument;

// The one rich-text control of the program (records view, editor, search box, tag box, pick
// list). It speaks the program's text: CR LF line breaks counted as two characters, and 0-based
// program offsets (see RichTextDocument.h) for the selection, the caret and every point or range.
// Only this class and RichTextDocument deal in document positions.
//
// Use the methods below rather than QTextEdit's text functions: toPlainText() changes no-break
// spaces and line breaks, setText()/setHtml() would guess formats, and textChanged() fires for
// formatting too. Swap whole documents with swapDocument(), not setDocument().
class RichText : public QTextEdit {
    Q_OBJECT

public:
    explicit RichText(QWidget *parent = nullptr);

    // --- Text -------------------------------------------------------------------------------

    // The whole text with CR LF line breaks.
    [[nodiscard]] QString text() const;
    // Replaces the whole text; formats return to the defaults and the caret goes to the start.
    void setText(const QString &text);
    // Length of the text in program offsets.
    [[nodiscard]] int textLength() const;

    // The selected text with CR LF line breaks (empty when nothing is selected).
    [[nodiscard]] QString selText() const;
    // Replaces the selection, or inserts at the caret; the caret ends after the new text.
    void setSelText(const QString &text);

    // --- Selection and caret, in program offsets -----------------------------------------------

    [[nodiscard]] int selStart() const;
    [[nodiscard]] int selLength() const;
    // Moves the caret (collapsing the selection), clamped to the text.
    void setSelStart(int offset);
    // Selects from selStart() on, clamped to the text.
    void setSelLength(int length);
    // Selects a range; the caret stands at its end.
    void setSelection(int start, int length);

    // --- Formatting of the selection (never fires charactersChanged) --------------------------

    void setSelBold(bool on);
    void setSelUnderline(bool on);
    void setSelColor(const QColor &color);
    void setSelFontSize(qreal points);
    // Left indent in pixels of every paragraph the selection touches.
    void setSelIndent(int pixels);
    // Line height of every paragraph, in percent of the single line height.
    void setLineHeightPercent(int percent);

    // --- Offsets, lines and points ---------------------------------------------------------

    [[nodiscard]] int offsetFromPosition(int position) const;
    [[nodiscard]] int positionFromOffset(int offset) const;
    // Text line (counted from 0, lines end in CR LF) of the character at an offset.
    [[nodiscard]] int lineFromChar(int offset) const;
    // Top-left of the character at an offset, in viewport pixels; characters outside the visible
    // part give points outside the viewport.
    [[nodiscard]] QPoint charPos(int offset) const;
    // Bottom of the line holding the character at an offset, in viewport pixels.
    [[nodiscard]] int charBottom(int offset) const;
    // Offset of the character under a point in viewport pixels: the character whose cell holds
    // the point, the nearest one on that line when the point lies beside the text.
    [[nodiscard]] int charAt(const QPoint &viewportPoint) const;

    // --- Documents ---------------------------------------------------------------------------

    // A document set up like this control's (font, margin, wrapping) with undo off, to be filled
    // off screen and handed to swapDocument(). It has no layout yet, so filling it lays nothing
    // out; it gets one, drawing separators, when swapped in.
    [[nodiscard]] std::unique_ptr<QTextDocument> newDocument() const;
    // Shows the given document in place of the current one, which is deleted. Fires
    // charactersChanged when the text differs.
    void swapDocument(std::unique_ptr<QTextDocument> doc);

protected:
    // Copy, cut, drag and paste carry the program's text exactly (no-break spaces, lone line
    // breaks) with the clipboard's line breaks.
    [[nodiscard]] QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

Q_SIGNALS:
    // Characters were added or removed, by the user or the program; formatting alone never fires.
    void charactersChanged();

private:
    void attachDocument();
    void onContentsChange(int from, int removed, int added);
    [[nodiscard]] QString rawText(int from, int to) const;
    void writeText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);

    // The document's raw text as last seen, to tell a character change from a format change
    // (QTextDocument reports both through contentsChange).
    QString m_raw;
    // Set while setText/setSelText write, which fire charactersChanged once themselves.
    bool m_writing = false;
};
