/*
 * Connects the record editor to the app's models, through an event filter on the editor, its
 * viewport, the tags box and the icons, and through the editor's text, caret and scroll signals. A
 * text change runs txtEdit_Change, which keeps the left margin, rewrites a column sum, keeps a
 * trailing empty line, restarts the single-shot autosave and undo timers and then places the
 * parameter icon beside the caret. The EditChanging and SettingSelection flags stop the handlers
 * from reacting to the class's own rewrites and caret moves. The pick list and date dialog are
 * made on first use. Attach wires the save icon, parameter icon, tag strip labels and editor
 * toolbar; those may be null, and each use checks them.
 */
#include "mainwindow/frmMain_editor.h"
#include "foundation/SettingKeys.h"

#include "app/EditorAids.h"
#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_richtext.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsMath.h"
#include "tools/frmDate.h"
#include "tools/frmDicList.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// The line break that text is read and written with; every offset computed below counts it as two
// characters.
const QString CrLf = QStringLiteral("\r\n");
// Each edit restarts the single-shot timers, so a save comes 3 s after the last change and an undo
// snapshot 1 s after it.
constexpr int AutoSaveDelayMs = 3000;
constexpr int UndoDelayMs = 1000;
// Pixels between the date dialog's top and the top of the caret line below it.
constexpr int DateAboveCaret = 3;
constexpr qreal TotalPointSize = 15;

// Exactly Ctrl: Shift and Alt must be up.
bool OnlyCtrl(Qt::KeyboardModifiers modifiers)
{
    // Meta must be up too. For example, Ctrl+Shift gives Control|Shift, which is not Control, so
    // the result is false.
    return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           Qt::ControlModifier;
}

// The text has a line after its first that is exactly "=" or "==": a sum's marker. Looked for
// before the text is cut into lines, which in a huge record takes long.
bool holdsMarkerLine(const QString &text)
{
    // Example: in "12\r\n=\r\n" the match is at 2 and end is 5. The character there is not "=",
    // and the rest starts with CRLF, so the result is true. "\r\n===" fails because a third "="
    // follows. A "=" on line one has no CRLF before it and is never matched.
    const QStringView view(text);
    // The next search starts at the "=" just found, since no other "\r\n=" can begin before it.
    for (qsizetype at = view.indexOf(u"\r\n="); at >= 0; at = view.indexOf(u"\r\n=", at + 2)) {
        qsizetype end = at + 3;
        if (end < view.size() && view[end] == u'=')
            ++end;
        if (end == view.size() || view.sliced(end).startsWith(u"\r\n"))
            return true;
    }
    return false;
}

// Built anew on each drop-down, so names added since the last one are included.
QStringList ParamNameList()
{
    QStringList names;
    for (const QString &name : Database::IndexLists().ParamNames)
        names.append(name);
    return names;
}

} // namespace

// The editor itself receives key events and its viewport receives mouse and resize events, so both
// are filtered. Mouse tracking on the tags viewport sends moves with no button held, which lets
// the cursor change over tags.
frmMainEditor::frmMainEditor(RichText &txtEdit, RichText *txtTags, QWidget *window)
    : m_txtEdit(txtEdit), m_txtTags(txtTags), m_window(window), m_editorControl(txtEdit)
{
    AutoSaveOn = mdlINI::OptionOn(Setting::AutoSave, 1);
    tmrAutoSave.setSingleShot(true);
    tmrAutoSave.setInterval(AutoSaveDelayMs);
    tmrUndoRec.setSingleShot(true);
    tmrUndoRec.setInterval(UndoDelayMs);
    connect(&tmrAutoSave, &QTimer::timeout, this, &frmMainEditor::tmrAutoSave_Timer);
    connect(&tmrUndoRec, &QTimer::timeout, this, &frmMainEditor::tmrUndoRec_Timer);
    connect(&m_txtEdit, &RichText::charactersChanged, this, &frmMainEditor::txtEdit_Change);
    connect(&m_txtEdit, &QTextEdit::cursorPositionChanged, this, &frmMainEditor::txtEdit_SelChange);
    connect(m_txtEdit.verticalScrollBar(), &QScrollBar::valueChanged, this, &frmMainEditor::FollowCaretWithIcon);
    m_txtEdit.installEventFilter(this);
    m_txtEdit.viewport()->installEventFilter(this);
    if (m_txtTags) {
        m_txtTags->viewport()->installEventFilter(this);
        m_txtTags->viewport()->setMouseTracking(true);
        m_tagsControl = std::make_unique<RichTextEditorControl>(*m_txtTags);
    }
}

