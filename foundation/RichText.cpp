#include "foundation/RichText.h"

#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"
#include "foundation/clsClipBoard.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// The tail of a document is written once the view has stood still this long (ms), so that a
// user typing a search never waits for text nobody sees...
constexpr int TailIdleDelay = 200;
// ...and then in steps of about this long (ms), each between two events, written this much text
// (program characters) at a time.
constexpr qint64 TailIdleStep = 4;
constexpr int TailIdleChunk = 8000;
// A replaced document waits for the next paint at most this long (ms)...
constexpr int RetiredLongest = 1000;
// ...and is freed this long after it (ms): freeing a long document takes milliseconds, and done
// at once it would hold back the drawing still queued for the display.
constexpr int RetiredAfterPaint = 40;
// While the tail is written idle, the scroll bar shows the range at most this often (ms).
constexpr qint64 ScrollRangeShownEvery = 250;
// A new text longer than this (document characters) is laid out in steps before a key that needs
// its layout far down is carried out; a shorter one is laid out at once by such a key.
constexpr int LaidOutAtOnce = 1'000'000;
// While keys wait, the layout goes on in steps of about this long (ms), each laying out this
// much text (document characters) at a time...
constexpr qint64 LayoutStep = 8;
constexpr int LayoutChunk = 20'000;
// ...and a page key waits until the layout reaches this far (document characters) beyond the caret.
constexpr int LayoutPageAhead = 50'000;

// A key that the user may type while keys wait: editing and moving the caret, which the control
// carries out in order later. Any other key (a shortcut of the window) first has the waiting keys
// carried out at once.
bool waitsInLine(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
        return true;
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) == 0;
    default:
        break;
    }
    if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    const QString typed = event.text();
    return !typed.isEmpty() && (typed.front().isPrint() || typed.front() == u'\t' || typed.front() == u'\r');
}

} // namespace

// Catches, ahead of every other filter of the control, the keys that come while keys wait.
class RichTextKeyHold : public QObject {
public:
    explicit RichTextKeyHold(RichText *text)
        : QObject(text)
        , m_text(text)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_text || m_text->m_keysWaiting.empty() || m_text->m_runningKeys)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Keys that wait in line reach the control (no shortcut takes them); any other key
            // finds the keys before it done.
            if (waitsInLine(*static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            m_text->runWaitingKeys(true);
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A release follows its key (what handles it may read the text).
            if (event->type() == QEvent::KeyPress && !waitsInLine(*static_cast<QKeyEvent *>(event))) {
                m_text->runWaitingKeys(true);
                return false;
            }
            m_text->m_keysWaiting.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())), false});
            return true;
        case QEvent::FocusOut:
        case QEvent::InputMethod:
        case QEvent::Hide:
            m_text->runWaitingKeys(true);
            return false;
        default:
            return false;
        }
    }

private:
    RichText *m_text;
};

RichText::RichText(QWidget *parent)
    : QTextEdit(parent)
{
    // Pasted rich text could bring tables and frames, whose markers break the offset mapping.
    setAcceptRichText(false);
    attachDocument();
    m_tailTimer.setSingleShot(true);
    connect(&m_tailTimer, &QTimer::timeout, this, &RichText::writeIdle);
    m_freeTimer.setSingleShot(true);
    connect(&m_freeTimer, &QTimer::timeout, this, [this] {
        m_retired.clear();
        if (!m_whenSettled.empty())
            m_settledTimer.start(0);
    });
    m_settledTimer.setSingleShot(true);
    connect(&m_settledTimer, &QTimer::timeout, this, &RichText::runWhenSettled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichText::fillView);
    m_layoutTimer.setSingleShot(true);
    connect(&m_layoutTimer, &QTimer::timeout, this, &RichText::layoutStep);
    m_keyHold = new RichTextKeyHold(this);
}

void RichText::attachDocument()
{
    QTextDocument *doc = document();
    RichTextSeparator::install(*doc);
    RichTextDocument::trackSoftBreaks(*doc);
    m_raw = doc->toRawText();
    m_textKnown = false;
    connect(doc, &QTextDocument::contentsChange, this, &RichText::onContentsChange);
    // Every change of the document, a nested one and one of formats included (a stand-in's mark
    // is a format), makes the text read again, except the formatting of this class, which
    // merges formats and so keeps every mark.
    connect(doc, &QTextDocument::contentsChanged, this, [this] { m_textKnown = m_textKnown && m_formatting; });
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
    // The formatting methods change no character: comparing the raw text of every paragraph
    // they touched (all of a huge record) would only find that again.
    if (m_formatting)
        return;
    m_textKnown = false;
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
    if (changed && !m_writing && !RichTextDocument::movingSoftBreak(*document()))
        Q_EMIT charactersChanged();
}

