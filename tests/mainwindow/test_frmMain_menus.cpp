/*
 * Checks the main window's menus, popup entries and toolbar against a loaded window that holds
 * three records, the middle one deleted. The tests cover captions and enabled states in each mode,
 * copying a hidden value as a secret, right-click entries that never quote or search a hidden
 * value, the file info page, record copy and move to top, the quick PIN entry, purge, restoring a
 * deleted record, the recent files list, export and toolbar buttons. MenusWindow sets up the
 * shared database and view state before each test, and InstantEditor lets export run without
 * waiting.
 */
#include "mainwindow/frmMain_menus.h"

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_searches.h"
#include "common/FakeDesktop.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"

#include "common/RichTextCells.h"
#include "mainwindow/frmMain_records.h"
#include "mainwindow/frmMain_search.h"
#include "database/Database.h"
#include "tools/frmPin.h"

#include "common/TestSupport.h"
#include "common/LoadedWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <optional>

namespace {

// Builds a record in its stored form: a leading NUL character when deleted, then the body, a tab
// and a date stamp. For example, record("Gone", true) gives NUL, "Gone", tab, stamp.
QString record(const QString &body, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(45000.5);
}

// An editor whose new window is active as soon as the export waits for it.
class InstantEditor : public ExportDesktop {
public:
    // Each start bumps the count and queues the next window id, so the first start queues 101 and
    // the second 102. The window only becomes active at the next wait.
    QString startEditor() override
    {
        next = 100 + ++starts;
        return {};
    }
    quint64 activeWindow() const override { return window; }
    bool isOwnWindow(quint64) const override { return false; }
    // Records the clipboard text at the moment of each paste, which is what the export tests
    // compare.
    void sendPaste() override { pasted.append(QGuiApplication::clipboard()->text()); }
    // Any wait makes the queued window active, so activeWindow reports it as soon as the export
    // waits after starting the editor.
    void wait(double) override { window = next; }
    quint64 window = 0;
    quint64 next = 0;
    quint64 starts = 0;
    QStringList pasted;
};

// Loads a 400 x 560 window in Main mode with a master password, a path whose file name is
// notes.db, and three records. Record 0 has a Password value, record 1 is deleted and record 2 is
// plain. The events are processed so the view is written before each test.
class MenusWindow : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        loadWindow({.size = QSize(400, 560)});
        menus = window->Menus.get();
        db.MasterPassword = QStringLiteral("secret");
        db.DatabasePath = QStringLiteral("/nowhere/notes.db");
        db.list.Records = {record("Site: www.example.com\r\nPassword: apple pie"), record("Gone", true),
                           record("Third one")};
        state.Mode = WindowMode::Main;
        view.ShowRecords(mdlMain::ViewList::search(QString()));
        QApplication::processEvents();
    }

    // Turns a character offset in the records view into a point in its viewport, for mouse clicks.
    QPoint cellOf(int offset) { return TestSupport::cellOf(*window->text, offset); }

    // Its message boxes take queued answers and keep the boxes shown, as the purge test uses.
    TestSupport::FakeDesktop desktop;
    frmMainMenus *menus = nullptr;
};