frmMainEditor::~frmMainEditor() = default;

void frmMainEditor::Attach(QWidget *save, QWidget *paramIco, QToolBar *TBE, const std::array<QLabel *, 2> &exp,
                           std::function<void(bool)> showTags)
{
    // Read again here, so the autosave timer follows the setting as it is when the toolbars are
    // attached.
    AutoSaveOn = mdlINI::OptionOn(Setting::AutoSave, 1);
    pctSave = save;
    pctParamIco = paramIco;
    m_showTags = std::move(showTags);
    for (QWidget *icon : {save, paramIco}) {
        if (icon)
            icon->installEventFilter(this);
    }
    for (std::size_t i = 0; i < exp.size(); ++i) {
        m_exp[i] = exp[i];
        if (exp[i])
            exp[i]->installEventFilter(this);
    }
    if (!TBE)
        return;
    const QList<QAction *> actions = TBE->actions();
    // Actions are numbered from 1 in toolbar order, so the toolbar's order must match the cases of
    // TBE_ButtonClick. For example, the first action gives index 1 and inserts the URL parameter.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        connect(actions[i], &QAction::triggered, this, [this, index] { TBE_ButtonClick(index); });
    }
    // The seventh action, index 7, inserts a template; it also gets the drop-down list of
    // templates.
    if (actions.size() >= 7)
        AttachTemplateMenu(actions[6], true);
}

