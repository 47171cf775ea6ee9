/*
 * Tests the record view's click and menu helpers. Ellipsis, FileInfoText and ContextMenuFor are
 * pure functions and are checked on their inputs. ShowTextContextMenu is driven through a fixture
 * that installs a fake desktop, a fresh application context, a rendering control and command and
 * copy-stack doubles through a WindowSideGuard. The caret is then placed inside a rendered link,
 * as a click would. Each test then reads back the clipboard, the copy-stack calls, the status
 * lines, the record order and the search box.
 */
#include "app/AppContext.h"
#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_clicks.h"
#include "app/mdlMain_export.h"
#include "common/FakeDesktop.h"
#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace mdlMain;

// Builds a stored record: its body, a tab and a date stamp. A leading NUL character is added when
// deleted is set.
QString record(const QString &body, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(45000.5);
}

TEST(Ellipsis, ShortensLongTextsOnly)
{
    // Text longer than the limit is cut to its first 16 characters plus "...". Text of exactly 16
    // characters and empty text come back unchanged.
    EXPECT_EQ(Ellipsis(QStringLiteral("abcdefghijklmnopqrst"), 16), QStringLiteral("abcdefghijklmnop..."));
    EXPECT_EQ(Ellipsis(QStringLiteral("abcdefghijklmnop"), 16), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(Ellipsis(QString(), 16), QString());
}

TEST(FileInfoText, FourteenLinesEndingInTheActionLink)
{
    mdlLocalize::LoadLanguage(0);
    FileInfoFacts f;
    f.databasePath = QStringLiteral("/home/me/notes/my.db");
    f.databaseId = QStringLiteral("0123456789ABCDEFGHIJ");
    f.recordCount = 12;
    f.fileSizeText = QStringLiteral("2 KB");
    f.fileBytes = 2048;
    f.lastChange = QStringLiteral("01/02/2026 10:00:00");
    f.passwordStrength = 58;
    const QString text = FileInfoText(f);
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The text ends in a line break, so the last two characters are cut first and the split yields
    // exactly the 14 lines rather than a trailing empty one.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14);
    using mdlLocalize::Translate;
    EXPECT_EQ(lines[0], Translate(Msg::InfoFile, QStringLiteral("my.db")));
    // The 20-character database id is shortened by Ellipsis to 16 characters plus "...".
    EXPECT_EQ(lines[1], Translate(Msg::InfoDatabaseId, QStringLiteral("0123456789ABCDEF...")));
    // The folder line holds the path without its file name, while the file line holds only the
    // name.
    EXPECT_EQ(lines[2], Translate(Msg::InfoFolder, QStringLiteral("/home/me/notes")));
    EXPECT_EQ(lines[4], Translate(Msg::InfoRecords, 12));
    // The size line joins the given size text with the raw byte count in parentheses.
    EXPECT_EQ(lines[5], Translate(Msg::InfoFileSize, QStringLiteral("2 KB (2048 Bytes)")));
    EXPECT_EQ(lines[6], Translate(Msg::InfoLastChange, f.lastChange));
    EXPECT_EQ(lines[8], Translate(Msg::InfoPasswordStrength, QStringLiteral("58 bit")));
    // With backup off, both the switch and the last-backup line show fixed words rather than the
    // facts' upload text.
    EXPECT_EQ(lines[10], Translate(Msg::InfoOnlineBackup, Translate(Msg::Off)));
    EXPECT_EQ(lines[11], Translate(Msg::InfoLastBackup, Translate(Msg::Never)));
    EXPECT_EQ(lines[13], QStringLiteral("[Action:05 ") + Translate(Msg::ReturnToRecords) + "]");
    for (const int empty : {3, 7, 9, 12})
        EXPECT_EQ(lines[empty], QString());

    f.backupEnabled = true;
    f.lastUpload = QStringLiteral("03/04/2026");
    // Without the chop the split has one more, empty item at the end, which leaves indexes 10 and
    // 11 as before.
    const QStringList again = FileInfoText(f).split(QStringLiteral("\r\n"));
    EXPECT_EQ(again[10], Translate(Msg::InfoOnlineBackup, Translate(Msg::On)));
    EXPECT_EQ(again[11], Translate(Msg::InfoLastBackup, f.lastUpload));
}

TEST(ContextMenuFor, CaptionsAndStatesPerSituation)
{
    mdlLocalize::LoadLanguage(0);
    using mdlLocalize::Translate;
    const QString copy = Translate(Msg::PopCopy);
    const QString search = Translate(Msg::PopSearch);

    // Nothing selected, no link, no record touched.
    ContextMenuInputs none;
    none.contextWord = QStringLiteral("word");
    PopEditMenu m = ContextMenuFor(none);
    // With nothing selected the copy entry stays visible, shows its shortcut and is disabled. With
    // only a context word, only the search-word entry and the separator are shown.
    EXPECT_EQ(m.mnuPopCopy, (PopEditEntry{copy + " (Ctrl+C)", true, false}));
    EXPECT_FALSE(m.mnuPopSearch.visible);
    EXPECT_FALSE(m.mnuPopCopyWord.visible);
    EXPECT_TRUE(m.mnuPopSearchWord.visible);
    EXPECT_EQ(m.mnuPopSearchWord.caption, search + " \"word\"");
    EXPECT_TRUE(m.mnuSep98768.visible);
    EXPECT_FALSE(m.mnuPopEditRec.enabled);
    EXPECT_FALSE(m.mnuPopDel.enabled);
    EXPECT_FALSE(m.mnuPopMoveTop.enabled);

    // A record touched, nothing selected: copy the record; delete or restore by its state.
    ContextMenuInputs rec;
    rec.selRecordCount = 1;
    rec.currentRecord = 2;
    rec.recordCount = 3;
    m = ContextMenuFor(rec);
    // Once a record is touched and nothing is selected, copy acts on the whole record and the
    // separator is hidden.
    EXPECT_EQ(m.mnuPopCopy, (PopEditEntry{Translate(Msg::PopCopyRecord) + " (Ctrl+C)", true, true}));
    EXPECT_FALSE(m.mnuSep98768.visible);
    EXPECT_TRUE(m.mnuPopEditRec.enabled);
    EXPECT_EQ(m.mnuPopDel, (PopEditEntry{Translate(Msg::DeleteRecord), true, true}));
    EXPECT_TRUE(m.mnuPopMoveTop.enabled);
    rec.currentDeleted = true;
    // The delete entry's caption follows the current record's deleted state and the number of
    // selected records, giving four captions. Editing is offered only for a single record.
    EXPECT_EQ(ContextMenuFor(rec).mnuPopDel.caption, Translate(Msg::RestoreRecord));
    rec.selRecordCount = 3;
    EXPECT_EQ(ContextMenuFor(rec).mnuPopDel.caption, Translate(Msg::RestoreRecords));
    EXPECT_FALSE(ContextMenuFor(rec).mnuPopEditRec.enabled);
    rec.currentDeleted = false;
    EXPECT_EQ(ContextMenuFor(rec).mnuPopDel.caption, Translate(Msg::DeleteRecords));
    rec.lockInfoShown = true;
    // While lock info is shown, moving the record to the top is disabled.
    EXPECT_FALSE(ContextMenuFor(rec).mnuPopMoveTop.enabled);

    // A long value under a link: quoted and shortened; the word differs from it.
    ContextMenuInputs link;
    link.selectedText = QStringLiteral("averyveryverylongpassword");
    link.contextLinkName = QStringLiteral("Password");
    link.contextWord = QStringLiteral("Password:");
    link.selRecordCount = 1;
    link.currentRecord = 1;
    link.recordCount = 1;
    m = ContextMenuFor(link);
    // The 25-character selection is quoted and cut to 16 characters plus "..." in both the copy
    // and the search caption. The context word is offered separately because it differs from the
    // selection.
    EXPECT_EQ(m.mnuPopCopy.caption, copy + " \"averyveryverylon...\" (Ctrl+C)");
    EXPECT_TRUE(m.mnuPopCopy.enabled);
    EXPECT_EQ(m.mnuPopCopyWord, (PopEditEntry{copy + " \"Password:\"", true, true}));
    EXPECT_EQ(m.mnuPopSearch, (PopEditEntry{search + " \"averyveryverylon...\"", true, true}));
    EXPECT_TRUE(m.mnuPopSearchWord.visible);
}

// Logs each copy-stack call as a line of text, so a test can compare the exact order of resets and
// additions. It counts as empty until the first call.
class RecordingStack : public CopyStackService {
public:
    bool isEmpty() const override { return calls.isEmpty(); }
    void AddCopyStackItem(int record, const QString &name, const QString &value) override
    {
        calls.append(QStringLiteral("add %1 %2=%3").arg(record).arg(name, value));
    }
    void ResetCopyStack() override { calls.append(QStringLiteral("reset")); }
    QStringList calls;
};

// Renders the record view into a real RichText, so link positions and caret placement behave as on
// screen.
class ClickHost : public TestSupport::InertRecordsViewHost {
public:
    RichText *recordsView() override { return &control; }
    QString FileInfoText() override { return mdlMain::FileInfoText(); }
    RichText control;
};

// Records what the click code does with the commands: the text put in the search box, how often a
// search runs and the last menu applied.
class ClickCommands : public CommandsView {
public:
    QString FocusedControl() const override { return {}; }
    RichText *editor() override { return nullptr; }
    QString showCopyStackIcon(int) override { return {}; }
    RichText *searchBox() override { return &search; }
    void runSearch() override { ++searches; }
    void applyPopEditMenu(const PopEditMenu &m) override { menu = m; }
    RichText search;
    int searches = 0;
    PopEditMenu menu;
};

using StatusView = TestSupport::NullMainView;

class ClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        // Each read of the clock moves time on by 2 from 1000, so successive actions never share a
        // timestamp.
        state.clock = [this] { return now += 2; };
        host.control.resize(400, 300);
        db.MasterPassword = QStringLiteral("secret");
        // The first record has three name-value lines before a blank line and a fourth after it.
        // The second holds the tags the tag test clicks.
        db.list.Records = {record("Site\r\nurl: www.example.com\r\nuser: bob\r\npassword: apple\r\n\r\nother: x"),
                           record("Third\r\nTags: alpha, beta")};
        view.ShowRecords(ViewList::search(QString()));
    }
    void TearDown() override
    {
        // Puts the copy-stack setting back to 2 after each test, because the value test changes it
        // per row.
        mdlINI::Settings().set(QStringLiteral("allowcopystack"), 2);
    }
    // Puts the caret inside the first link of a kind, as a click does.
    const Link &clickOn(LinkKind kind, const QString &target = QString())
    {
        for (const Link &link : view.model().links.links()) {
            if (link.kind == kind && (target.isEmpty() || link.target == target)) {
                // Two characters past the link's start puts the caret inside the link, not on its
                // edge.
                host.control.setSelStart(link.start + 2);
                return link;
            }
        }
        ADD_FAILURE() << "no link of kind " << static_cast<int>(kind);
        // When no link matches, the failure is recorded and a static default Link is returned, so
        // the caller's reference stays valid.
        static const Link none;
        return none;
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &state = ctx->main;
    double now = 1000;
    StatusView window;
    RecordsView &view = ctx->recordsView;
    ClickHost host;
    ClickCommands commands;
    RecordingStack stack;
    // Declared last because members are built in declaration order: the window, commands, stack
    // and host it points to must already exist.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(window), .commands = &commands, .stack = &stack, .records = &host}};
};