// First checks every named action's caption and two shortcuts. Then, for each mode, it compares
// every action's enabled state with ComputeCommandState fed the same inputs. Its map must hold
// MenuEntryCount entries, so no entry goes unchecked.
TEST_F(MenusWindow, EveryEntryIsThereWithItsCaptionAndItsStateByMode)
{
    const std::pair<const char *, const char *> entries[] = {
        {"mnuStartPage", "Start page"}, {"mnuCreate", "Create database"}, {"mnuOpen", "Open database"},
        {"mnuBackup", "Backup settings"}, {"mnuUpload", "Backup now"}, {"mnuRestore", "Restore database"},
        {"mnuExportSel", "Export selected records"}, {"mnuExportAll", "Export all records"},
        {"mnuPurge", "Remove deleted records"}, {"mnuChange", "Change password"}, {"mnuFileInfo", "File Info"},
        {"mnuQuickPin", "Show my QuickPin"}, {"mnuSettings", "Settings"}, {"mnuAbout", "About Korvanlet"},
        {"mnuExit", "Exit"}, {"mnuPopCopyWord", "Copy word"}, {"mnuPopCopy", "Copy"},
        {"mnuPopSearchWord", "Search word"}, {"mnuPopSearch", "Search"},
        {"mnuPopEditRec", "Edit record (Enter)"}, {"mnuPopDel", "Delete record (Del)"},
        {"mnuPopMoveTop", "Move to Top"}, {"mnuEditCut", "Cut (Ctrl+X)"}, {"mnuEditCopy", "Copy (Ctrl+C)"},
        {"mnuEditPaste", "Paste (Ctrl+V)"}, {"mnuEditUndo", "Undo (Ctrl+Z)"}, {"mnuEditRedo", "Redo (Ctrl+Y)"},
    };
    for (const auto &[name, caption] : entries) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        // The first language keeps the designed captions.
        EXPECT_EQ(action->text(), QString::fromLatin1(caption)) << name;
    }
    EXPECT_EQ(menus->mnuCreate->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(menus->mnuOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));

    for (const WindowMode mode : {WindowMode::Main, WindowMode::Edit, WindowMode::Lock, WindowMode::Start,
                                  WindowMode::New, WindowMode::Change}) {
        SCOPED_TRACE(testing::Message() << mode);
        state.Mode = mode;
        mdlMain::RefreshCommands();
        // The inputs mirror the fixture: a database is loaded and it has a path.
        CommandInputs in;
        in.mode = state.Mode;
        in.noDatabase = false;
        in.hasDatabasePath = true;
        const CommandState expected = mdlMain::ComputeCommandState(in);
        EXPECT_EQ(expected.menuEnabled.size(), MenuEntryCount);
        for (auto it = expected.menuEnabled.cbegin(); it != expected.menuEnabled.cend(); ++it) {
            const char *name = MenuObjectName(it.key());
            auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            EXPECT_EQ(action->isEnabled(), it.value()) << name;
        }
    }
}