void frmMainEditor::AttachTemplateMenu(QAction *button, bool editorToolbar)
{
    if (!button || !m_window)
        return;
    // Filled when it opens, so that it always shows the templates last read.
    auto *menu = new QMenu(m_window);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, editorToolbar] { FillTemplateMenu(*menu, editorToolbar); });
    button->setMenu(menu);
    // With MenuButtonPopup, a click on the button still triggers the action, and only its arrow
    // opens the menu.
    for (QObject *object : button->associatedObjects()) {
        if (auto *toolButton = qobject_cast<QToolButton *>(object))
            toolButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void frmMainEditor::pctExp_Click(int Index)
{
    const bool shown = mdlMain::ChooseTagStrip(Index);
    if (m_showTags)
        m_showTags(shown);
}

frmDicList &frmMainEditor::PickList()
{
    // On first use the list is made with its callbacks. It may stay open only while the window is
    // shown, not minimized and the app is in the foreground; with no window, only the foreground
    // counts.
    if (!m_dicList) {
        m_dicList = std::make_unique<frmDicList>(m_window);
        m_dicList->dropDownAgain = [this] { DropDownList(false); };
        m_dicList->showDatePicker = [this] { ShowDatePicker(); };
        m_dicList->keepOpen = [this] {
            return (!m_window || (m_window->isVisible() && !m_window->isMinimized())) && api::IsAppForeground();
        };
    }
    return *m_dicList;
}

frmDate &frmMainEditor::DateDialog()
{
    if (!m_date) {
        m_date = std::make_unique<frmDate>(m_window);
        m_date->mainWindowVisible = [this] { return !m_window || m_window->isVisible(); };
    }
    return *m_date;
}

void frmMainEditor::KeepIndent()
{
    // Text put in whole (a template, an undo step) comes without the left margin of the lines.
    const QTextDocument *document = m_txtEdit.document();
    bool indented = true;
    // Stops at the first paragraph whose margin is not Gap; one such paragraph is enough to set
    // the margin of all of them again.
    for (QTextBlock block = document->begin(); block.isValid() && indented; block = block.next())
        indented = block.blockFormat().leftMargin() == Gap;
    if (!indented)
        m_txtEdit.setIndent(Gap);
}

void frmMainEditor::txtEdit_Change()
{
    KeepIndent();
    // KeepIndent runs even when the rest is skipped. The rest is skipped while the editor is
    // hidden, during this method's own rewrites, or while templates are being put in.
    if (!m_txtEdit.isVisible() || EditChanging || mdlTemplates::StateView().IgnoreEditChange)
        return;
    const DatabaseState &db = Database::StateView();
    mdlMain::MarkEditChanged();
    // The save icon follows the setting as read now, while the timer below follows AutoSaveOn.
    if (!mdlINI::OptionOn(Setting::AutoSave, 1) && pctSave)
        pctSave->setVisible(true);
    if (AutoSaveOn)
        tmrAutoSave.start(AutoSaveDelayMs);
    // ColumnCalculator and EmptyLastLine change the text and emit charactersChanged again; the
    // flag makes that nested call stop after KeepIndent.
    EditChanging = true;
    // With no text left, the margin is set at the start so that what is typed next begins
    // indented.
    if (m_txtEdit.textLength() == 0) {
        m_txtEdit.setSelection(0, 1);
        m_txtEdit.setSelIndent(Gap);
    }
    ColumnCalculator();
    EmptyLastLine();
    if (!db.EditUndo.flgSkipUndo())
        tmrUndoRec.start(UndoDelayMs);
    EditChanging = false;
    // The rewrites above move the caret quietly and change line heights (a total in large type).
    ParamIco();
}

// Sums the numbers above a marker line "=" (rounded to two places) or "==" (exact) into the
// line after the marker. Only a line that is exactly the marker counts, and only the one line
// after it is rewritten, so that no other text of the record is lost.
void frmMainEditor::ColumnCalculator()
{
    // Example: "5\r\n7\r\n=\r\nold\r\nnote" splits into [5, 7, =, old, note], so marker is 2 and
    // head is "5\r\n7". If the parser gives "12", the new text is "5\r\n7\r\n=\r\n12\r\nnote":
    // only "old" is replaced.
    const QString text = api::GetRichTextW(m_txtEdit, false);
    if (!holdsMarkerLine(text))
        return;
    const QStringList lines = text.split(CrLf);
    qsizetype marker = -1;
    for (qsizetype i = 1; i < lines.size() && marker < 0; ++i) {
        if (lines[i] == QLatin1String("=") || lines[i] == QLatin1String("=="))
            marker = i;
    }
    if (marker < 0)
        return;
    const QString head = lines.mid(0, marker).join(CrLf);
    QList<MathWordSpan> spans;
    clsMath &calculator = Calculator();
    QString total = calculator.ParseString(head, spans);
    // Nothing in the head could be summed, so the text is left as it is.
    if (total.isEmpty())
        return;
    const bool exact = lines[marker] == QLatin1String("==");
    if (!exact)
        total = calculator.Format(total, 2);
    // When the marker is the last line, rest is empty and the total becomes the new last line.
    const QStringList rest = lines.mid(marker + 2);
    const QString newText =
        head + CrLf + lines[marker] + CrLf + total + (rest.isEmpty() ? QString() : CrLf + rest.join(CrLf));
    const int caret = m_txtEdit.selStart();
    // The selection moves below must not reach txtEdit_SelChange.
    SettingSelection = true;
    api::SetTextW(m_txtEdit, newText, false);
    // The spans are offsets into head, and head opens the new text, so they still point at the
    // numbers after the rewrite.
    for (const MathWordSpan &span : spans) {
        m_txtEdit.setSelection(span.Offset, span.Length);
        m_txtEdit.setSelUnderline(true);
    }
    m_txtEdit.setIndent(Gap);
    // The offset is head, a CRLF, the marker and another CRLF. Example: head "5\r\n7" (4), marker
    // "=" (1): 4+2+1+2 = 9.
    const auto totalStart = static_cast<int>(head.size() + 2 + lines[marker].size() + 2);
    const qsizetype point = total.indexOf(calculator.DecimalSign());
    // The enlarged run goes up to and includes the decimal sign. With "12.50" and sign ".", point
    // is 2, so "12." is enlarged; a total with no sign is enlarged whole.
    m_txtEdit.setSelection(totalStart, static_cast<int>(point >= 0 ? point + 1 : total.size()));
    m_txtEdit.setSelFontSize(TotalPointSize);
    m_txtEdit.setSelection(caret, 0);
    SettingSelection = false;
    m_txtEdit.setFocus();
}

void frmMainEditor::EmptyLastLine()
{
    if (!mdlINI::OptionOn(Setting::EmptyLine, 1))
        return;
    const QString text = api::GetRichTextW(m_txtEdit, false);
    // A text that already ends with a line break needs nothing, which also keeps this from adding
    // a line on every change.
    if (text.endsWith(CrLf))
        return;
    SettingSelection = true;
    m_txtEdit.appendText(CrLf);
    // The new line takes the format of the one before it; indenting every paragraph again would
    // make the layout start afresh and lay out a huge record whole before the next key.
    KeepIndent();
    SettingSelection = false;
}

bool frmMainEditor::txtEdit_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = OnlyCtrl(modifiers);
    const DatabaseState &db = Database::StateView();
    // Ctrl+Enter ends editing: the record is saved if changed, else editing just ends.
    if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        FinishEdit();
        return true;
    }
    // The keypad modifier is ignored, so the number pad's Enter acts the same as the main one.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The editor's own Enter would clear the margin of an empty line instead of breaking it.
        api::SetTextW(m_txtEdit, CrLf, true);
        m_txtEdit.ensureCursorVisible();
        return true;
    }
    // While the icon is shown, Right opens the parameter list instead of moving the caret.
    if (key == Qt::Key_Right && pctParamIco && pctParamIco->isVisible()) {
        pctParamIco_Click();
        return true;
    }
    // Backspace at the very start of an unchanged record with nothing selected leaves edit mode.
    if (key == Qt::Key_Backspace && !db.EditDirty && m_txtEdit.selStart() == 0 && m_txtEdit.selLength() == 0) {
        mdlMain::EndEdit();
        return true;
    }
    // Down moves the keyboard into an open pick list.
    if (key == Qt::Key_Down && PickListVisible()) {
        PickList().TakeFocus();
        return true;
    }
    if (!ctrl)
        return false;
    // These shortcuts return true, so the editor does not also run its own handling of the same
    // keys.
    switch (key) {
    case Qt::Key_S:
        mdlMain::SaveEditedRecord(false);
        return true;
    case Qt::Key_Z:
        mdlMain::UndoEdit();
        return true;
    case Qt::Key_Y:
        mdlMain::RedoEdit();
        return true;
    case Qt::Key_C:
        m_txtEdit.copy();
        return true;
    case Qt::Key_X:
        m_txtEdit.cut();
        return true;
    case Qt::Key_V:
        m_txtEdit.paste();
        return true;
    default:
        break;
    }
    // A template's hot key inserts the template and goes no further.
    if (key < 0x20 || key >= 0x7f)
        return false;
    const QString name = mdlTemplates::TemplateForHotKey(QChar(static_cast<char16_t>(key)));
    if (name.isEmpty())
        return false;
    mdlTemplates::InsertTemplate(name);
    return true;
}