void RichText::writeText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    const QScopedValueRollback writing(m_writing, true);
    RichTextDocument::insertLines(cursor, text, format);
    m_textKnown = false;
}

QString RichText::text() const
{
    finishWaitingKeys();
    completeTo();
    if (!m_textKnown) {
        m_text = RichTextDocument::text(*document());
        m_textKnown = true;
    }
    return m_text;
}

void RichText::setText(const QString &text)
{
    finishWaitingKeys();
    m_tail.reset();
    m_tailTimer.stop();
    showScrollRange();
    const bool hadText = !m_raw.isEmpty();
    QTextCursor cursor(document());
    layOutAsNew([this, &cursor, &text] {
        const QScopedValueRollback writing(m_writing, true);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(m_paragraphFormat);
        cursor.setBlockCharFormat(QTextCharFormat());
        RichTextDocument::insertLines(cursor, text, QTextCharFormat());
        cursor.endEditBlock();
        // The control's caret, which the text pushed to its end, leaves it before the layout
        // starts: looking at where it stood would lay out all of the text.
        cursor.setPosition(0);
        setTextCursor(cursor);
    });
    m_textKnown = false;
    if (hadText || !text.isEmpty())
        Q_EMIT charactersChanged();
}

int RichText::textLength() const
{
    completeTo();
    return RichTextDocument::offsetLength(*document());
}

QString RichText::selText() const
{
    const QTextCursor cursor = textCursor();
    return RichTextDocument::text(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

void RichText::appendText(const QString &text)
{
    finishWaitingKeys();
    completeTo();
    const QTextCursor caret = textCursor();
    const int anchor = offsetFromPosition(caret.anchor());
    const int position = offsetFromPosition(caret.position());
    const int end = textLength();
    QTextCursor cursor(document());
    const auto append = [this, &cursor, &text] {
        const QScopedValueRollback writing(m_writing, true);
        // Within an edit block a cursor moves without laying out the text it passes.
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        RichTextDocument::insertLines(cursor, text, cursor.charFormat());
        cursor.endEditBlock();
    };
    // The layout lays out all the text up to a change, so a change beyond where it has got
    // (a long text just put in) starts it afresh instead.
    const QTextLayout *last = document()->lastBlock().layout();
    if (last != nullptr && last->lineCount() == 0)
        layOutAsNew(append);
    else
        append();
    m_textKnown = false;
    // A caret at the end, which the text pushed along, goes back where it stood.
    if (anchor == end || position == end) {
        QTextCursor back(document());
        back.setPosition(positionFromOffset(anchor));
        back.setPosition(positionFromOffset(position), QTextCursor::KeepAnchor);
        setTextCursor(back);
    }
    if (!text.isEmpty())
        Q_EMIT charactersChanged();
}

void RichText::setSelText(const QString &text)
{
    finishWaitingKeys();
    completeTo();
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
    finishWaitingKeys();
    completeTo(static_cast<int>(std::min<qint64>(qint64(start) + std::max(length, 0), INT_MAX)));
    // Whole, or written beyond the selection's end.
    const int total = RichTextDocument::offsetLength(*document());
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
    const QScopedValueRollback formatting(m_formatting, true);
    mergeCurrentCharFormat(format);
}

void RichText::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    const QScopedValueRollback formatting(m_formatting, true);
    mergeCurrentCharFormat(format);
}

void RichText::setSelColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    const QScopedValueRollback formatting(m_formatting, true);
    mergeCurrentCharFormat(format);
}

void RichText::setSelFontSize(qreal points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    const QScopedValueRollback formatting(m_formatting, true);
    mergeCurrentCharFormat(format);
}

void RichText::setSelIndent(int pixels)
{
    QTextBlockFormat format;
    format.setLeftMargin(pixels);
    const QScopedValueRollback formatting(m_formatting, true);
    textCursor().mergeBlockFormat(format);
}

void RichText::setIndent(int pixels)
{
    QTextBlockFormat format;
    format.setLeftMargin(pixels);
    m_paragraphFormat.merge(format);
    mergeIntoEveryParagraph(format);
}

