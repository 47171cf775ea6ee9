/*
 * Drops a list of dictionary words under the caret of a RichText editor and writes the chosen one
 * into it. DropDown filters the candidates, fills a read-only RichText with one shortened line per
 * entry and sizes the window. Keys and clicks on the list reach Rich_KeyDown or InsertChosen,
 * which asks ComputeInsertion what to write and what follows. Printable keys and Backspace go back
 * to the editor and close the list. The list keeps the keyboard only after TakeFocus, which
 * event() learns from m_handedOver. A 30 ms timer closes the list once keepOpen returns false.
 */
#include "tools/frmDicList.h"

#include "foundation/RichText.h"
#include "foundation/VbLike.h"
#include "foundation/api_richtext.h"
#include "foundation/mdlLocalize.h"
#include "foundation/api_text.h"
#include "foundation/api_windows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace DicList {

QStringList FilterCandidates(const QStringList &list, const QString &filter, int tip)
{
    // A blank filter returns the list as it is, also without api::Capitalize for names.
    if (filter.trimmed().isEmpty())
        return list;
    // Prefix match without regard to case: filter "ev" keeps "Event" and "evening" but not
    // "never".
    const QString pattern = filter.toLower() + u'*';
    QStringList shown;
    for (const QString &item : list) {
        if (!vbLike(item.toLower(), pattern))
            continue;
        if (tip == 1) {
            // With tip 1 an entry equal to the filter is dropped, since nothing would be left to
            // complete.
            if (item.compare(filter, Qt::CaseInsensitive) != 0)
                shown.append(item);
        } else {
            shown.append(api::Capitalize(item));
        }
    }
    return shown;
}

Insertion ComputeInsertion(QChar previous, const QString &item, int filterLen, int tip, bool comma, bool byMouse)
{
    if (tip == 1) {
        // A blank goes in only after ',' or ':', which is the character before the caret only when
        // nothing was typed. With previous ',', filter length 0, "Rome" and comma on, the text is
        // " Rome, ".
        const QString sep = (previous == u',' || previous == u':') ? QStringLiteral(" ") : QString();
        // With "Pa" typed the rest is added at the caret: "Paris" gives "ris", and replaceLength 0
        // leaves the typed part alone.
        return {sep + item.mid(filterLen) + (comma ? QStringLiteral(", ") : QString()), 0, Insertion::Then::Close};
    }
    // Other tips write a whole name and ": ", replacing the FilterLen characters typed before the
    // caret.
    const QString completed = api::Capitalize(QString(item + QStringLiteral(": ")));
    // Only the keyboard opens the date picker after "Event: "; a mouse choice drops the list down
    // again.
    const bool event = !byMouse && completed == QLatin1String("Event: ");
    return {completed, filterLen, event ? Insertion::Then::DatePicker : Insertion::Then::DropDownAgain};
}

} // namespace DicList

frmDicList::frmDicList(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmDicList"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    Rich = new RichText(this);
    Rich->setObjectName(QStringLiteral("Rich"));
    Rich->setReadOnly(true);
    Rich->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Rich->setCursorWidth(0);
    // One line per entry: an entry wider than the screen is shortened with "…" instead.
    Rich->setLineWrapMode(QTextEdit::NoWrap);
    Rich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Rich->move(1, 1);
    Rich->installEventFilter(this);
    Rich->viewport()->installEventFilter(this);
    tmrClose.setInterval(30);
    connect(&tmrClose, &QTimer::timeout, this, &frmDicList::tmrClose_Timer);
    keepOpen = [] { return api::IsAppForeground(); };
    mdlLocalize::LocalizeForm(this);
}

frmDicList::~frmDicList() = default;

int frmDicList::listChrome() const
{
    // What PositionAtChar adds to the text's width: the margin of twice the font size, the
    // document's margins, the entries' indent, the frame and a scroll bar.
    const int margin = qRound(2 * Rich->font().pointSizeF());
    const int documentMargins = 2 * int(Rich->document()->documentMargin());
    const int scrollBar = Rich->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Rich);
    return margin + documentMargins + EntryIndent + 2 * Rich->frameWidth() + scrollBar;
}

