/*
 * Routes the main window's records view input into handlers and acts as the window side of the
 * records view. One event filter watches the view, its viewport, the panel, the selector strip and
 * the copy icon. Keys go to text_KeyDown and then text_KeyPress, and mouse, hover and drop events
 * go to their handlers. The handlers act through a swappable RecordsViewActions pointer and read
 * the RecordsView. A click stores a clipboard snapshot and its time from clock, so a double click
 * within half a second can restore the clipboard before editing. The copy icon is placed again on
 * each scroll, and 50 ms after the scroll range stops changing.
 */
#include "mainwindow/frmMain_records.h"
#include "app/mdlMain_listing.h"
#include "foundation/SettingKeys.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_richtext.h"
#include "foundation/api_text.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_search.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTextCursor>

#include <cmath>

namespace {

// A second click this soon after the first is a double click that takes the first one back.
constexpr double DoubleClickSeconds = 0.5;

// The copy icon is placed this long (ms) after the last change of the scroll range.
constexpr int PlaceAfterLayoutMs = 50;

} // namespace

// Address and Tag links get their own hints, only the address hint naming the kind, and Action
// links clear the status line. Every other kind is a copyable value with a hand cursor: for
// example, AddsValue with Ctrl held gives CopyStackCtrlRecordHint.
HoverHint HoverHintFor(LinkKind kind, CopyStackClick click, bool ctrl)
{
    switch (kind) {
    case LinkKind::Address:
        return {Msg::OpenLinkHint, true, MouseCursor::Arrow};
    case LinkKind::Tag:
        return {Msg::SearchTagHint, false, MouseCursor::Arrow};
    case LinkKind::Action:
        return {std::nullopt, false, MouseCursor::Arrow};
    default:
        break;
    }
    // Copyable values: the hint names what a click and a Ctrl+click do with the copy stack.
    switch (click) {
    case CopyStackClick::AddsValue:
        return {ctrl ? Msg::CopyStackCtrlRecordHint : Msg::CopyStackAddOrRecordHint, true, MouseCursor::Hand};
    case CopyStackClick::AddsLine:
        return {ctrl ? Msg::CopyStackCtrlAddHint : Msg::CopyStackRecordOrAddHint, true, MouseCursor::Hand};
    case CopyStackClick::Off:
        break;
    }
    // Reached when the copy stack is Off, or for a click value not listed above.
    return {Msg::CopyValueHint, true, MouseCursor::Hand};
}

frmMainRecords::frmMainRecords(frmMain &form, RecordsViewActions &actions, const RecordsView &view)
    : QObject(&form), m_form(form), m_actions(&actions), m_view(view)
{
    // Click times are compared against DoubleClickSeconds, so any replacement clock must count in
    // seconds.
    clock = [] { return api::TimerStamp(); };
    RichText *text = m_form.text;
    // The text can be selected but not typed into, and there is no built-in menu because a
    // right-button release pops up the program's own menu.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setContextMenuPolicy(Qt::NoContextMenu);
    text->setAcceptDrops(true);
    // The view itself gets key and focus events, while mouse and drop events arrive at its
    // viewport, so both are filtered. Mouse tracking lets moves without a button reach the hover
    // handler.
    text->installEventFilter(this);
    text->viewport()->installEventFilter(this);
    text->viewport()->setMouseTracking(true);
    m_form.pctMain->installEventFilter(this);
    m_form.pctSelector->installEventFilter(this);
    m_form.pctCopyIco->installEventFilter(this);
    // The selector strip and the copy icon move with the records when the view scrolls.
    connect(text->verticalScrollBar(), &QScrollBar::valueChanged, this, [] { mdlMain::PlaceCopyIcon(); });
    // ...and when the records' height or the view's has changed.
    m_placeAfterLayout.setSingleShot(true);
    m_placeAfterLayout.setInterval(PlaceAfterLayoutMs);
    connect(&m_placeAfterLayout, &QTimer::timeout, this, [] { mdlMain::PlaceCopyIcon(); });
    // Each range change restarts the single-shot timer, so a burst of changes places the icon
    // once, 50 ms after the last change.
    connect(text->verticalScrollBar(), &QScrollBar::rangeChanged, &m_placeAfterLayout,
            qOverload<>(&QTimer::start));
    connect(text, &QTextEdit::selectionChanged, this, &frmMainRecords::text_SelChange);
    connect(text, &QTextEdit::cursorPositionChanged, this, &frmMainRecords::text_SelChange);
}