void frmMainEditor::txtEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Meta and the keypad modifier do not count against a plain key.
    const bool plain = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    // Every key that types a character, punctuation such as ",", ".", "-" and "/" included.
    const bool characterKey = key > Qt::Key_Space && key < Qt::Key_Escape;
    // Space refreshes the list only after the first character. Releasing Shift also refreshes it.
    if ((plain && (characterKey || (key == Qt::Key_Space && m_txtEdit.selStart() >= 1) || key == Qt::Key_Backspace)) ||
        key == Qt::Key_Shift) {
        DropDownList(false);
    } else if (m_dicList && !m_dicList->HasKeyboard()) {
        // The release of the key that handed the keyboard to the list keeps it open.
        m_dicList->CloseMe();
    }
}

void frmMainEditor::txtEdit_SelChange()
{
    if (SettingSelection)
        return;
    ParamIco();
    mdlMain::RefreshCommands();
    const int line = m_txtEdit.lineFromChar(m_txtEdit.selStart()) + 1;
    const int column = api::GetLineStart(m_txtEdit) + 1;
    // The empty line that "EmptyLine" keeps at the end is the editor's, not the user's: not counted.
    int length = m_txtEdit.textLength();
    // Example: "ab\r\ncd\r\n" is 8 long; the trailing break is dropped, giving 6.
    if (mdlINI::OptionOn(Setting::EmptyLine, 1) && length >= 2 && api::GetRichTextW(m_txtEdit, false).endsWith(CrLf))
        length -= 2;
    const int lines = m_txtEdit.lineFromChar(length) + 1;
    // Each line break counts two characters and is taken off, so in the example: 2 lines, 6 - 2 =
    // 4 characters.
    const int chars = length - 2 * (lines - 1);
    mdlMain::ShowStatus(QString::number(line) + u':' + QString::number(column) + QStringLiteral("    ") +
                            mdlLocalize::Translate(Msg::LinesAndCharacters, lines, chars),
                        true, false);
}