void RichText::setLineHeightPercent(int percent)
{
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    m_paragraphFormat.merge(format);
    mergeIntoEveryParagraph(format);
}

void RichText::mergeIntoEveryParagraph(const QTextBlockFormat &format)
{
    const QScopedValueRollback formatting(m_formatting, true);
    QTextCursor cursor(document());
    // Within an edit block a cursor moves without laying out the text it passes.
    const auto change = [&cursor, &format] {
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.mergeBlockFormat(format);
        cursor.endEditBlock();
    };
    // A long text is laid out again a few paragraphs at a time, like a new one.
    if (document()->characterCount() > RichTextDocument::LongestParagraph)
        layOutAsNew(change);
    else
        change();
}

void RichText::layOutAsNew(const std::function<void()> &change)
{
    // Without a page size the layout lays out nothing; given one back, it takes the text as new.
    QTextDocument *doc = document();
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    {
        const auto restore = qScopeGuard([doc, pageSize] { doc->setPageSize(pageSize); });
        change();
    }
    // A long text's layout is followed, so that a key needing it far down waits for it.
    m_laidOutTo = doc->characterCount() > LaidOutAtOnce ? 0 : INT_MAX;
    if (m_laidOutTo != INT_MAX)
        m_layoutTimer.start(0);
}

void RichText::layOutTo(int position, qint64 budget)
{
    QTextDocument *doc = document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QElapsedTimer clock;
    clock.start();
    // The layout of a paragraph lays out everything before it that is not yet.
    while (m_laidOutTo < position && (budget < 0 || clock.elapsed() < budget)) {
        const int last = doc->characterCount() - 1;
        const QTextBlock block = doc->findBlock(std::min(m_laidOutTo + LayoutChunk, last));
        static_cast<void>(layout->blockBoundingRect(block));
        const QTextBlock next = block.next();
        m_laidOutTo = next.isValid() ? next.position() : INT_MAX;
    }
}

void RichText::layoutStep()
{
    layOutTo(INT_MAX, LayoutStep);
    runWaitingKeys(false);
    if (m_laidOutTo != INT_MAX)
        m_layoutTimer.start(0);
}

int RichText::layoutNeededBy(const QKeyEvent &event) const
{
    if (event.type() != QEvent::KeyPress)
        return 0;
    QKeyEvent *key = const_cast<QKeyEvent *>(&event);
    if (key == QKeySequence::MoveToEndOfDocument || key == QKeySequence::SelectEndOfDocument
        || key == QKeySequence::SelectAll)
        return INT_MAX;
    // Every key makes the caret visible, which lays out the text up to it.
    const int caret = textCursor().position();
    if (key == QKeySequence::MoveToNextPage || key == QKeySequence::SelectNextPage)
        return caret + LayoutPageAhead;
    return caret;
}

void RichText::runWaitingKeys(bool all)
{
    if (m_runningKeys || m_keysWaiting.empty())
        return;
    const QScopedValueRollback running(m_runningKeys, true);
    if (all)
        layOutTo(INT_MAX, -1);
    while (!m_keysWaiting.empty() && layoutNeededBy(*m_keysWaiting.front().event) <= m_laidOutTo) {
        const WaitingKey key = std::move(m_keysWaiting.front());
        m_keysWaiting.pop_front();
        // Through the control's filters, as the key would have come, unless they have seen it.
        if (key.filtered)
            handleKey(key.event.get());
        else
            QApplication::sendEvent(this, key.event.get());
    }
}

int RichText::offsetFromPosition(int position) const
{
    return RichTextDocument::offsetFromPosition(*document(), position);
}

int RichText::positionFromOffset(int offset) const
{
    completeTo(offset);
    return RichTextDocument::positionFromOffset(*document(), offset);
}

