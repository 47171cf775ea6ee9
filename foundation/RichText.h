#pragma once

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QTextEdit>
#include <QTextFormat>
#include <QTimer>

#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

// The rest of a document that is shown before it is whole (see RichText::swapDocument).
class RichTextTail {
public:
    virtual ~RichTextTail() = default;
    // Appends the document's next pieces at the cursor, which stands at the document's end,
    // until its text reaches at least the program offset upTo or the document is whole;
    // returns true when the document is whole. It may change the document's wrap mode, which
    // the control then takes.
    virtual bool writeTo(QTextCursor &cursor, int upTo) = 0;
};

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
    // Adds text at the end; the caret and the selection stay where they are.
    void appendText(const QString &text);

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
    // Left indent in pixels of every paragraph, kept for the text setText puts in later.
    void setIndent(int pixels);
    // Line height of every paragraph, in percent of the single line height, kept for the text
    // setText puts in later.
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
    // Offset of the last character the visible part shows (at its bottom right); the text
    // below it is not laid out for this.
    [[nodiscard]] int visibleEnd() const;
    // Offset of the character under a point in viewport pixels: the character whose cell holds
    // the point, the nearest one on that line when the point lies beside the text.
    [[nodiscard]] int charAt(const QPoint &viewportPoint) const;

    // --- Documents ---------------------------------------------------------------------------

    // A document set up like this control's (font, margin, wrapping) with undo off, to be filled
    // off screen and handed to swapDocument(). It has no layout yet, so filling it lays nothing
    // out; it gets one, drawing separators, when swapped in.
    [[nodiscard]] std::unique_ptr<QTextDocument> newDocument() const;
    // Shows the given document in place of the current one, which is deleted once the new one
    // has been painted. Fires charactersChanged when the text differs. With a tail the document
    // is the start of the text: the control writes the rest as far as the view and a screenful
    // below it need, as far as a caller's offset reaches, and the remainder when idle. Every
    // method that takes or gives offsets or the text sees the whole text.
    void swapDocument(std::unique_ptr<QTextDocument> doc, std::unique_ptr<RichTextTail> tail = nullptr);
    // Writes the document's tail up to the given program offset (all of it by default).
    void completeTo(int offset = INT_MAX) const;
    // The document is whole: no tail is left to write.
    [[nodiscard]] bool isComplete() const { return !m_tail; }
    // Writes the tail until the laid out text reaches a screenful below the visible part (the
    // control does so itself on scrolling and resizing).
    void fillView();
    // Keeps an object (what the previous rendering used) alive until the control has painted
    // what replaced it, so that freeing it never delays the new view.
    void keepUntilPainted(std::shared_ptr<void> object);
    // Runs `done` once, from the event loop, when the document is whole and nothing waits for a
    // paint to be freed.
    void whenSettled(std::function<void()> done);
    // Keys wait for the layout of a long new text (reading the text carries them out at once).
    [[nodiscard]] bool keysWaiting() const { return !m_keysWaiting.empty(); }

protected:
    // Copy, cut, drag and paste carry the program's text exactly (no-break spaces, lone line
    // breaks) with the clipboard's line breaks.
    [[nodiscard]] QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // Characters were added or removed, by the user or the program; formatting alone never fires.
    void charactersChanged();

private:
    friend class RichTextKeyHold;
    void attachDocument();
    // What keyPressEvent does with a key that waits for nothing.
    void handleKey(QKeyEvent *event);
    // The document position up to which a key needs the layout (0 when it needs none of it).
    [[nodiscard]] int layoutNeededBy(const QKeyEvent &event) const;
    // Lays the text out up to a document position, for at most `budget` ms.
    void layOutTo(int position, qint64 budget);
    // One step of the layout while keys wait, then the keys that no longer need to wait.
    void layoutStep();
    // Carries out the waiting keys in order, those the layout has reached, or all of them with
    // the layout they need done at once.
    void runWaitingKeys(bool all);
    // Carries out every waiting key at once: something else (a click, a shortcut, the program)
    // acts on the text, and must find the keys typed before it done.
    void finishWaitingKeys() const { const_cast<RichText *>(this)->runWaitingKeys(true); }
    // Moves the caret by a character or word key (selecting with select) as on the whole line:
    // the soft breaks it passes count for nothing.
    void moveOverSoftBreaks(QKeyEvent *event, bool words, bool select);
    // Puts a caret (with nothing selected) beside soft breaks on their far side in the given
    // direction: the same place of the line, where a character deleted or typed is the one
    // beside it on the whole line.
    void stepOverSoftBreaks(bool forward);
    // Collapses a selection that holds soft breaks alone onto the caret.
    void dropEmptySelection();
    void onContentsChange(int from, int removed, int added);
    [[nodiscard]] QString rawText(int from, int to) const;
    // Makes a change that the layout then takes as a new document: it lays out what an edit
    // changed at once, but a new document a few paragraphs at a time between events.
    void layOutAsNew(const std::function<void()> &change);
    void mergeIntoEveryParagraph(const QTextBlockFormat &format);
    void writeText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);
    // Writes the tail up to a program offset, keeping the selection where it is.
    void writeTail(int upTo);
    // One step of writing the tail while the program is idle.
    void writeIdle();
    // Lets the scroll bar paint again, showing the range as it stands.
    void showScrollRange();
    // Runs what waits for the control to settle, when it has.
    void runWhenSettled();

    // The document's raw text as last seen, to tell a character change from a format change
    // (QTextDocument reports both through contentsChange).
    QString m_raw;
    // The text as text() last read it, kept until the document changes: the editor reads the
    // whole text several times for one key, which in a huge record costs milliseconds each.
    mutable QString m_text;
    mutable bool m_textKnown = false;
    // Set while the formatting methods merge formats, which changes no character of the text.
    bool m_formatting = false;
    // Set while setText/setSelText write, which fire charactersChanged once themselves, and
    // while the tail is written, which adds no characters to the program's text.
    bool m_writing = false;
    // What is left to write of the shown document; empty when it is whole.
    std::unique_ptr<RichTextTail> m_tail;
    QTimer m_tailTimer;
    // While the tail is written idle, the scroll bar paints its growing range a few times a
    // second rather than after every step: it is held from writeIdle until showScrollRange.
    bool m_rangeHeld = false;
    QElapsedTimer m_rangeHeldSince;
    bool m_filling = false;
    // What setIndent and setLineHeightPercent gave every paragraph: setText starts from it.
    QTextBlockFormat m_paragraphFormat;
    // Replaced documents and what else waits for the next paint to be freed.
    std::vector<std::shared_ptr<void>> m_retired;
    QTimer m_freeTimer;
    std::vector<std::function<void()>> m_whenSettled;
    QTimer m_settledTimer;
    // The layout of a long new text is done as far as this document position (INT_MAX when all
    // of it is): a key that needs it beyond waits, and the keys after it wait behind it, while
    // the layout goes on in steps between events.
    int m_laidOutTo = INT_MAX;
    struct WaitingKey {
        std::unique_ptr<QKeyEvent> event;
        bool filtered = false;
    };
    std::deque<WaitingKey> m_keysWaiting;
    bool m_runningKeys = false;
    QTimer m_layoutTimer;
    // Catches the keys that come while keys wait, before any other filter of the control.
    QObject *m_keyHold = nullptr;
};