void frmMainEditor::tmrAutoSave_Timer()
{
    tmrAutoSave.stop();
    mdlMain::SaveEditedRecord(false);
}

void frmMainEditor::tmrUndoRec_Timer()
{
    tmrUndoRec.stop();
    // Keys that wait for the editor's layout change the text soon (and start this timer again):
    // the state is kept once they are done, without making them wait for nothing.
    if (m_txtEdit.keysWaiting()) {
        tmrUndoRec.start(UndoDelayMs);
        return;
    }
    // The undo state is the whole text and the caret offset.
    mdlMain::KeepEditState(api::GetRichTextW(m_txtEdit, false), m_txtEdit.selStart());
}

void frmMainEditor::pctSave_Click()
{
    FinishEdit();
}

void frmMainEditor::FinishEdit()
{
    // The same choice as Ctrl+Enter: save if changed, otherwise just end editing.
    if (Database::StateView().EditDirty)
        mdlMain::SaveEditedRecord(true);
    else
        mdlMain::EndEdit();
}

void frmMainEditor::TBE_ButtonClick(int index, const QString &key)
{
    switch (index) {
    case 1:
        mdlTemplates::InsertParam(QStringLiteral("URL"));
        break;
    case 2:
        mdlTemplates::InsertParam(QStringLiteral("Login"));
        break;
    case 3:
        mdlTemplates::InsertParam(QStringLiteral("Password*"));
        break;
    case 4:
        mdlTemplates::InsertParam(QStringLiteral("Password*"), QStringLiteral("{Generate}"));
        break;
    case 5: {
        // A record has one tags line: the caret goes to the end of the one it has.
        const QString text = m_txtEdit.text();
        // A negative result means the record has no tags line, so an empty Tags parameter is put
        // in.
        const qsizetype line = EditorAids::FindTagsLine(text);
        if (line < 0) {
            mdlTemplates::InsertParam(QStringLiteral("Tags"), QString());
            break;
        }
        // The end of the tags line is the next CRLF after its start, or the end of the text when
        // it is the last line.
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), line);
        m_txtEdit.setSelection(static_cast<int>(end < 0 ? text.size() : end), 0);
        m_txtEdit.setFocus();
        break;
    }
    case 6:
        mdlTemplates::InsertParam(QStringLiteral("Event"), QStringLiteral("{Now}"));
        break;
    case 7:
        mdlTemplates::InsertTemplate(QString());
        break;
    default:
        // Indexes past the toolbar's buttons insert the template named by key, if a name is given.
        if (!key.isEmpty())
            mdlTemplates::InsertTemplate(key);
        break;
    }
}