int RichText::lineFromChar(int offset) const
{
    return RichTextDocument::lineOfPosition(*document(), positionFromOffset(offset));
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

int RichText::visibleEnd() const
{
    return offsetFromPosition(cursorForPosition(QPoint(viewport()->width(), viewport()->height())).position());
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

void RichText::swapDocument(std::unique_ptr<QTextDocument> doc, std::unique_ptr<RichTextTail> tail)
{
    if (!doc)
        return;
    finishWaitingKeys();
    m_laidOutTo = INT_MAX;
    m_layoutTimer.stop();
    m_tail.reset();
    m_tailTimer.stop();
    showScrollRange();
    const QString oldRaw = m_raw;
    const QPointer<QTextDocument> old = document();
    disconnect(old, &QTextDocument::contentsChange, this, &RichText::onContentsChange);
    disconnect(old, &QTextDocument::contentsChanged, this, nullptr);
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
    // A replaced document of ours is freed after the new one is painted; the first one belongs
    // to the internal control and stays with it.
    if (old && old->parent() == this) {
        old->setParent(nullptr);
        keepUntilPainted(std::shared_ptr<QTextDocument>(old.data()));
    }
    if (m_raw != oldRaw)
        Q_EMIT charactersChanged();
    m_tail = std::move(tail);
    if (m_tail) {
        m_tailTimer.start(TailIdleDelay);
        fillView();
    }
}

void RichText::completeTo(int offset) const
{
    // Writing the tail adds no text to what the control stands for, only to what it holds.
    if (m_tail)
        const_cast<RichText *>(this)->writeTail(offset);
}

void RichText::writeTail(int upTo)
{
    if (!m_tail || RichTextDocument::offsetLength(*document()) > upTo)
        return;
    const QTextCursor before = textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    bool whole = false;
    {
        const QScopedValueRollback writing(m_writing, true);
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        whole = m_tail->writeTo(end, upTo);
    }
    m_textKnown = false;
    // A tail may make the document wrap anywhere (a run too long to wrap at words): the control
    // takes the document's wrap mode, as it does when a document is swapped in.
    const QTextOption::WrapMode wrap = document()->defaultTextOption().wrapMode();
    if (lineWrapMode() != QTextEdit::NoWrap && wordWrapMode() != wrap)
        setWordWrapMode(wrap);
    if (whole) {
        m_tail.reset();
        m_tailTimer.stop();
        showScrollRange();
        if (!m_whenSettled.empty())
            m_settledTimer.start(0);
    }
    // A caret at the end of the written part would otherwise be pushed along.
    const QTextCursor after = textCursor();
    if (after.anchor() != anchor || after.position() != position) {
        QTextCursor cursor(document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
}

void RichText::fillView()
{
    // The view scrolls or changes size: the scroll bar shows where it stands at once.
    showScrollRange();
    if (!m_tail || m_filling)
        return;
    const QScopedValueRollback filling(m_filling, true);
    // What the view shows and a quarter screen below it: a scroll writes what it brings into view
    // before it paints, and the rest is written once the view stands still.
    const qreal needed = verticalScrollBar()->value() + 1.25 * viewport()->height();
    QTextDocument *doc = document();
    while (m_tail && doc->documentLayout()->blockBoundingRect(doc->lastBlock()).bottom() < needed)
        writeTail(RichTextDocument::offsetLength(*doc));
}

void RichText::writeIdle()
{
    if (!m_rangeHeld) {
        verticalScrollBar()->setUpdatesEnabled(false);
        m_rangeHeld = true;
        m_rangeHeldSince.start();
    }
    QElapsedTimer clock;
    clock.start();
    // A few records at a time: each write is laid out, and the layout's own work for a write
    // (sizes, the scroll range) is paid once for them.
    while (m_tail && clock.elapsed() < TailIdleStep)
        writeTail(RichTextDocument::offsetLength(*document()) + TailIdleChunk);
    if (!m_tail || m_rangeHeldSince.elapsed() >= ScrollRangeShownEvery)
        showScrollRange();
    if (m_tail)
        m_tailTimer.start(0);
}

void RichText::showScrollRange()
{
    if (!m_rangeHeld)
        return;
    m_rangeHeld = false;
    // Painting again repaints the bar once.
    verticalScrollBar()->setUpdatesEnabled(true);
}

void RichText::keepUntilPainted(std::shared_ptr<void> object)
{
    m_retired.push_back(std::move(object));
    m_freeTimer.start(isVisible() ? RetiredLongest : 0);
}

void RichText::whenSettled(std::function<void()> done)
{
    m_whenSettled.push_back(std::move(done));
    m_settledTimer.start(0);
}

void RichText::runWhenSettled()
{
    if (m_tail || !m_retired.empty())
        return;
    for (const std::function<void()> &done : std::exchange(m_whenSettled, {}))
        done();
}

void RichText::keyPressEvent(QKeyEvent *event)
{
    // A key that needs the layout of a long new text beyond where it has got waits for it, while
    // it goes on between events; the keys after it wait behind it, in order.
    if (!m_runningKeys && (!m_keysWaiting.empty() || (m_tail == nullptr && layoutNeededBy(*event) > m_laidOutTo))) {
        // The control's filters have seen this one.
        m_keysWaiting.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())), true});
        // Ahead of every other filter of the control, from now on.
        installEventFilter(m_keyHold);
        m_layoutTimer.start(0);
        return;
    }
    handleKey(event);
}