// m_actions is not owned; the new object must stay alive while the handlers can run.
void frmMainRecords::setActions(RecordsViewActions &actions)
{
    m_actions = &actions;
}

bool frmMainRecords::text_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Any key press hides the copy icon.
    m_form.pctCopyIco->hide();
    // True only for Ctrl without Shift or Alt.
    const bool ctrlOnly = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                          == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_actions->BeginEdit(QString());
        return true;
    case Qt::Key_Space:
        m_actions->EditAtPosition(QString(), 0);
        return true;
    // The cursor is a copy, so this only tests whether a line above exists. If one does, returning
    // false lets the control make the real move; on the first line the focus goes up to the search
    // box.
    case Qt::Key_Up: {
        QTextCursor cursor = m_form.text->textCursor();
        if (cursor.movePosition(QTextCursor::Up))
            return false;
        m_form.txtSearch->setFocus();
        return true;
    }
    case Qt::Key_Delete:
        m_actions->ConfirmDeleteRecords();
        return true;
    case Qt::Key_F5:
        // Shows the list again in the current sort mode.
        mdlMain::ShowListSortedBy(m_view.sort.SortMode, false);
        return true;
    default:
        break;
    }
    if (!ctrlOnly)
        return false;
    switch (key) {
    case Qt::Key_Down:
        m_actions->ToggleSearchDropDown();
        return true;
    case Qt::Key_Z:
        m_actions->UndoDeletion();
        return true;
    case Qt::Key_C:
        m_actions->mnuPopCopy_Click();
        return true;
    case Qt::Key_V:
        m_actions->PasteClipboard();
        return true;
    default:
        // Any other Ctrl+key may be a template hot key.
        return InsertKeyCode(key);
    }
}

bool frmMainRecords::InsertKeyCode(int key)
{
    // Printable ASCII keys have Qt codes equal to their characters, 32 to 126. Letters arrive
    // upper case (Ctrl+A is 65), so lowering them looks up 'a'.
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde)
        return false;
    const QString name = m_actions->templateForHotKey(QChar(key).toLower());
    if (name.isEmpty())
        return false;
    m_actions->InsertTemplate(name);
    return true;
}

// Runs only when text_KeyDown did not take the key.
bool frmMainRecords::text_KeyPress(const QString &typed, int key, Qt::KeyboardModifiers modifiers)
{
    const bool backspace = key == Qt::Key_Backspace;
    if (mdlMain::StateView().LockInfoShown || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Apart from Backspace, only printable text (above code 32) starts typing.
    if (!backspace && (typed.isEmpty() || typed.front().unicode() <= 32))
        return false;
    // With no records shown, typing opens a new record holding the typed text, with the caret
    // after its first character.
    if (Database::StateView().list.Records.isEmpty()) {
        if (backspace)
            return false;
        m_actions->BeginEdit(typed);
        m_form.txtEdit->setSelStart(1);
        return true;
    }
    // Typing into the list starts a new search with what is typed.
    RichText *box = m_form.txtSearch;
    // Any earlier search is cleared, so typing starts a fresh one.
    if (box->textLength() > 0)
        box->setText(QString());
    TypeIntoSearchBox(*box, typed, backspace);
    return true;
}

bool frmMainRecords::text_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    m_form.pctCopyIco->hide();
    RichText *text = m_form.text;
    // A right press moves the caret only when nothing is selected, so right-clicking a selection
    // keeps it for the menu.
    if (button == Qt::RightButton) {
        if (text->selLength() == 0)
            text->setSelStart(text->charAt(pos));
        return true;
    }
    // No drag selection starts outside the records: the press only moves the caret there.
    int offset = 0;
    // A RecordAtPos result of 0 marks a press outside every record.
    if (m_view.RecordAtPos(text->charAt(pos), offset) == 0) {
        text->setSelStart(text->charAt(pos));
        return true;
    }
    return false;
}