TEST_F(MenusWindow, ClickOnAHiddenValueCopiesItAsASecret)
{
    // With the copy stack setting off, the clipboard should end up holding only the clicked value.
    mdlINI::Settings().set(QStringLiteral("allowcopystack"), 0);
    const Link *value = nullptr;
    for (const Link &l : view.links().links())
        if (l.kind == LinkKind::Value && l.target == QStringLiteral("apple pie"))
            value = &l;
    ASSERT_NE(value, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    window->tmrPreventClick.stop();
    // Clicks at the value's end offset, which lies inside the value's link.
    QTest::mouseClick(window->text->viewport(), Qt::LeftButton, {}, cellOf(value->end));
    EXPECT_EQ(mdlMain::ClipboardHelper().GetUniText(), QStringLiteral("apple pie"));
    // The hint marks the clipboard content as a secret for desktop password managers.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArray("secret"));
    // Clicking a value of record 0 also puts that record alone at the top of RecOrder.
    ASSERT_EQ(db.list.RecOrder.count(), 1);
    EXPECT_EQ(db.list.RecOrder.at(0), RecordIndex(0));
}

// A right click names a hidden value by its field and never quotes, searches or keeps any part of
// it; a plain value and a plain selection are quoted and searched as before.
TEST_F(MenusWindow, RightClickNeverShowsOrSearchesAHiddenValue)
{
    // The field name ending in "*" makes its value hidden; "keeper" stays a plain value.
    db.list.Records = {record("Bank\r\nPassword*: WXLm hTel3ymoPy\r\nUser: keeper"), record("Third one")};
    view.ShowRecords(mdlMain::ViewList::search(QString()));
    QApplication::processEvents();
    const QString shown = view.ViewText();
    // These offsets are taken from ViewText, and the clicks and selections below use them.
    const int hiddenAt = int(shown.indexOf(QStringLiteral("WXLm")));
    const int plainAt = int(shown.indexOf(QStringLiteral("keeper")));
    const int lineAt = int(shown.indexOf(QStringLiteral("Password*")));
    ASSERT_GE(hiddenAt, 0);
    ASSERT_GE(plainAt, 0);
    ASSERT_GE(lineAt, 0);
    // The view itself shows the value masked.
    EXPECT_FALSE(window->text->text().contains(QStringLiteral("WXLm")));

    using mdlLocalize::Translate;
    const QString copy = Translate(Msg::PopCopy);
    const QString search = Translate(Msg::PopSearch);
    // One right-click case, with the popup captions it should produce and what Search should put
    // into the box.
    struct Row {
        const char *what;
        int click;           // offset right-clicked
        int selectFrom = -1; // with a selection from here to the click
        QString copyCaption;
        QString searchCaption; // empty: Search is hidden
        QString searched;      // what Search puts into the search box and the history
    };
    // The hidden value is named only by its field, a selection running across it shows its masked
    // form cut with "...", and neither offers Search.
    const Row rows[] = {
        {"hidden value", hiddenAt + 6, -1, copy + QStringLiteral(" \"Password*\" (Ctrl+C)"), QString(), QString()},
        {"plain value", plainAt + 2, -1, copy + QStringLiteral(" \"keeper\" (Ctrl+C)"),
         search + QStringLiteral(" \"keeper\""), QStringLiteral("keeper")},
        {"selection across the hidden value", plainAt + 3, lineAt,
         copy + QStringLiteral(" \"Password*: *****...\" (Ctrl+C)"), QString(), QString()},
        {"selection of plain text", plainAt + 3, plainAt - 6, copy + QStringLiteral(" \"User: kee\" (Ctrl+C)"),
         search + QStringLiteral(" \"User: kee\""), QStringLiteral("User: kee")},
    };
    // Counts the rows reached, so a row that returns early shows up in the final check.
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The search box and history are cleared for each row, so that row's expected search is
        // the only entry.
        window->txtSearch->setText(QString());
        window->searchBox()->tmrSearch_Timer();
        mdlMain::Searches().SearchHistory.clear();
        if (row.selectFrom >= 0)
            window->text->setSelection(row.selectFrom, row.click - row.selectFrom);
        else
            window->text->setSelection(row.click, 0);
        QTest::mouseClick(window->text->viewport(), Qt::RightButton, {}, cellOf(row.click));
        ASSERT_TRUE(menus->mnuPopEdit->isVisible());
        // Closed so the next row's right click opens the menu afresh.
        menus->mnuPopEdit->hide();

        EXPECT_EQ(menus->mnuPopCopy->text(), row.copyCaption);
        EXPECT_TRUE(menus->mnuPopCopy->isEnabled());
        EXPECT_EQ(menus->mnuPopSearch->isVisible() ? menus->mnuPopSearch->text() : QString(), row.searchCaption);
        // The word under the caret is the value itself or a piece of it.
        EXPECT_FALSE(menus->mnuPopCopyWord->isVisible());
        EXPECT_FALSE(menus->mnuPopSearchWord->isVisible());
        // No caption anywhere in the popup may hold any part of the hidden value.
        for (const QAction *action : menus->mnuPopEdit->actions()) {
            EXPECT_FALSE(action->text().contains(QStringLiteral("WXLm"))) << action->text().toStdString();
            EXPECT_FALSE(action->text().contains(QStringLiteral("hTel"))) << action->text().toStdString();
        }

        // Even when asked for (the entry can be triggered without the menu), a hidden value is no
        // search, and the history that keeps searches after 5 s does not get it.
        menus->mnuPopSearch->trigger();
        // The timers are run by hand, so the search and the history update at once instead of
        // after their delays.
        window->searchBox()->tmrSearch_Timer();
        window->searchBox()->tmrSearchList_Timer();
        EXPECT_FALSE(window->txtSearch->text().contains(QStringLiteral("hTel")));
        const KeyedList<QString> &history = mdlMain::Searches().SearchHistory;
        for (const QString &entry : history)
            EXPECT_FALSE(entry.contains(QStringLiteral("hTel"))) << entry.toStdString();
        if (row.searched.isEmpty()) {
            EXPECT_TRUE(history.isEmpty());
        } else {
            EXPECT_EQ(window->txtSearch->text(), row.searched);
            ASSERT_EQ(history.count(), 1);
            EXPECT_EQ(history.at(0), row.searched);
        }
        ++reached;
    }
    EXPECT_EQ(reached, 4);

    // Nor does the word under the caret of a hidden value become a search.
    window->txtSearch->setText(QString());
    window->searchBox()->tmrSearch_Timer();
    mdlMain::Searches().SearchHistory.clear();
    window->text->setSelection(hiddenAt + 6, 0);
    QTest::mouseClick(window->text->viewport(), Qt::RightButton, {}, cellOf(hiddenAt + 6));
    menus->mnuPopEdit->hide();
    menus->mnuPopSearchWord->trigger();
    window->searchBox()->tmrSearch_Timer();
    window->searchBox()->tmrSearchList_Timer();
    EXPECT_TRUE(window->txtSearch->text().isEmpty());
    EXPECT_TRUE(mdlMain::Searches().SearchHistory.isEmpty());
}

TEST_F(MenusWindow, FileInfoPageShowsTheDatabasesFigures)
{
    // The page names only the file, not its folder, and counts 3 records, the deleted one
    // included.
    menus->mnuFileInfo->trigger();
    const QString shown = view.ViewText();
    EXPECT_TRUE(view.model().FileInfoShown);
    EXPECT_TRUE(shown.contains(mdlLocalize::Translate(Msg::InfoFile, QStringLiteral("notes.db")))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(mdlLocalize::Translate(Msg::InfoRecords, 3))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(mdlLocalize::Translate(Msg::ReturnToRecords)));
}