void RichText::mousePressEvent(QMouseEvent *event)
{
    finishWaitingKeys();
    QTextEdit::mousePressEvent(event);
}

void RichText::handleKey(QKeyEvent *event)
{
    // Keys that reach the end of the text or select all of it need all of it.
    if (m_tail && (event == QKeySequence::SelectAll || event == QKeySequence::MoveToEndOfDocument
                   || event == QKeySequence::SelectEndOfDocument))
        completeTo();
    dropEmptySelection();
    // Soft breaks are no characters (an emptied paragraph may stand between two): deleting beside
    // them deletes the character beyond them, and a typed character joins the text before the
    // caret and takes its format, as if the line were whole.
    const bool back = (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == 0)
                      || event == QKeySequence::DeleteStartOfWord;
    const bool forward = event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord;
    const QString typed = event->text();
    const bool types = !typed.isEmpty() && (typed.front().isPrint() || typed.front() == u'\t');
    if (back || types)
        stepOverSoftBreaks(false);
    else if (forward)
        stepOverSoftBreaks(true);
    const bool characterMove = event == QKeySequence::MoveToNextChar || event == QKeySequence::MoveToPreviousChar
                               || event == QKeySequence::SelectNextChar || event == QKeySequence::SelectPreviousChar;
    const bool selectWord = event == QKeySequence::SelectNextWord || event == QKeySequence::SelectPreviousWord;
    const bool wordMove = selectWord || event == QKeySequence::MoveToNextWord || event == QKeySequence::MoveToPreviousWord;
    if (characterMove || wordMove)
        moveOverSoftBreaks(event, wordMove, selectWord);
    else
        QTextEdit::keyPressEvent(event);
    dropEmptySelection();
}

void RichText::stepOverSoftBreaks(bool forward)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    const QTextDocument &doc = *document();
    const int position = cursor.position();
    int beyond = position;
    if (forward) {
        while (RichTextDocument::isSoftBreak(doc, beyond))
            ++beyond;
    } else {
        while (beyond > 0 && RichTextDocument::isSoftBreak(doc, beyond - 1))
            --beyond;
    }
    if (beyond != position) {
        cursor.setPosition(beyond);
        setTextCursor(cursor);
    }
}

void RichText::inputMethodEvent(QInputMethodEvent *event)
{
    // Text an input method commits (a dead key's accent, a composed character) joins the text
    // before the caret like a typed character; not while a composition is shown at the caret.
    const QTextLayout *layout = textCursor().block().layout();
    if (!event->commitString().isEmpty() && layout != nullptr && layout->preeditAreaText().isEmpty())
        stepOverSoftBreaks(false);
    QTextEdit::inputMethodEvent(event);
}

void RichText::dropEmptySelection()
{
    // Shift with Home, End, Up or Down can select a soft break alone, which holds no text: as on
    // the whole line, nothing is selected, and Backspace or a letter typed then acts at the caret.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && offsetFromPosition(cursor.anchor()) == offsetFromPosition(cursor.position())) {
        cursor.setPosition(cursor.position());
        setTextCursor(cursor);
    }
}

void RichText::moveOverSoftBreaks(QKeyEvent *event, bool words, bool select)
{
    const QTextDocument &doc = *document();
    int from = textCursor().position();
    QTextEdit::keyPressEvent(event);
    int to = textCursor().position();
    // A soft break is no character: a key that passed nothing else goes on beyond it.
    while (std::abs(to - from) == 1 && RichTextDocument::isSoftBreak(doc, std::min(from, to))) {
        from = to;
        QTextEdit::keyPressEvent(event);
        to = textCursor().position();
    }
    if (!words)
        return;
    const int end = RichTextDocument::wordMoveEnd(doc, from, to);
    if (end == to)
        return;
    QTextCursor cursor = textCursor();
    cursor.setPosition(end, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void RichText::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // Paints that follow each other closely do not put the freeing off.
    if (!m_retired.empty() && (!m_freeTimer.isActive() || m_freeTimer.remainingTime() > RetiredAfterPaint))
        m_freeTimer.start(RetiredAfterPaint);
}

void RichText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fillView();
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