TEST_F(ClickTest, ValueClickCopiesAndFeedsTheCopyStackBySettingAndCtrl)
{
    using mdlLocalize::Translate;
    const QStringList pairs{QStringLiteral("reset"), QStringLiteral("add 0 url=www.example.com"),
                            QStringLiteral("add 0 user=bob"), QStringLiteral("add 0 password=apple")};
    struct Row {
        int allow;
        bool ctrl;
        QStringList calls;
        Msg message;
    };
    // With setting 0, nothing is stacked and the status reports copying off. Setting 1 stacks only
    // the clicked pair unless Ctrl is down, which resets the stack and adds all three pairs before
    // the blank line. Setting 2 swaps those two outcomes.
    const Row rows[] = {
        {0, false, {}, Msg::CopyValueOff},
        {0, true, {}, Msg::CopyValueOff},
        {1, false, {QStringLiteral("add 0 password=apple")}, Msg::CopyStackFilled},
        {1, true, pairs, Msg::CopyStackFilled},
        {2, false, pairs, Msg::CopyStackFilled},
        {2, true, {QStringLiteral("add 0 password=apple")}, Msg::CopyStackFilled},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "allow " << row.allow << " ctrl " << row.ctrl);
        mdlINI::Settings().set(QStringLiteral("allowcopystack"), row.allow);
        // Key 17 is held down only on rows whose ctrl is set.
        desktop.input->keysDown = row.ctrl ? QSet<int>{17} : QSet<int>{};
        stack.calls.clear();
        window.status.clear();
        db.list.RecOrder.clear();
        db.list.Modified = false;
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        clickOn(LinkKind::Value, QStringLiteral("apple"));
        // Called with 1, the link under the caret is acted on directly.
        ShowTextContextMenu(1);

        EXPECT_EQ(stack.calls, row.calls);
        // In every row the value itself reaches the clipboard, and record 0 is noted once in the
        // record order, which marks the list modified.
        EXPECT_EQ(ClipboardHelper().GetUniText(), QStringLiteral("apple"));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        ASSERT_FALSE(window.status.isEmpty());
        // The status line is compared in lower case, because the pair's name can appear there with
        // different capitals.
        EXPECT_EQ(window.status.last().toLower(), Translate(row.message, QStringLiteral("password")).toLower());
        ASSERT_EQ(db.list.RecOrder.count(), 1);
        EXPECT_EQ(db.list.RecOrder.at(0), RecordIndex(0));
        EXPECT_TRUE(db.list.Modified);
    }
}