TEST_F(MenusWindow, RecordMenuCopyWithNothingSelectedCopiesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    // With no selected text and no selected record, Copy has nothing to copy, so the earlier
    // clipboard text stays.
    view.SelectedText.clear();
    view.SelRecordCount = 0;
    view.ContextRecord = 2;
    menus->mnuPopCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("previous"));
}

TEST_F(MenusWindow, RecordMenuCopyPutsTheRecordOnTopEvenWithNothingCopied)
{
    // The same empty copy still moves the context record, index 2, to the top and marks the list
    // as modified.
    view.SelectedText.clear();
    view.SelRecordCount = 0;
    view.ContextRecord = 2;
    menus->mnuPopCopy->trigger();
    ASSERT_EQ(db.list.RecOrder.count(), 1);
    EXPECT_EQ(db.list.RecOrder.at(0), RecordIndex(2));
    EXPECT_TRUE(db.list.Modified);
}

// The quick PIN entry opens the PIN dialog only where there is a PIN and the setting allows it.
TEST_F(MenusWindow, QuickPinEntryOpensThePinDialogOnlyWhereAllowed)
{
    // The rows are: no PIN, a PIN with the setting forbidding it, and a PIN that is allowed. Only
    // the last row opens the dialog.
    const struct {
        int pin;
        bool disallowed;
        bool opens;
    } rows[] = {{0, false, false}, {1234, true, false}, {1234, false, true}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.pin << " disallowed " << row.disallowed);
        // A dialog left by the previous row is removed, so each row sees only what its own trigger
        // opened.
        delete window->findChild<frmPin *>();
        db.QuickPin = row.pin;
        store.settings().set(QStringLiteral("disallowquickpin"), row.disallowed);
        menus->mnuQuickPin->trigger();
        EXPECT_EQ(window->findChild<frmPin *>() != nullptr, row.opens);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// The menu entry runs application control's purge: asked and answered yes, the file is written
// without the deleted record and the window shows it opened again.
TEST_F(MenusWindow, PurgeEntryRemovesTheDeletedRecordsAndOpensTheFileAgain)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db.DatabasePath = dir.filePath(QStringLiteral("notes.db"));
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    // Writes the list with its deleted record to a real temporary file, so the purge has something
    // to remove and a file to open again.
    ASSERT_EQ(Database::WriteDatabase().path, db.DatabasePath);
    menus->mnuPurge->trigger();
    // Exactly one question is asked, and it takes the queued Yes.
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(db.list.Records, (QStringList{record("Site: www.example.com\r\nPassword: apple pie"), record("Third one")}));
    EXPECT_EQ(db.MasterPassword, QStringLiteral("secret"));
    EXPECT_EQ(state.Mode, WindowMode::Main);
    EXPECT_TRUE(QFileInfo::exists(db.DatabasePath));
}

TEST_F(MenusWindow, DeleteEntryRestoresADeletedRecord)
{
    // The selection points at the deleted record while CurrentRecord points elsewhere. The
    // selection decides which record Del acts on, and on a deleted record Del restores it.
    mdlMain::RecordsViewState().SelRecords = {1};
    db.CurrentRecord = 2;
    menus->mnuPopDel->trigger();
    EXPECT_FALSE(db.list.IsRecordDeleted(RecordIndex(1)));
    EXPECT_EQ(db.list.GetRecordText(RecordIndex(1)), QStringLiteral("Gone"));
}

TEST_F(MenusWindow, RecentEntriesGoBeforeExitAndDropTheQuickPin)
{
    // One action sits between the last recent entry and Exit.
    menus->setRecentMenu({{QStringLiteral("1 a.db"), QStringLiteral("/nowhere/a.db")},
                          {QStringLiteral("2 b.db"), QStringLiteral("/nowhere/b.db")}},
                         true);
    const QList<QAction *> actions = menus->mnuMain->actions();
    ASSERT_EQ(menus->mnuRecent.size(), 2);
    EXPECT_EQ(actions.indexOf(menus->mnuRecent[1]) + 2, actions.indexOf(menus->mnuExit));
    EXPECT_TRUE(menus->mnuseprecent->isVisible());
    // A second call replaces the entries rather than adding to them.
    menus->setRecentMenu({{QStringLiteral("1 c.db"), QStringLiteral("/nowhere/c.db")}}, true);
    ASSERT_EQ(menus->mnuRecent.size(), 1);
    EXPECT_EQ(menus->mnuRecent[0]->text(), QStringLiteral("1 c.db"));

    db.QuickPin = 1234;
    db.QuickPinPassword = QStringLiteral("secret");
    // Opening a recent file forgets the quick PIN and its password.
    menus->mnuRecent[0]->trigger();
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());
}