void frmMainEditor::FillTemplateMenu(QMenu &menu, bool editorToolbar)
{
    menu.clear();
    const QList<TemplateMenuItem> items = mdlTemplates::TemplateMenuItems(editorToolbar);
    // The entries that fit on the screen in one column; a last row tells how many more there are.
    // A menu taller than the screen starts another column.
    const QScreen *screen = menu.screen() != nullptr ? menu.screen() : QGuiApplication::primaryScreen();
    const int room = screen != nullptr ? screen->availableGeometry().height() : std::numeric_limits<int>::max();
    // Qt starts a new column when a menu grows too tall. The menu fits while its last entry is
    // still in the first entry's column and its height is within the screen.
    const auto fits = [&menu, room] {
        const QList<QAction *> entries = menu.actions();
        return menu.actionGeometry(entries.constLast()).left() == menu.actionGeometry(entries.constFirst()).left()
               && menu.sizeHint().height() <= room;
    };
    // Deleting the action also removes it from the menu.
    const auto dropLast = [&menu] { delete menu.actions().constLast(); };
    qsizetype shown = 0;
    // Entries are added one at a time. The first one that does not fit is removed again, and shown
    // counts the entries kept, separators included.
    for (; shown < items.size(); ++shown) {
        const QString caption = items.at(shown).text;
        if (caption == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(caption, this, [caption] { mdlTemplates::InsertTemplate(caption); });
        if (!fits()) {
            dropLast();
            break;
        }
    }
    if (shown == items.size())
        return;
    QAction *more = menu.addAction(QString());
    more->setEnabled(false);
    // The "more" row may itself push the menu over. Entries are dropped from the end, taking the
    // row out first and adding it back so that it stays last.
    while (!fits() && shown > 0) {
        menu.removeAction(more);
        dropLast();
        menu.addAction(more);
        --shown;
    }
    // Separators are not counted. Example: 30 items with 25 shown and 2 separators among the rest
    // gives 3.
    const auto hidden = std::count_if(items.cbegin() + shown, items.cend(),
                                      [](const TemplateMenuItem &item) { return item.text != QLatin1String("-"); });
    more->setText(mdlLocalize::Translate(Msg::CopyStackMoreRows, QString::number(hidden)));
}

void frmMainEditor::DeleteText()
{
    // Works only in edit mode on a visible editor with a selection, which is replaced by nothing.
    if (mdlMain::StateView().Mode != WindowMode::Edit || !m_txtEdit.isVisible() || m_txtEdit.selLength() < 1)
        return;
    api::SetTextW(m_txtEdit, QString(), true);
    // With the text changed under it, the icon is hidden until the next text or caret change
    // places it again.
    if (pctParamIco)
        pctParamIco->hide();
}

void frmMainEditor::DropDownList(bool Force)
{
    const RecordIndexes &indexes = Database::IndexLists();
    const auto request = EditorAids::DropDownCandidates(api::GetRichTextW(m_txtEdit, false), m_txtEdit.selStart(),
                                                        Force, ParamNameList(), indexes.ParamValues);
    // No candidates at the caret: an open list is closed.
    if (!request) {
        ClosePickList();
        return;
    }
    int caret = -1;
    const QPoint pt = api::GetCharPos(m_txtEdit, caret, true);
    PickList().DropDown(&m_txtEdit, pt.x(), pt.y(), request->candidates, request->filter, request->tip);
}

void frmMainEditor::ParamIco()
{
    if (!pctParamIco)
        return;
    const RecordIndexes &indexes = Database::IndexLists();
    // The icon is wanted only when the setting is on and the helper finds a parameter at the
    // caret, given whether any names exist and how to look one up.
    const bool wanted = mdlINI::OptionOn(Setting::ShowSupertagsIcon, 1) &&
                        EditorAids::ParamIconWanted(api::GetRichTextW(m_txtEdit, false), m_txtEdit.selStart(),
                                                    !indexes.ParamNames.isEmpty(),
                                                    [&indexes](const QString &name) { return indexes.ParamExists(name); });
    if (!wanted) {
        pctParamIco->hide();
        return;
    }
    int caret = -1;
    const QPoint pt = api::GetCharPos(m_txtEdit, caret, false);
    // The icon stays inside the caret's line, so that it never covers the lines above or below,
    // and only while that line is in view.
    const int lineHeight = m_txtEdit.charBottom(caret) - pt.y() + 1;
    const int side = std::min(ParamIconSize, lineHeight);
    // A strip one pixel wide and side pixels high at the caret must lie in the viewport. A line
    // scrolled partly out of view hides the icon.
    if (side < 1 || !m_txtEdit.viewport()->rect().contains(QRect(pt, QSize(1, side)))) {
        pctParamIco->hide();
        return;
    }
    QWidget *container = pctParamIco->parentWidget();
    // The caret point is in viewport coordinates, so it is mapped into the icon's parent; with no
    // parent it is used as it is.
    const QPoint at = container ? m_txtEdit.viewport()->mapTo(container, pt) : pt;
    pctParamIco->setGeometry(at.x() + Gap, at.y(), side, side);
    pctParamIco->show();
}

void frmMainEditor::FollowCaretWithIcon()
{
    if (m_txtEdit.isVisible())
        ParamIco();
}

void frmMainEditor::pctParamIco_Click()
{
    // A second click closes the open list and gives the keyboard back to the editor.
    if (PickListVisible()) {
        ClosePickList();
        m_txtEdit.setFocus();
        return;
    }
    DropDownList(true);
    // The list takes the keyboard only if the forced drop-down found something to show.
    if (PickListVisible())
        PickList().TakeFocus();
}

QString frmMainEditor::TagAtCaret() const
{
    return m_txtTags ? TagAt(m_txtTags->selStart()) : QString();
}

QString frmMainEditor::TagAt(int offset)
{
    // Both ends are inclusive, so a caret just after a tag's last character still gets that tag.
    // The first range that matches wins.
    for (const DatabaseState::TagPosition &position : Database::StateView().TagPositions) {
        if (offset >= position.start && offset <= position.end)
            return position.entry;
    }
    return QString();
}

void frmMainEditor::txtTags_MouseMove(QPoint point)
{
    if (!m_txtTags)
        return;
    // A tag shows the cursor of the records view's links; the rest of the box the text cursor.
    if (!TagAt(m_txtTags->charAt(point)).isEmpty())
        m_txtTags->viewport()->setCursor(mdlMain::StartupView().cursor(MouseCursor::Arrow));
    else
        m_txtTags->viewport()->setCursor(Qt::IBeamCursor);
}

void frmMainEditor::txtTags_Click()
{
    QString tag = TagAtCaret();
    if (tag.isEmpty())
        return;
    // The "choose tag" entry puts in an empty tag.
    if (tag == mdlLocalize::Translate(Msg::ChooseTag))
        tag.clear();
    m_txtEdit.setFocus();
    const auto insertion = EditorAids::InsertTag(api::GetRichTextW(m_txtEdit, false), tag);
    // No insertion from the helper means nothing changes.
    if (!insertion)
        return;
    // The caret goes to the insertion point first, so the text is put in there.
    m_txtEdit.setSelection(insertion->point, 0);
    api::SetTextW(m_txtEdit, insertion->text, true);
}

void frmMainEditor::ShowDatePicker()
{
    int caret = -1;
    const QPoint pt = api::GetCharPos(m_txtEdit, caret, true);
    // The dialog's corner sits just above the caret line's top.
    DateDialog().ShowAt(&m_txtEdit, pt - QPoint(0, DateAboveCaret));
}

void frmMainEditor::SetAutoSaveTimer(bool enabled)
{
    if (enabled)
        tmrAutoSave.start(AutoSaveDelayMs);
    else
        tmrAutoSave.stop();
}

void frmMainEditor::SetSaveIconVisible(bool visible)
{
    if (pctSave)
        pctSave->setVisible(visible);
}

bool frmMainEditor::PickListVisible() const
{
    return m_dicList && m_dicList->isVisible();
}

void frmMainEditor::ClosePickList()
{
    if (m_dicList)
        m_dicList->CloseMe();
}

bool frmMainEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_txtEdit) {
        // The handler's result decides whether the key press goes on to the editor.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            return txtEdit_KeyDown(key->key(), key->modifiers());
        }
        if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeated releases are skipped, so a held key is handled once when it is let go.
            if (!key->isAutoRepeat())
                txtEdit_KeyUp(key->key(), key->modifiers());
        }
    } else if (watched == m_txtEdit.viewport() && event->type() == QEvent::MouseButtonPress) {
        ClosePickList();
    } else if (watched == m_txtEdit.viewport() && event->type() == QEvent::Resize) {
        FollowCaretWithIcon();
    } else if (event->type() == QEvent::Enter && pctParamIco && watched == pctParamIco) {
        mdlMain::ShowStatus(mdlLocalize::Translate(Msg::ChooseParameterHint));
    } else if (event->type() == QEvent::MouseMove && m_txtTags && watched == m_txtTags->viewport()) {
        txtTags_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The call is deferred so that it runs after the tags box has moved its caret to the
        // click, which TagAtCaret then reads.
        if (m_txtTags && watched == m_txtTags->viewport())
            QTimer::singleShot(0, this, &frmMainEditor::txtTags_Click);
        else if (pctSave && watched == pctSave)
            pctSave_Click();
        else if (pctParamIco && watched == pctParamIco)
            pctParamIco_Click();
        else if (watched == m_exp[0] || watched == m_exp[1])
            pctExp_Click(watched == m_exp[1] ? 1 : 0);
    }
    // Every event except a key press goes on to the watched widget as well.
    return QObject::eventFilter(watched, event);
}