TEST_F(ClickTest, AddressOpensTagSearchesActionListsAgain)
{
    clickOn(LinkKind::Address);
    ShowTextContextMenu(1);
    ASSERT_EQ(desktop.shell->opened.size(), 1);
    EXPECT_EQ(desktop.shell->opened.front(), QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(db.list.RecOrder.count(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    clickOn(LinkKind::Tag, QStringLiteral("beta"));
    ShowTextContextMenu(1);
    EXPECT_EQ(commands.search.text(), QStringLiteral("beta"));
    EXPECT_EQ(commands.searches, 1);
    // A tag click fills the search box with the tag and runs one search, and it leaves the
    // clipboard untouched.
    EXPECT_EQ(ClipboardHelper().GetUniText(), QStringLiteral("previous"));

    view.ShowRecords(ViewList::fileInfo());
    ASSERT_TRUE(view.model().FileInfoShown);
    clickOn(LinkKind::Action);
    ShowTextContextMenu(1);
    // The action link at the end of the file info text leaves that view and returns to the
    // records.
    EXPECT_FALSE(view.model().FileInfoShown);
}

TEST_F(ClickTest, RightClickWithNothingUnderTheCaretDisablesCopy)
{
    // Two characters past the end of the second record, the caret has neither a link nor a record
    // under it.
    host.control.setSelStart(view.model().RecEnd[1] + 2);
    db.CurrentRecord = 0;
    view.SelRecordCount = 0;
    // Called with 2, a menu is built and handed to applyPopEditMenu, where the test reads it.
    ShowTextContextMenu(2);
    EXPECT_FALSE(commands.menu.mnuPopCopy.enabled);
    EXPECT_FALSE(commands.menu.mnuPopSearch.visible);
}

} // namespace