void frmDicList::DropDown(RichText *Src, int X, int Y, const QStringList &List, const QString &Filter, int Tip_)
{
    // Tip is kept even when the list then closes.
    Tip = Tip_;
    if (List.isEmpty()) {
        CloseMe();
        return;
    }
    rchSrc = Src;
    // A new list starts with the editor holding the keyboard.
    m_handedOver = false;
    // FilterLen is the count of characters InsertChosen replaces or skips.
    FilterLen = static_cast<int>(Filter.size());
    const QStringList shown = DicList::FilterCandidates(List, Filter, Tip);
    if (shown.isEmpty()) {
        CloseMe();
        return;
    }
    // Line i of the list stands for m_items[i], unshortened.
    m_items = shown;
    // As wide as the longest entry, within the screen right of the caret.
    const QScreen *screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (screen == nullptr)
        screen = Src != nullptr ? Src->screen() : this->screen();
    // With the screen's right edge at 1919 and X at 1800, room is 119 px unless MinListWidth is
    // larger.
    const int room = std::max(MinListWidth, screen != nullptr ? screen->availableGeometry().right() - X : MinListWidth);
    const int textRoom = room - 2 * Rich->x() - listChrome();
    QStringList lines;
    for (const QString &item : shown)
        lines.append(Rich->fontMetrics().elidedText(item, Qt::ElideRight, textRoom));
    // Entries are joined with "\r\n", which SelItem relies on to find a line's ends.
    api::SetTextW(*Rich, lines.join(QStringLiteral("\r\n")), false);
    // All lines are selected to take the indent; the caret then goes to the first entry.
    Rich->setSelection(0, Rich->textLength());
    Rich->setSelIndent(EntryIndent);
    Rich->setSelStart(0);
    // 15 px below the caret point.
    move(X, Y + 15);
    show();
    raise();
    // Character positions need the laid-out list.
    api::PositionAtChar(*Rich, room - 2 * Rich->x(), MaxListHeight);
    // The window is the list plus its offset on each side.
    resize(Rich->width() + 2 * Rich->x(), Rich->height() + 2 * Rich->y());
    tmrClose.start();
}

void frmDicList::CloseMe()
{
    tmrClose.stop();
    hide();
}

void frmDicList::SelItem(RichText &ctl)
{
    const QString text = ctl.text();
    const int caret = ctl.selStart();
    // From after the last '\n' before the caret to the next '\r'. In "ab\r\ncd" with the caret at
    // 5, start is 4 and the end is the text's end at 6, so "cd" is selected.
    const auto start = caret == 0 ? 0 : static_cast<int>(text.lastIndexOf(u'\n', caret - 1) + 1);
    qsizetype end = text.indexOf(u'\r', caret);
    if (end < 0)
        end = text.size();
    ctl.setSelection(start, static_cast<int>(end) - start);
}

void frmDicList::TakeFocus()
{
    // Set before activation, so event() does not hand the keyboard back.
    m_handedOver = true;
    activateWindow();
    Rich->setFocus();
    SelItem(*Rich);
}

void frmDicList::FocusEditor(RichText &editor)
{
    m_handedOver = false;
    editor.activateWindow();
    editor.setFocus();
}

void frmDicList::tmrClose_Timer()
{
    // An empty keepOpen closes the list too.
    if (!keepOpen || !keepOpen())
        CloseMe();
}

bool frmDicList::event(QEvent *event)
{
    // A window system that activates every window shown would take the keyboard from the
    // editor; give it back.
    if (event->type() == QEvent::WindowActivate && !m_handedOver && rchSrc) {
        rchSrc->activateWindow();
        rchSrc->setFocus();
    }
    return QWidget::event(event);
}