// A long path is shortened in its middle to a fixed width, so that the menu stays narrow; the
// entry's tip holds the whole path.
TEST_F(MenusWindow, ALongRecentPathKeepsTheMenuNarrowAndShowsInFullAsTheTip)
{
    // A path of more than 300 characters, far wider than the 48 average characters the entry may
    // take.
    const QString longPath = QStringLiteral("/home/jane/") + QString(300, u'x') + QStringLiteral("/notes.kvl");
    menus->setRecentMenu({{QStringLiteral("1 a.db"), QStringLiteral("/nowhere/a.db")}}, true);
    const int shortWidth = menus->mnuMain->sizeHint().width();
    menus->setRecentMenu({{longPath, longPath}, {QStringLiteral("2 b.db"), QStringLiteral("/nowhere/b.db")}}, true);
    ASSERT_EQ(menus->mnuRecent.size(), 2);
    const QFontMetrics metrics = menus->mnuMain->fontMetrics();
    // Neither the whole menu nor the entry text grows by more than 48 average character widths.
    // The start and end of the path stay visible.
    EXPECT_LE(menus->mnuMain->sizeHint().width(), shortWidth + metrics.averageCharWidth() * 48);
    EXPECT_LE(metrics.horizontalAdvance(menus->mnuRecent[0]->text()), metrics.averageCharWidth() * 48);
    EXPECT_TRUE(menus->mnuRecent[0]->text().startsWith(QStringLiteral("/home/jane/")));
    EXPECT_TRUE(menus->mnuRecent[0]->text().endsWith(QStringLiteral("/notes.kvl")));
    EXPECT_EQ(menus->mnuRecent[0]->toolTip(), longPath);
    EXPECT_EQ(menus->mnuRecent[1]->text(), QStringLiteral("2 b.db"));
    EXPECT_TRUE(menus->mnuMain->toolTipsVisible());
}

TEST_F(MenusWindow, ExportSelectedWithoutSelectionTakesTheRecordAtTheCaret)
{
    InstantEditor editor;
    // A window side whose export editor is the InstantEditor, put in place of the fixture's side.
    WindowSide withEditor = TestSupport::MainWindowSide(*window);
    withEditor.exportDesktop = &editor;
    // The side is reset before the editor goes out of scope, so nothing refers to it afterward.
    side.reset();
    side.emplace(withEditor);
    // The caret sits inside record 2 while CurrentRecord is set elsewhere, so the caret decides
    // what "selected" means here.
    window->text->setSelStart(view.model().RecStart[2] + 1);
    db.CurrentRecord = 3;
    menus->mnuExportSel->trigger();
    menus->mnuExportAll->trigger();
    side.reset();
    ASSERT_EQ(editor.pasted.size(), 2);
    EXPECT_EQ(editor.pasted[0], QStringLiteral("Third one"));
    // Export all leaves out the deleted record, turns line breaks into plain "\n" and separates
    // records with a dashed line.
    EXPECT_EQ(editor.pasted[1], QStringLiteral("Third one\n\n--------------------\n\nSite: www.example.com\nPassword: apple pie"));
}

TEST_F(MenusWindow, ToolbarButtonsCallTheirCommands)
{
    window->text->setFocus();
    QApplication::processEvents();
    window->text->setSelStart(view.model().RecStart[2] + 1);
    // Copy acts on the selected record list, here record 2 alone.
    view.SelRecords = {2};
    view.SelRecordCount = 1;
    view.SelRecordLength = 0;
    // Enabled by hand so the trigger is not refused; the same applies to the menu button below.
    window->toolbarAction(ToolbarButton::Copy)->setEnabled(true);
    window->toolbarAction(ToolbarButton::Copy)->trigger();
    EXPECT_EQ(mdlMain::ClipboardHelper().GetUniText(), QStringLiteral("Third one"));

    window->toolbarAction(ToolbarButton::Menu)->setEnabled(true);
    window->toolbarAction(ToolbarButton::Menu)->trigger();
    EXPECT_TRUE(menus->mnuMain->isVisible());
    menus->mnuMain->hide();
}

} // namespace