void frmMainRecords::text_MouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &globalPos)
{
    // Action 2 prepares the menu's captions before it pops up at the pointer.
    if (button == Qt::RightButton) {
        m_actions->ShowTextContextMenu(2);
        m_actions->popupContextMenu(globalPos);
        return;
    }
    // Read by text_DblClick to tell whether this click's copy must be undone.
    LastViewClickTime = clock();
    RichText *text = m_form.text;
    if (m_view.SelRecordCount == 0)
        text->setSelStart(text->selStart());
    // A click leaves the caret before the character clicked on (not at the nearest boundary), so
    // that the link under the caret is the one clicked, up to its last character.
    if (text->selLength() == 0)
        text->setSelStart(text->charAt(pos));
    // No click action runs while tmrPreventClick is active.
    if (text->selLength() == 0 && !m_form.tmrPreventClick.isActive()) {
        // The snapshot is taken only when the click is about to copy, so that a double click can
        // put the clipboard back; a full snapshot on every click would stall on slow owners.
        LinkKind kind = LinkKind::None;
        QString name;
        const QString target = m_view.linkAt(text->selStart(), kind, name);
        const bool copies = !target.isEmpty() && kind != LinkKind::Address && kind != LinkKind::Tag
                            && kind != LinkKind::Action;
        // Only a value that the click would copy takes a snapshot; addresses, tags and actions do
        // their own thing.
        if (copies) {
            if (clsClipBoard *clipboard = m_actions->clipboard())
                clipboard->Store();
        }
        // Action 1 runs the click action of the link at the caret.
        m_actions->ShowTextContextMenu(1);
    }
    // Recomputes the copy icon for the new selection or caret line.
    CopyIco(false);
}

bool frmMainRecords::text_DblClick()
{
    // Declined unless double-click editing is on and the caret is on a record.
    if (!mdlMain::DoubleClickEdits() || m_view.GetRecordAtCaret() == 0)
        return false;
    // For example, a click at 100.2 s and a double click at 100.5 s are 0.3 s apart, under 0.5, so
    // the clipboard is put back.
    if (std::abs(clock() - LastViewClickTime) < DoubleClickSeconds) {
        if (clsClipBoard *clipboard = m_actions->clipboard())
            clipboard->Restore();
    }
    m_actions->BeginEdit(QString());
    return true;
}

void frmMainRecords::text_MouseMove(Qt::MouseButtons buttons, const QPoint &pos, bool ctrl)
{
    RichText *text = m_form.text;
    // Hover hints are shown only with no button held and no selection.
    if (buttons != Qt::NoButton || text->selLength() != 0)
        return;
    LinkKind kind = LinkKind::None;
    QString name;
    const QString target = m_view.linkAt(text->charAt(pos), kind, name);
    if (target.isEmpty()) {
        // The I-beam is set back only when the pointer has just left a link.
        if (!HoverTarget.isEmpty())
            text->viewport()->setCursor(Qt::IBeamCursor);
        HoverTarget.clear();
        return;
    }
    // The status line changes only on entering a new target. The copy stack level and Ctrl are
    // read then, so pressing Ctrl while staying on one link does not change its hint.
    if (target != HoverTarget) {
        HoverTarget = target;
        HoverKindName = name;
        const HoverHint hint = HoverHintFor(kind, mdlMain::CopyStackLevel(), ctrl);
        HoverCursor = hint.cursor;
        const QString message = !hint.message ? QString()
                                : hint.withKindName ? mdlLocalize::Translate(*hint.message, HoverKindName)
                                                    : mdlLocalize::Translate(*hint.message);
        mdlMain::ShowStatus(message, false, false);
    }
    // The cursor is set again on every move over a link.
    mdlMain::SetMouseCursor(HoverCursor);
}