bool frmDicList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Rich && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The return value decides whether Rich still sees the key.
        return Rich_KeyDown(key->key(), key->modifiers(), key->text());
    }
    if (watched == Rich && event->type() == QEvent::KeyRelease) {
        // After navigation keys have moved the caret, the whole line under it is selected.
        SelItem(*Rich);
        return false;
    }
    if (watched == Rich->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Deferred until Rich has handled the release and moved the caret to the clicked line.
        QTimer::singleShot(0, this, [this] {
            SelItem(*Rich);
            InsertChosen(false, true);
        });
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmDicList::Rich_KeyDown(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        SelItem(*Rich);
        InsertChosen(false, false);
        return true;
    case Qt::Key_Escape:
        CloseMe();
        return true;
    case Qt::Key_Left:
        // Left, and Up on the first line, leave the switch: the editor gets the focus back and the
        // list closes.
        break;
    case Qt::Key_Up:
        if (Rich->lineFromChar(Rich->selStart()) != 0)
            return false;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        // These keys go to Rich, which moves the caret.
        return false;
    case Qt::Key_Backspace:
        ForwardKey(QString(), true);
        return true;
    default:
        // With tip 1 a comma writes the entry followed by ", ".
        if (text == QLatin1String(",") && Tip == 1) {
            SelItem(*Rich);
            InsertChosen(true, false);
            return true;
        }
        // Control characters and Ctrl or Alt combinations go to Rich unchanged.
        if (text.isEmpty() || text.at(0) < u' ' || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        ForwardKey(text, false);
        return true;
    }
    if (rchSrc)
        FocusEditor(*rchSrc);
    CloseMe();
    return true;
}

void frmDicList::InsertChosen(bool comma, bool byMouse)
{
    RichText *src = rchSrc;
    if (!src)
        return;
    // The entry of the chosen line, whole also where the line shows it shortened.
    const QString item = m_items.value(Rich->lineFromChar(Rich->selStart()));
    // A caret on no entry's line inserts nothing.
    if (item.isEmpty())
        return;
    const QString srcText = src->text();
    const int caret = src->selStart();
    // At caret 0 there is no previous character.
    const QChar previous = caret > 0 && caret <= srcText.size() ? srcText.at(caret - 1) : QChar();
    const DicList::Insertion insertion = DicList::ComputeInsertion(previous, item, FilterLen, Tip, comma, byMouse);
    if (insertion.replaceLength > 0)
        src->setSelection(std::max(0, caret - insertion.replaceLength), std::min(caret, insertion.replaceLength));
    api::SetTextW(*src, insertion.text, true);
    FocusEditor(*src);
    switch (insertion.then) {
    case DicList::Insertion::Then::Close:
        CloseMe();
        break;
    case DicList::Insertion::Then::DatePicker:
        CloseMe();
        // After the inserted text has been shown.
        QTimer::singleShot(0, this, [this] {
            if (showDatePicker)
                showDatePicker();
        });
        break;
    case DicList::Insertion::Then::DropDownAgain:
        CloseMe();
        // Deferred like the date picker; an unset callback does nothing.
        QTimer::singleShot(0, this, [this] {
            if (dropDownAgain)
                dropDownAgain();
        });
        break;
    }
}

void frmDicList::ForwardKey(const QString &text, bool backspace)
{
    // The list closes before the editor takes the key.
    CloseMe();
    RichText *src = rchSrc;
    if (!src)
        return;
    FocusEditor(*src);
    const int caret = src->selStart();
    if (backspace) {
        // With no selection the character before the caret is selected, so writing empty text
        // deletes it.
        if (src->selLength() == 0 && caret > 0)
            src->setSelection(caret - 1, 1);
        api::SetTextW(*src, QString(), true);
        return;
    }
    api::SetTextW(*src, text, true);
    // The caret is read before writing, so typed text replaces any selection and the caret ends
    // after it.
    src->setSelection(caret + static_cast<int>(text.size()), 0);
}
