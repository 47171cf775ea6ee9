/*
 * Builds the main window's three menus (the main menu, the records context menu and the editor's
 * context menu) and connects them and the toolbar to the mdlMain procedures, and serves the
 * records view through the nested Actions class. The constructor needs the window's search box,
 * toolbar actions and editor to exist; it creates Actions first, then builds the menus, then wires
 * the toolbar, focus tracking and the editor's custom context menu. Main-menu entries carry object
 * names that decide their enabling through the window's menuEnabled; the recent-database entries
 * are rebuilt on each setRecentMenu call, and their paths are kept in m_recentPaths at the same
 * index. Context-menu commands read the word, selection, hidden flag and record under the pointer
 * from the RecordsView singleton.
 */
#include "mainwindow/frmMain_menus.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_help.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_clicks.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_listing.h"
#include "app/mdlMain_records.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_records.h"
#include "tools/frmPin.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

namespace {

// The widest a recent database's entry in the main menu gets, in average characters.
constexpr int RecentEntryChars = 48;


// Adds an entry with its caption and gives it an object name taken from the Latin-1 name, so it
// can be found and enabled by name.
QAction *entry(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Both the submenu and the action that opens it carry the name, so the enabling pass over actions
// finds the submenu's entry in its parent too.
QMenu *submenu(QMenu *menu, const char *name, const QString &caption)
{
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

// Separators are named as well; setRecentMenu looks up mnuSep1 by name to insert before it.
QAction *separator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// An empty caption keeps the entry's current text, while visibility and enabling are always taken
// from the state.
void apply(QAction *action, const PopEditEntry &state)
{
    if (!state.caption.isEmpty())
        action->setText(state.caption);
    action->setVisible(state.visible);
    action->setEnabled(state.enabled);
}

} // namespace

// The records view's calls: the search row's own, and the rest to the procedures behind them.
class frmMainMenus::Actions : public SearchRowActions {
public:
    // The search row's own calls come from SearchRowActions; each override below forwards one call
    // to the procedure behind it.
    Actions(frmMainMenus &menus, SearchBox &search) : SearchRowActions(search), m_menus(menus) {}

    void BeginEdit(const QString &text) override { mdlMain::BeginEdit(text); }
    void EditAtPosition(const QString &text, int caret) override { mdlMain::EditAtPosition(text, caret); }
    void ConfirmDeleteRecords() override { mdlMain::ConfirmDeleteRecords(); }
    void mnuPopCopy_Click() override { m_menus.mnuPopCopy_Click(); }
    void PasteClipboard() override { mdlMain::PasteClipboard(); }
    void ShowTextContextMenu(int action) override { mdlMain::ShowTextContextMenu(action); }
    // The records view's right click pops the record menu at the given screen point.
    void popupContextMenu(const QPoint &globalPos) override { m_menus.mnuPopEdit->popup(globalPos); }
    clsClipBoard *clipboard() override { return &mdlMain::ClipboardHelper(); }
    QString FileInfoText() override { return mdlMain::FileInfoText(); }
    void InsertTemplate(const QString &name) override { mdlTemplates::InsertTemplate(name); }
    void UndoDeletion() override { mdlMain::UndoLastDeletion(); }

    QString templateForHotKey(QChar letter) override { return mdlTemplates::TemplateForHotKey(letter); }

    void OpenDroppedFile(const QMimeData &data) override { mdlMain::OpenDroppedFile(data.urls()); }

private:
    frmMainMenus &m_menus;
};

frmMainMenus::frmMainMenus(frmMain &form) : QObject(&form), m_form(form)
{
    // Actions is created first and dereferences the search box, so the window's search box exists
    // before this runs.
    m_actions = std::make_unique<Actions>(*this, *form.searchBox());
    buildMainMenu();
    buildPopEdit();
    buildPopTxtEdit();
    // Each toolbar button maps to one TB_ButtonClick case; a button the window has no action for
    // is skipped by the check below.
    const std::pair<ToolbarButton, std::function<void()>> buttons[] = {
        {ToolbarButton::Lock, [this] { TB_ButtonClick(ToolbarButton::Lock); }},
        {ToolbarButton::NewRecord, [this] { TB_ButtonClick(ToolbarButton::NewRecord); }},
        {ToolbarButton::Copy, [this] { TB_ButtonClick(ToolbarButton::Copy); }},
        {ToolbarButton::Paste, [this] { TB_ButtonClick(ToolbarButton::Paste); }},
        {ToolbarButton::Delete, [this] { TB_ButtonClick(ToolbarButton::Delete); }},
        {ToolbarButton::Menu, [this] { TB_ButtonClick(ToolbarButton::Menu); }},
    };
    for (const auto &[button, handler] : buttons) {
        if (QAction *action = form.toolbarAction(button))
            connect(action, &QAction::triggered, this, handler);
    }
    // Focus changes anywhere in the application are tracked, but only three widgets update
    // m_focused.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    form.txtEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The editor's context menu is rebuilt in state on each request instead of once, so its
    // entries match the moment of the click.
    connect(form.txtEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Each entry is offered only when it can act: a selection, text on the clipboard, a state
        // to step back or forward to.
        const bool selection = m_form.txtEdit->selLength() != 0;
        const clsUndo &undo = Database::StateView().EditUndo;
        mnuEditCut->setEnabled(selection);
        mnuEditCopy->setEnabled(selection);
        mnuEditPaste->setEnabled(mdlMain::ClipboardHelper().IsDataAvailableForFormat(1));
        mnuEditUndo->setEnabled(undo.CanUndo());
        mnuEditRedo->setEnabled(undo.CanRedo());
        mnuPopTxtEdit->popup(m_form.txtEdit->viewport()->mapToGlobal(pos));
    });
}

frmMainMenus::~frmMainMenus() = default;

RecordsViewActions &frmMainMenus::recordsActions()
{
    return *m_actions;
}

void frmMainMenus::buildMainMenu()
{
    // All three menus are parented to the window, which owns and deletes them.
    mnuMain = new QMenu(&m_form);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuStartPage = entry(mnuMain, MenuObjectName(MenuEntry::StartPage), QStringLiteral("Start page"));
    separator(mnuMain, "mnuStartPagesep");
    mnuCreate = entry(mnuMain, MenuObjectName(MenuEntry::Create), QStringLiteral("Create database"));
    mnuCreate->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    mnuOpen = entry(mnuMain, MenuObjectName(MenuEntry::Open), QStringLiteral("Open database"));
    mnuOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    // The window's own key handling runs Ctrl+N and Ctrl+O; here they are shown, and act only
    // while the menu is open.
    for (QAction *action : {mnuCreate, mnuOpen})
        action->setShortcutContext(Qt::WidgetShortcut);
    // The doubled ampersand shows one literal ampersand in the caption instead of marking a
    // mnemonic.
    mnuBackupRestore = submenu(mnuMain, MenuObjectName(MenuEntry::BackupRestore), QStringLiteral("Backup && Restore"));
    mnuBackup = entry(mnuBackupRestore, MenuObjectName(MenuEntry::Backup), QStringLiteral("Backup settings"));
    mnuUpload = entry(mnuBackupRestore, MenuObjectName(MenuEntry::Upload), QStringLiteral("Backup now"));
    mnuRestore = entry(mnuBackupRestore, MenuObjectName(MenuEntry::Restore), QStringLiteral("Restore database"));
    separator(mnuMain, "mnusep2");
    mnuTools = submenu(mnuMain, MenuObjectName(MenuEntry::Tools), QStringLiteral("Tools"));
    mnuExport = submenu(mnuTools, "mnuExport", QStringLiteral("Export to .txt"));
    mnuExportSel = entry(mnuExport, "mnuExportSel", QStringLiteral("Export selected records"));
    mnuExportAll = entry(mnuExport, "mnuExportAll", QStringLiteral("Export all records"));
    mnuPurge = entry(mnuTools, "mnuPurge", QStringLiteral("Remove deleted records"));
    mnuChange = entry(mnuTools, MenuObjectName(MenuEntry::Change), QStringLiteral("Change password"));
    mnuFileInfo = entry(mnuTools, MenuObjectName(MenuEntry::FileInfo), QStringLiteral("File Info"));
    mnuQuickPin = entry(mnuTools, MenuObjectName(MenuEntry::QuickPin), QStringLiteral("Show my QuickPin"));
    mnuSettings = entry(mnuMain, MenuObjectName(MenuEntry::Settings), QStringLiteral("Settings"));
    mnuAbout = entry(mnuMain, MenuObjectName(MenuEntry::About), QStringLiteral("About Korvanlet"));
    // The recent entries are inserted before mnuSep1, so they sit between this separator and that
    // one; this separator is kept to be shown or hidden with them.
    mnuseprecent = separator(mnuMain, "mnuseprecent");
    separator(mnuMain, "mnuSep1");
    mnuExit = entry(mnuMain, MenuObjectName(MenuEntry::Exit), QStringLiteral("Exit"));

    connect(mnuStartPage, &QAction::triggered, this, [] { mdlMain::ShowStartPage(false, true); });
    connect(mnuCreate, &QAction::triggered, this, [] { mdlMain::NewDatabase(); });
    connect(mnuOpen, &QAction::triggered, this, [] { mdlMain::OpenDatabaseDialog(); });
    connect(mnuBackup, &QAction::triggered, this, &frmMainMenus::backupDialogRequested);
    connect(mnuUpload, &QAction::triggered, this, &frmMainMenus::uploadRequested);
    connect(mnuRestore, &QAction::triggered, this, &frmMainMenus::restoreRequested);
    connect(mnuExportSel, &QAction::triggered, this, &frmMainMenus::mnuExportSel_Click);
    connect(mnuExportAll, &QAction::triggered, this, &frmMainMenus::mnuExportAll_Click);
    connect(mnuPurge, &QAction::triggered, this, &frmMainMenus::mnuPurge_Click);
    connect(mnuChange, &QAction::triggered, this, [] { mdlMain::ShowChangePassword(); });
    connect(mnuFileInfo, &QAction::triggered, this, &frmMainMenus::mnuFileInfo_Click);
    connect(mnuQuickPin, &QAction::triggered, this, &frmMainMenus::mnuQuickPin_Click);
    connect(mnuSettings, &QAction::triggered, this, &frmMainMenus::settingsRequested);
    connect(mnuAbout, &QAction::triggered, this, &frmMainMenus::aboutRequested);
    connect(mnuExit, &QAction::triggered, this, [] { mdlMain::ExitProgram(false, false, false); });

    // findChildren searches recursively, so entries inside the submenus are reached as well; each
    // named entry is enabled as the window's menuEnabled decides, and unnamed ones are left alone.
    for (QAction *action : mnuMain->findChildren<QAction *>()) {
        if (!action->objectName().isEmpty())
            action->setEnabled(m_form.menuEnabled(action->objectName()));
    }
    // The actions that open the three submenus are set again by their names, so a disabled submenu
    // cannot be opened.
    for (QMenu *menu : {mnuBackupRestore, mnuTools, mnuExport}) {
        QAction *action = menu->menuAction();
        action->setEnabled(m_form.menuEnabled(action->objectName()));
    }
    // The recent separator stays hidden until setRecentMenu asks for it.
    mnuseprecent->setVisible(false);
}

void frmMainMenus::buildPopEdit()
{
    mnuPopEdit = new QMenu(&m_form);
    mnuPopEdit->setObjectName(QStringLiteral("mnuPopEdit"));
    mnuPopCopyWord = entry(mnuPopEdit, "mnuPopCopyWord", QStringLiteral("Copy word"));
    mnuPopCopy = entry(mnuPopEdit, "mnuPopCopy", QStringLiteral("Copy"));
    // This separator is kept because applyPopEditMenu shows or hides it with the copy and search
    // entries.
    mnuSep98768 = separator(mnuPopEdit, "mnuSep98768");
    mnuPopSearchWord = entry(mnuPopEdit, "mnuPopSearchWord", QStringLiteral("Search word"));
    mnuPopSearch = entry(mnuPopEdit, "mnuPopSearch", QStringLiteral("Search"));
    separator(mnuPopEdit, "mnuSep765");
    mnuPopEditRec = entry(mnuPopEdit, "mnuPopEditRec", QStringLiteral("Edit record (Enter)"));
    mnuPopDel = entry(mnuPopEdit, "mnuPopDel", QStringLiteral("Delete record (Del)"));
    separator(mnuPopEdit, "mnuseppop1");
    mnuPopMoveTop = entry(mnuPopEdit, "mnuPopMoveTop", QStringLiteral("Move to Top"));
    connect(mnuPopCopyWord, &QAction::triggered, this, &frmMainMenus::mnuPopCopyWord_Click);
    connect(mnuPopCopy, &QAction::triggered, this, &frmMainMenus::mnuPopCopy_Click);
    connect(mnuPopSearchWord, &QAction::triggered, this, &frmMainMenus::mnuPopSearchWord_Click);
    connect(mnuPopSearch, &QAction::triggered, this, &frmMainMenus::mnuPopSearch_Click);
    connect(mnuPopEditRec, &QAction::triggered, this, &frmMainMenus::mnuPopEditRec_Click);
    connect(mnuPopDel, &QAction::triggered, this, &frmMainMenus::mnuPopDel_Click);
    connect(mnuPopMoveTop, &QAction::triggered, this, &frmMainMenus::mnuPopMoveTop_Click);
}

void frmMainMenus::buildPopTxtEdit()
{
    mnuPopTxtEdit = new QMenu(&m_form);
    mnuPopTxtEdit->setObjectName(QStringLiteral("mnuPopTxtEdit"));
    mnuEditCut = entry(mnuPopTxtEdit, "mnuEditCut", QStringLiteral("Cut (Ctrl+X)"));
    mnuEditCopy = entry(mnuPopTxtEdit, "mnuEditCopy", QStringLiteral("Copy (Ctrl+C)"));
    mnuEditPaste = entry(mnuPopTxtEdit, "mnuEditPaste", QStringLiteral("Paste (Ctrl+V)"));
    separator(mnuPopTxtEdit, "mnuEditSep1");
    mnuEditUndo = entry(mnuPopTxtEdit, "mnuEditUndo", QStringLiteral("Undo (Ctrl+Z)"));
    mnuEditRedo = entry(mnuPopTxtEdit, "mnuEditRedo", QStringLiteral("Redo (Ctrl+Y)"));
    connect(mnuEditCut, &QAction::triggered, this, &frmMainMenus::mnuEditCut_Click);
    connect(mnuEditCopy, &QAction::triggered, this, &frmMainMenus::mnuEditCopy_Click);
    connect(mnuEditPaste, &QAction::triggered, this, &frmMainMenus::mnuEditPaste_Click);
    connect(mnuEditUndo, &QAction::triggered, this, [] { mdlMain::UndoEdit(); });
    connect(mnuEditRedo, &QAction::triggered, this, [] { mdlMain::RedoEdit(); });
}

void frmMainMenus::setRecentMenu(const QList<RecentMenuEntry> &entries, bool separatorVisible)
{
    // The old recent entries are deleted and both lists cleared together, so position i in
    // mnuRecent always matches path i in m_recentPaths.
    qDeleteAll(mnuRecent);
    mnuRecent.clear();
    m_recentPaths.clear();
    QAction *before = mnuMain->findChild<QAction *>(QStringLiteral("mnuSep1"));
    // A long path shortened in its middle keeps the menu narrow, so that its submenus open beside
    // it; the whole path is the entry's tip.
    const int width = mnuMain->fontMetrics().averageCharWidth() * RecentEntryChars;
    mnuMain->setToolTipsVisible(true);
    for (const RecentMenuEntry &recent : entries) {
        auto *action = new QAction(mnuMain->fontMetrics().elidedText(recent.caption, Qt::ElideMiddle, width), mnuMain);
        action->setToolTip(recent.path);
        action->setObjectName(QStringLiteral("mnuRecent"));
        mnuMain->insertAction(before, action);
        // The index is taken before the append, so it equals the entry's position in both lists
        // and is what mnuRecent_Click looks up.
        const int index = static_cast<int>(mnuRecent.size());
        connect(action, &QAction::triggered, this, [this, index] { mnuRecent_Click(index); });
        mnuRecent.append(action);
        m_recentPaths.append(recent.path);
    }
    // The separator's visibility is the caller's choice, not derived from whether entries is
    // empty.
    mnuseprecent->setVisible(separatorVisible);
}

void frmMainMenus::TB_ButtonClick(ToolbarButton button)
{
    // The mode is read once; only Delete depends on it, deleting records in the main mode and text
    // in the edit mode when the editor exists, and doing nothing otherwise.
    const WindowMode mode = mdlMain::StateView().Mode;
    switch (button) {
    case ToolbarButton::Lock:
        mdlMain::LockDatabase(true, true);
        break;
    case ToolbarButton::NewRecord:
        mdlMain::EditAtPosition(QString(), 0);
        break;
    case ToolbarButton::Copy:
        mdlMain::CopySelection();
        break;
    case ToolbarButton::Paste:
        mdlMain::PasteClipboard();
        break;
    case ToolbarButton::Delete:
        if (mode == WindowMode::Main)
            mdlMain::ConfirmDeleteRecords();
        else if (mode == WindowMode::Edit && m_form.Editor)
            m_form.Editor->DeleteText();
        break;
    case ToolbarButton::Menu: {
        // Right-aligned at the window's right edge, just under the toolbar.
        const QPoint corner = m_form.mapToGlobal(QPoint(m_form.width(), m_form.TB->geometry().bottom() + 1));
        mnuMain->popup(corner - QPoint(mnuMain->sizeHint().width(), 0));
        break;
    }
    }
}

void frmMainMenus::mnuExportSel_Click()
{
    const RecordsView &view = RecordsView::instance();
    // With text selected in the records view, only that text is exported; otherwise the whole
    // current record is.
    if (m_form.text->selLength() >= 1) {
        mdlMain::ExportToNotepad(view.SelectedText);
        return;
    }
    const DatabaseState &db = Database::StateView();
    mdlMain::ExportToNotepad(db.list.GetRecordText(RecordIndex::fromNumber(db.CurrentRecord)));
}

void frmMainMenus::mnuExportAll_Click()
{
    mdlMain::ExportToNotepad(mdlMain::BuildExportText());
}

void frmMainMenus::mnuPurge_Click()
{
    mdlMain::PurgeDeletedRecords();
}

void frmMainMenus::mnuFileInfo_Click()
{
    mdlMain::ShowMainWindow(true);
    mdlMain::ShowFileInfo();
}

void frmMainMenus::mnuQuickPin_Click()
{
    if (!mdlMain::QuickPinShowable())
        return;
    // One dialog for the window, whichever of its commands opened it first.
    frmPin *pin = m_form.findChild<frmPin *>();
    if (pin == nullptr)
        pin = new frmPin(&m_form);
    pin->setWindowFlag(Qt::WindowStaysOnTopHint);
    api::ShowModalForm(pin);
}

void frmMainMenus::mnuRecent_Click(int index)
{
    // An index outside the stored paths does nothing, so an entry left from an older list cannot
    // open a wrong path.
    if (index < 0 || index >= m_recentPaths.size())
        return;
    // The database is opened first and the window shown afterwards.
    mdlMain::OpenOtherDatabase(m_recentPaths.at(index));
    mdlMain::ShowMainWindow(true);
}

void frmMainMenus::mnuPopCopy_Click()
{
    // Each context command first calls PreventClicks before acting on the records view.
    mdlMain::PreventClicks();
    const RecordsView &view = RecordsView::instance();
    const DatabaseState &db = Database::StateView();
    // Selected text wins over selected records: text is copied if any, and otherwise the current
    // record.
    if (!view.SelectedText.isEmpty()) {
        // A value under a field name may be a hidden one; a hidden value is taken off the
        // clipboard again when the database locks.
        if (view.ContextLinkName.isEmpty() && !view.ContextHidden)
            mdlMain::ClipboardHelper().Copy(view.SelectedText, true);
        else
            mdlMain::ClipboardHelper().CopySecret(view.SelectedText, QClipboard::Clipboard, view.ContextHidden);
        // The status names the field when the text came from one, otherwise it reports plain
        // copied text.
        mdlMain::ShowStatus(view.ContextLinkName.isEmpty()
                                ? mdlLocalize::Translate(Msg::CopiedText)
                                : mdlLocalize::Translate(Msg::CopiedValue, view.ContextLinkName));
    } else if (view.SelRecordCount > 0) {
        // With records selected but no text, the current record's text is copied, passing its
        // index as the only one.
        const RecordIndex current = RecordIndex::fromNumber(db.CurrentRecord);
        mdlMain::CopyRecordsText(db.list.GetRecordText(current), {current.value()});
        mdlMain::ShowStatus(mdlLocalize::Translate(Msg::CopiedRecord));
    }
    // The record under the pointer is marked used even when nothing was copied.
    mdlMain::MarkRecordUsed(view.ContextRecord);
}

void frmMainMenus::mnuPopCopyWord_Click()
{
    mdlMain::PreventClicks();
    const RecordsView &view = RecordsView::instance();
    if (!view.ContextWord.isEmpty()) {
        mdlMain::ClipboardHelper().Copy(view.ContextWord, true);
        mdlMain::ShowStatus(mdlLocalize::Translate(Msg::CopiedText));
    }
    mdlMain::MarkRecordUsed(view.ContextRecord);
}

void frmMainMenus::searchFor(const QString &text)
{
    // An empty text leaves the search box and the current search untouched.
    if (text.isEmpty())
        return;
    m_form.txtSearch->setText(text);
    // The search timer's handler is called directly, so the search runs now instead of after the
    // timer.
    runSearch();
}

void frmMainMenus::mnuPopSearchWord_Click()
{
    mdlMain::PreventClicks();
    searchFor(RecordsView::instance().ContextWord);
}

void frmMainMenus::mnuPopSearch_Click()
{
    mdlMain::PreventClicks();
    // A hidden value never becomes a search, nor enters the saved searches.
    const RecordsView &view = RecordsView::instance();
    if (!view.ContextHidden)
        searchFor(view.SelectedText);
}

void frmMainMenus::mnuPopEditRec_Click()
{
    mdlMain::PreventClicks();
    mdlMain::BeginEdit(QString());
}

void frmMainMenus::mnuPopDel_Click()
{
    const DatabaseState &db = Database::StateView();
    // The command toggles: a deleted current record is restored, any other is deleted.
    if (db.list.IsRecordDeleted(RecordIndex::fromNumber(db.CurrentRecord)))
        mdlMain::RestoreDeletedRecords();
    else
        mdlMain::DeleteRecords();
}

void frmMainMenus::mnuPopMoveTop_Click()
{
    mdlMain::MoveSelectedToTop(RecordIndex::fromNumber(Database::StateView().CurrentRecord));
}

void frmMainMenus::mnuEditCopy_Click()
{
    if (m_form.txtEdit->selLength() > 0)
        mdlMain::ClipboardHelper().Copy(m_form.txtEdit->selText(), true);
}

void frmMainMenus::mnuEditCut_Click()
{
    if (m_form.txtEdit->selLength() == 0)
        return;
    // Cut is a copy followed by replacing the selection with nothing; an empty selection returns
    // before either step.
    mnuEditCopy_Click();
    m_form.txtEdit->setSelText(QString());
}

void frmMainMenus::mnuEditPaste_Click()
{
    clsClipBoard &clipboard = mdlMain::ClipboardHelper();
    // Paste acts only when text is available; otherwise the editor is left unchanged.
    if (clipboard.IsDataAvailableForFormat(clsClipBoard::CF_TEXT))
        m_form.txtEdit->setSelText(clipboard.GetUniText());
}

RichText *frmMainMenus::searchBox()
{
    return m_form.txtSearch;
}

RichText *frmMainMenus::editor()
{
    return m_form.txtEdit;
}

QString frmMainMenus::showCopyStackIcon(int index)
{
    QString tip;
    // At most one copy-stack icon stays visible, the one at index; an index out of range hides
    // them all and returns an empty tip, and empty slots are skipped.
    for (int i = 0; i < static_cast<int>(m_form.pctCS.size()); ++i) {
        QLabel *icon = m_form.pctCS[static_cast<std::size_t>(i)];
        if (icon == nullptr)
            continue;
        icon->setVisible(i == index);
        if (i == index)
            tip = icon->toolTip();
    }
    return tip;
}

void frmMainMenus::runSearch()
{
    if (SearchBox *search = m_form.searchBox())
        search->tmrSearch_Timer();
}

void frmMainMenus::applyPopEditMenu(const PopEditMenu &menu)
{
    // Each context entry, including the separator, takes its caption, visibility and enabling from
    // the prepared menu state.
    apply(mnuPopCopyWord, menu.mnuPopCopyWord);
    apply(mnuPopCopy, menu.mnuPopCopy);
    apply(mnuSep98768, menu.mnuSep98768);
    apply(mnuPopSearchWord, menu.mnuPopSearchWord);
    apply(mnuPopSearch, menu.mnuPopSearch);
    apply(mnuPopEditRec, menu.mnuPopEditRec);
    apply(mnuPopDel, menu.mnuPopDel);
    apply(mnuPopMoveTop, menu.mnuPopMoveTop);
}

void frmMainMenus::onFocusChanged(QWidget *now)
{
    // m_focused keeps the last of the three widgets that had focus; focus moving to any other
    // widget leaves it unchanged.
    if (now == m_form.text)
        m_focused = QStringLiteral("text");
    else if (now == m_form.txtEdit)
        m_focused = QStringLiteral("txtEdit");
    else if (now == m_form.txtSearch)
        m_focused = QStringLiteral("txtSearch");
}