void frmMainRecords::text_SelChange()
{
    mdlMain::FollowViewSelection();
}

void frmMainRecords::text_GotFocus()
{
    m_form.lstSearch->hide();
}

void frmMainRecords::Wheel()
{
    // Acts only in the main window mode: the wheel takes the focus from the search box to the
    // records, or hides the copy icon when the records already have it.
    if (mdlMain::StateView().Mode != WindowMode::Main)
        return;
    QWidget *focus = m_form.focusWidget();
    if (focus == m_form.txtSearch)
        m_form.text->setFocus();
    else if (focus == m_form.text && m_form.pctCopyIco->isVisible())
        m_form.pctCopyIco->hide();
}

void frmMainRecords::pctCopyIco_Click()
{
    if (clsClipBoard *clipboard = m_actions->clipboard())
        clipboard->Copy(m_form.pctCopyIco->property("Tag").toString().trimmed(), true);
    m_form.pctCopyIco->hide();
    mdlMain::ShowStatus(mdlLocalize::Translate(Msg::Copied), false, false);
}

// Returning true swallows the event; false lets the watched widget handle it as usual.
bool frmMainRecords::eventFilter(QObject *watched, QEvent *event)
{
    RichText *text = m_form.text;
    // A drag over the panel or a press on the selector strip hands the focus to the records.
    if (watched == m_form.pctMain) {
        // The panel never swallows events; a move with any button held sends the focus to the
        // records.
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            text->setFocus();
        return false;
    }
    if (watched == m_form.pctCopyIco) {
        // Only a left-button release counts as a click on the icon.
        if (event->type() != QEvent::MouseButtonRelease
            || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        pctCopyIco_Click();
        return true;
    }
    if (watched == m_form.pctSelector) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        text->setFocus();
        return true;
    }
    if (watched == text) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Key handling runs in two steps: a key that text_KeyDown declines is offered as typed
            // text.
            if (text_KeyDown(key->key(), key->modifiers()))
                return true;
            return text_KeyPress(key->text(), key->key(), key->modifiers());
        }
        case QEvent::FocusIn:
            text_GotFocus();
            return false;
        default:
            return false;
        }
    }
    if (watched != text->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        return text_MouseDown(mouse->button(), mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The control finishes its selection first; the handler then reads the new caret.
        text->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(text->viewport(), event);
        text->viewport()->installEventFilter(this);
        text_MouseUp(mouse->button(), mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // The double click is swallowed only when it starts an edit.
        return text_DblClick();
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        text_MouseMove(mouse->buttons(), mouse->position().toPoint(),
                       mouse->modifiers().testFlag(Qt::ControlModifier));
        // Moves always pass on, so the control keeps its own tracking.
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Only drags carrying URLs are accepted; others get the control's default handling.
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        m_actions->OpenDroppedFile(*drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

RichText *frmMainRecords::recordsView()
{
    return m_form.text;
}

void frmMainRecords::focusRecordsView()
{
    m_form.text->setFocus();
}

void frmMainRecords::hideCopyIcon()
{
    m_form.pctCopyIco->hide();
    // Clearing the stored text makes a later CopyIco(true) return without showing the icon.
    m_form.pctCopyIco->setProperty("Tag", QString());
}

void frmMainRecords::CopyIco(bool useStored)
{
    RichText *text = m_form.text;
    QLabel *icon = m_form.pctCopyIco;
    // A link under the caret has its own click; the icon would cover it.
    if (RecordsView::instance().ContextKind != LinkKind::None) {
        icon->hide();
        return;
    }
    const int selLength = text->selLength();
    int lineStart = 0;
    int lineLength = 0;
    QString copyText;
    if (useStored) {
        copyText = icon->property("Tag").toString();
    } else {
        // A selection of one character or more offers the selection, and an empty selection offers
        // the caret's line, each under its own setting.
        if (selLength >= 1 && mdlINI::OptionOn(Setting::ShowCopySelectionIcon, 1)) {
            copyText = text->selText();
            icon->setToolTip(mdlLocalize::Translate(Msg::CopySelectionTip));
        } else if (selLength < 1 && mdlINI::OptionOn(Setting::ShowCopyLineIcon, 0)) {
            copyText = api::GetCurrentLine(*text, lineStart, lineLength);
            icon->setToolTip(mdlLocalize::Translate(Msg::CopyLineTip));
        }
        // The raw text is stored and shown before trimming, so a whitespace-only text is hidden
        // just below.
        icon->setProperty("Tag", copyText);
        icon->setVisible(!copyText.isEmpty());
    }
    copyText = api::TrimChars(copyText, u"\r\n \t");
    if (copyText.isEmpty()) {
        if (!useStored)
            icon->hide();
        return;
    }
    // The line start is not stored with the text, so it is read again when there is no selection.
    if (selLength < 1 && useStored)
        (void)api::GetCurrentLine(*text, lineStart, lineLength);
    // The anchor is the start plus the trimmed length. A selection at 40 holding "abc " trims to
    // "abc", so the icon sits at character 43.
    const int anchor = static_cast<int>((selLength >= 1 ? text->selStart() : lineStart) + copyText.size());
    const QPoint at = text->charPos(anchor);
    // Gap pixels right of, and 2 pixels below, the anchor character.
    icon->move(at.x() + m_form.Gap, at.y() + 2 + text->y());
    icon->raise();
}

void frmMainRecords::placeSelector(const SelectorPlacement &placement)
{
    RichText *text = m_form.text;
    // The view's top in its parent plus its viewport's top inside it, so placement.top counts from
    // the viewport.
    const int top = text->geometry().top() + text->viewport()->geometry().top();
    m_form.pctSelector->setVisible(placement.selectorVisible);
    if (placement.selectorVisible)
        m_form.pctSelector->setGeometry(m_form.pctSelector->x(), top + placement.top,
                                        m_form.pctSelector->width(), placement.height);
    // The scroll marks show only together with the selector strip.
    m_form.pctScrollTop->setVisible(placement.selectorVisible && placement.scrollTop);
    m_form.pctScrollBottom->setVisible(placement.selectorVisible && placement.scrollBottom);
}

int frmMainRecords::TextMargin()
{
    return m_form.Gap;
}

QString frmMainRecords::searchBoxText()
{
    return m_form.txtSearch->text();
}

void frmMainRecords::markSortTab(int mode)
{
    // Null entries are skipped, and only tabs whose state changes are polished again. For mode 2,
    // tab 2 becomes selected and every other tab becomes unselected.
    for (int i = 0; i < static_cast<int>(m_form.pctSort.size()); ++i) {
        QLabel *tab = m_form.pctSort[i];
        if (tab == nullptr || tab->property("selected").toBool() == (i == mode))
            continue;
        tab->setProperty("selected", i == mode);
        // A style sheet reads dynamic properties only when the widget is polished again.
        tab->style()->unpolish(tab);
        tab->style()->polish(tab);
        tab->update();
    }
}

void frmMainRecords::focusSearchBox()
{
    m_form.txtSearch->setFocus();
}

// These three forward to the current actions object, so they follow setActions.
void frmMainRecords::ShowCalcHistory(const QString &expr, const QString &result)
{
    m_actions->ShowCalcHistory(expr, result);
}

bool frmMainRecords::ShowCalculation()
{
    return m_actions->ShowCalculation();
}

QString frmMainRecords::FileInfoText()
{
    return m_actions->FileInfoText();
}
