/*
 * Exercises the export, copy and paste commands of the main module against an application context
 * with a recording desktop and a TestCommands view installed as the window side. The ExportTest
 * fixture sets a master password, a clock that moves two seconds per read, and a clipboard holding
 * "previous". Most tests check that this clipboard text is kept or put back. Export to an editor
 * runs through FakeExportDesktop, whose simulated clock decides when the editor's window appears
 * and when the editor reads the clipboard, so the waits take no real time. CopySelectionTest adds
 * three records shown in the records view and a helper that sets the view's selection.
 */
#include "app/AppContext.h"
#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_export.h"
#include "common/FakeDesktop.h"
#include "common/TestSupport.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/clsClipBoard.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QClipboard>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace mdlMain;

// Builds a stored record line from a body, a tab and a fixed date stamp. A deleted record starts
// with a NUL character, which BuildExportText is expected to skip.
QString record(const QString &body, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(45000.5);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Lets a test pick the focused control by name and holds its own search box and editor.
// showCopyStackIcon keeps the last index it was asked for, so ToggleCopyStack's choice can be
// checked.
class TestCommands : public CommandsView {
public:
    QString FocusedControl() const override { return focused; }
    RichText *searchBox() override { return &search; }
    RichText *editor() override { return &edit; }
    QString showCopyStackIcon(int index) override
    {
        shownIcon = index;
        return QStringLiteral("tip %1").arg(index);
    }
    void runSearch() override {}
    void applyPopEditMenu(const PopEditMenu &) override {}
    QString focused;
    RichText search;
    RichText edit;
    int shownIcon = -1;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        // Each call adds two seconds to now and returns it, so clock reads made one after another
        // always differ.
        state.clock = [this] { return now += 2; };
        db.MasterPassword = QStringLiteral("secret");
        // Seeds the clipboard so a test can tell whether a command wrote to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    }

    // Members are built in declaration order: the desktop and context first, then references into
    // the context, and the window side last, since it takes the address of commands.
    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &state = ctx->main;
    double now = 1000;
    RecordsView &view = ctx->recordsView;
    TestCommands commands;
    // Only the commands view is set; every other window-side member keeps the struct's default.
    const WindowSide parts{.commands = &commands};
    const WindowSideGuard side{parts};
};

TEST_F(ExportTest, BuildExportTextTakesLiveBodiesHighestFirst)
{
    EXPECT_EQ(BuildExportText(), QString());
    // Records that are deleted or empty give an empty export, the same as having no records at
    // all.
    db.list.Records = {record("gone", true), QString(), record("also gone", true)};
    EXPECT_EQ(BuildExportText(), QString());
    // Live records are taken from the highest index down and joined by a blank line, twenty dashes
    // and a blank line. Record 3 comes first and record 0 last; the deleted record 1 and the empty
    // record 2 are left out.
    db.list.Records = {record("first"), record("deleted", true), QString(), record("last\r\nline")};
    EXPECT_EQ(BuildExportText(), QStringLiteral("last\r\nline\r\n\r\n--------------------\r\n\r\nfirst"));
}

// The editor's window shows up after editorAt seconds unless it never does.
class FakeExportDesktop : public ExportDesktop {
public:
    // Window ids the fake treats as the program's own. Until the editor appears, 11 is reported in
    // front; 12 stands for a dialog of the program.
    static constexpr quint64 Ours = 11;
    static constexpr quint64 OurDialog = 12;
    bool starts = true;
    double editorAt = 1.0;
    quint64 editorWindow = 42;
    double elapsed = 0;
    // Counts the calls of startEditor, so a test can check that each export starts the editor
    // exactly once.
    int starts_ = 0;
    // Seconds after the keys that the editor asks for the clipboard; never when negative.
    double readsAfter = 0;
    QStringList pasted;
    QList<quint64> pastedInto;
    QList<bool> secretAtPaste;
    // Simulated time of the last paste that has not yet been read. It is empty before any paste
    // and again once the paste has been read.
    std::optional<double> pastedAt;

    // Returns an empty string on success, or the translated EditorFailed message when starts is
    // false.
    QString startEditor() override
    {
        ++starts_;
        return starts ? QString() : mdlLocalize::Translate(Msg::EditorFailed);
    }
    // Until editorAt simulated seconds have passed, the program's window is reported in front;
    // from then on, editorWindow is.
    quint64 activeWindow() const override { return elapsed >= editorAt ? editorWindow : Ours; }
    bool isOwnWindow(quint64 window) const override { return window == Ours || window == OurDialog; }
    // Records which window was in front when the paste keys were sent and the time they were sent.
    // It then lets an editor whose readsAfter is zero read at once.
    void sendPaste() override
    {
        pastedInto.append(activeWindow());
        pastedAt = elapsed;
        readWhenDue();
    }
    // Waiting only advances the simulated clock, then lets a read that has come due happen.
    void wait(double seconds) override
    {
        elapsed += seconds;
        readWhenDue();
    }

private:
    // Once elapsed reaches the paste time plus readsAfter, takes the clipboard text and whether
    // the clipboard carries an x-kde-passwordManagerHint entry equal to "secret". Clearing
    // pastedAt means each paste is read only once. For example, a paste at 1.0 with readsAfter 3.0
    // is read by the first wait that brings elapsed to 4.0 or past it.
    void readWhenDue()
    {
        if (!pastedAt || readsAfter < 0 || elapsed < *pastedAt + readsAfter)
            return;
        pastedAt.reset();
        pasted.append(clipboardText());
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        secretAtPaste.append(data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret");
    }
};

TEST_F(ExportTest, ExportPastesOnlyIntoANewForeignWindowAndAlwaysRestoresTheClipboard)
{
    struct Row {
        const char *name;
        bool starts;
        double editorAt;
        quint64 editorWindow;
        QString text;
        double readsAfter;
        bool pastes;
        bool reports;
    };
    // A time the simulated clock never reaches, so the program's window stays in front for the
    // whole export.
    const double never = 1e9;
    // In the "late" row the clipboard must still hold the export three seconds after the paste. A
    // readsAfter of -1 means the editor never reads the clipboard. In the OurDialog row, the new
    // window in front belongs to the program, so nothing is pasted and an error is shown.
    const Row rows[] = {
        {"editor comes up", true, 1.0, 42, QStringLiteral("a\r\nb"), 0, true, false},
        {"editor is slow but in time", true, EditorWaitSeconds - 0.5, 42, QStringLiteral("x"), 0, true, false},
        {"busy editor reads the clipboard late", true, 1.0, 42, QStringLiteral("late"), 3.0, true, false},
        {"editor never reads the clipboard", true, 1.0, 42, QStringLiteral("x"), -1, false, false},
        {"editor does not start", false, 1.0, 42, QStringLiteral("x"), 0, false, true},
        {"our window stays in front", true, never, 42, QStringLiteral("x"), 0, false, true},
        {"our own dialog comes up", true, 1.0, FakeExportDesktop::OurDialog, QStringLiteral("x"), 0, false, true},
        {"empty export opens the editor only", true, 1.0, 42, QString(), 0, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the same clipboard text and an empty list of shown boxes, since
        // the checks below compare against both.
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        desktop.boxes->shown.clear();
        FakeExportDesktop fake;
        fake.starts = row.starts;
        fake.editorAt = row.editorAt;
        fake.editorWindow = row.editorWindow;
        fake.readsAfter = row.readsAfter;
        {
            // The fake desktop is added to a copy of the fixture's window side and installed by a
            // guard scoped to this block.
            WindowSide withDesktop = parts;
            withDesktop.exportDesktop = &fake;
            const WindowSideGuard installed(withDesktop);
            ExportToNotepad(row.text);
        }

        // Even when the editor fails to start or the text is empty, the editor is started exactly
        // once.
        EXPECT_EQ(fake.starts_, 1);
        EXPECT_EQ(clipboardText(), QStringLiteral("previous"));
        if (row.pastes) {
            ASSERT_EQ(fake.pasted.size(), 1);
            // The pasted text must equal the export in clsClipBoard::toClipboardText form. It must
            // have been pasted into window 42 and carried the secret hint when it was read.
            EXPECT_EQ(fake.pasted.front(), clsClipBoard::toClipboardText(row.text));
            EXPECT_EQ(fake.pastedInto.front(), 42u);
            EXPECT_TRUE(fake.secretAtPaste.front());
        } else {
            EXPECT_TRUE(fake.pasted.isEmpty());
        }
        // An editor that never asks keeps the export from the clipboard only for a while.
        EXPECT_LT(fake.elapsed, EditorWaitSeconds + 10.0);
        // Only rows marked reports show a box, and that box must contain the EditorFailed text.
        ASSERT_EQ(desktop.boxes->shown.size(), row.reports ? 1 : 0);
        if (row.reports) {
            EXPECT_TRUE(desktop.boxes->shown.front().text.contains(mdlLocalize::Translate(Msg::EditorFailed)));
        }
    }
}

// With no editor to be found, the box names the editors looked for and the variable that names
// one, at once.
TEST_F(ExportTest, WithoutAnEditorTheBoxNamesTheEditorsTriedAndTheVariable)
{
    // Making an empty directory the whole PATH makes every editor lookup fail.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    // Without the variable, the box lists the four default editors. With it, the box names the
    // variable's value as given, arguments included.
    const struct {
        QByteArray variable;
        QStringList named;
    } rows[] = {
        {QByteArray(), {QStringLiteral("mousepad"), QStringLiteral("gedit"), QStringLiteral("kate"),
                        QStringLiteral("featherpad")}},
        {"no-such-editor-here --wait", {QStringLiteral("no-such-editor-here --wait")}},
    };
    // Confirms after the loop that both rows ran to the end.
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.variable.toStdString());
        if (row.variable.isEmpty())
            qunsetenv("KORVANLET_TEXT_EDITOR");
        else
            qputenv("KORVANLET_TEXT_EDITOR", row.variable);
        desktop.boxes->shown.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        ExportToNotepad(QStringLiteral("x"));
        ASSERT_EQ(desktop.boxes->shown.size(), 1);
        const QString text = desktop.boxes->shown.front().text;
        for (const QString &name : row.named)
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("KORVANLET_TEXT_EDITOR"))) << text.toStdString();
        EXPECT_EQ(clipboardText(), QStringLiteral("previous"));
        ++reached;
    }
    // Puts the PATH back so that later tests find programs again.
    qputenv("PATH", path);
    qunsetenv("KORVANLET_TEXT_EDITOR");
    EXPECT_EQ(reached, 2);
}

// The variable names a program by path or by name, or a program name followed by arguments.
TEST_F(ExportTest, EditorProgramFollowsTheEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file name containing a blank checks that a path is taken whole rather than split at the
    // blank.
    const QString blanks = dir.filePath(QStringLiteral("my editor"));
    ASSERT_TRUE(TestSupport::writeAll(blanks, "#!/bin/sh\n"));
    // Owner read and execute rights make the file count as an executable program.
    ASSERT_TRUE(QFile::setPermissions(blanks, QFile::ReadOwner | QFile::ExeOwner));
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(sh.isEmpty());
    // A bare name is resolved to its full path, and blanks around the value are dropped. A name
    // that is not found gives an empty list, with or without arguments. A double-quoted argument
    // stays a single item.
    const struct {
        QByteArray value;
        QStringList command;
    } rows[] = {
        {"sh", {sh}},
        {"  sh  ", {sh}},
        {"no-such-editor-here", {}},
        {"sh --wait -c \"exit 0\"", {sh, QStringLiteral("--wait"), QStringLiteral("-c"), QStringLiteral("exit 0")}},
        {"no-such-editor-here --wait", {}},
        {blanks.toLocal8Bit(), {blanks}},
    };
    for (const auto &row : rows) {
        qputenv("KORVANLET_TEXT_EDITOR", row.value);
        EXPECT_EQ(SystemExportDesktop::EditorCommand(), row.command) << row.value.toStdString();
    }
    qunsetenv("KORVANLET_TEXT_EDITOR");
}

// Three records shown as the view lays them out; a long address is shortened in the view.
class CopySelectionTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The view shortens the second record's long address with "...", so that record's display
        // text is shorter than its stored text.
        db.list.Records = {record("Alpha one\r\n"), record("Beta see www.example.com/a/very/long/path/to/somewhere/else/index.html ok"),
                           record("  Gamma  ")};
        // Shows every record, using an empty search.
        view.ShowRecords(ViewList::search(QString()));
        commands.focused = QStringLiteral("text");
    }
    // Sets the view's selected records, their count and the selection's offset and length, which
    // CopySelection reads.
    void select(const QList<int> &records, int offset = 0, int length = 0)
    {
        view.SelRecords = records;
        view.SelRecordCount = static_cast<int>(records.size());
        view.SelRecordOffset = offset;
        view.SelRecordLength = length;
    }
};

TEST_F(CopySelectionTest, CopiesByFocusedControlAndTouchedRecords)
{
    // The view keeps a selection's offsets in the record's stored text.
    const ViewModel &m = view.model();
    // Confirms the view really shortened the address, so the rows below test offsets into the
    // stored text, not the view text.
    ASSERT_TRUE(m.ViewText.contains(QStringLiteral("...")));
    const QString stored = db.list.GetRecordText(RecordIndex(1));
    // Positions of the address and of " ok" in record 1's stored text, used to build selections
    // around the address.
    const int address = static_cast<int>(stored.indexOf(QStringLiteral("www.")));
    const int tail = static_cast<int>(stored.indexOf(QStringLiteral(" ok")));

    struct Row {
        const char *name;
        QString focused;
        QList<int> records;
        int offset;
        int length;
        QString expected; // empty: the clipboard keeps "previous"
    };
    // Offset 1 with length 7 in "Alpha one" gives "lpha on". Starting at address-4 takes in "see
    // ", and a length of tail-address+4 stops just before " ok"; tail+1 skips the blank to reach
    // "ok". Records are joined by "~~~~~" in the order selected. "  Gamma  " loses its leading
    // blanks but keeps its trailing ones.
    const Row rows[] = {
        {"exact selection in one record", QStringLiteral("text"), {0}, 1, 7, QStringLiteral("lpha on")},
        {"whole body without a selection, trimmed", QStringLiteral("text"), {0}, 0, 0, QStringLiteral("Alpha one")},
        {"shortened address copied in full", QStringLiteral("text"), {1}, address - 4, tail - address + 4,
         QStringLiteral("see www.example.com/a/very/long/path/to/somewhere/else/index.html")},
        {"after a shortened address", QStringLiteral("text"), {1}, tail + 1, 2, QStringLiteral("ok")},
        {"three records joined", QStringLiteral("text"), {2, 1, 0}, 0, 0,
         QStringLiteral("Gamma  ~~~~~Beta see www.example.com/a/very/long/path/to/somewhere/else/index.html ok~~~~~Alpha one")},
        {"nothing touched", QStringLiteral("text"), {}, 0, 0, QString()},
        {"blanks only", QStringLiteral("text"), {2}, 0, 2, QString()},
        {"unknown control", QStringLiteral("lstSearch"), {0}, 0, 0, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
        commands.focused = row.focused;
        select(row.records, row.offset, row.length);
        CopySelection();
        EXPECT_EQ(ClipboardHelper().GetUniText(), row.expected.isEmpty() ? QStringLiteral("previous") : row.expected);
    }
}

TEST_F(CopySelectionTest, TextControlsGiveTheirSelectionOrWholeText)
{
    commands.edit.setText(QStringLiteral("editor text"));
    commands.search.setText(QStringLiteral("search words"));
    commands.focused = QStringLiteral("txtEdit");
    // With no selection in the editor, its whole text is copied.
    CopySelection();
    EXPECT_EQ(ClipboardHelper().GetUniText(), QStringLiteral("editor text"));
    // Start 7 and length 5 in "search words" select "words".
    commands.search.setSelection(7, 5);
    commands.focused = QStringLiteral("txtSearch");
    CopySelection();
    EXPECT_EQ(ClipboardHelper().GetUniText(), QStringLiteral("words"));

    // With the master password cleared, CopySelection leaves the clipboard alone, even though the
    // search box still has a selection.
    db.MasterPassword.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    CopySelection();
    EXPECT_EQ(clipboardText(), QStringLiteral("previous"));
}

TEST_F(ExportTest, PasteGoesWhereModeAndFocusSay)
{
    // The line break is a lone LF; the expected results show it turned into CRLF.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nline"));
    state.Mode = WindowMode::Edit;
    commands.edit.setText(QStringLiteral("abc"));
    // The one-character selection at 1, the "b" of "abc", is replaced by the pasted text.
    commands.edit.setSelection(1, 1);
    PasteClipboard();
    EXPECT_EQ(commands.edit.text(), QStringLiteral("apasted\r\nlinec"));

    state.Mode = WindowMode::Main;
    commands.focused = QStringLiteral("txtSearch");
    commands.search.setText(QStringLiteral("old"));
    PasteClipboard();
    // In Main mode with the search box focused, "old" is replaced and the mode does not change.
    EXPECT_EQ(commands.search.text(), QStringLiteral("pasted\r\nline"));
    EXPECT_EQ(state.Mode, WindowMode::Main);

    // In the records view: a new record; only a text with something in it counts as a change.
    commands.focused = QStringLiteral("text");
    // With the records view focused, the paste goes into a new record and switches to Edit mode.
    PasteClipboard();
    EXPECT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_TRUE(db.EditDirty);

    state.Mode = WindowMode::Main;
    db.EditDirty = false;
    // Text of blanks and line breaks only still switches to Edit mode, but EditDirty stays false.
    QGuiApplication::clipboard()->setText(QStringLiteral("  \n \n"));
    PasteClipboard();
    EXPECT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_FALSE(db.EditDirty);

    state.Mode = WindowMode::Lock;
    // In Lock mode the paste does nothing and the mode is kept.
    PasteClipboard();
    EXPECT_EQ(state.Mode, WindowMode::Lock);
}

// Always reports a non-empty stack and ignores additions and resets.
class OneItemStack : public CopyStackService {
public:
    bool isEmpty() const override { return false; }
    void AddCopyStackItem(int, const QString &, const QString &) override {}
    void ResetCopyStack() override {}
};

TEST_F(ExportTest, CopyStackIconFollowsSettingAndStack)
{
    // The rows show that settings above 2 give icon 2 and settings below 0 give icon 0.
    for (const auto &[setting, icon] : {std::pair{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-3, 0}}) {
        mdlINI::Settings().set(QStringLiteral("allowcopystack"), setting);
        ToggleCopyStack();
        EXPECT_EQ(commands.shownIcon, icon) << setting;
    }
    OneItemStack stack;
    {
        WindowSide withStack = parts;
        withStack.stack = &stack;
        const WindowSideGuard installed(withStack);
        // A stack with items shows icon 3, even though the setting left by the last row is -3.
        ToggleCopyStack();
    }
    EXPECT_EQ(commands.shownIcon, 3);
    // Leaves the shared setting at 2 for the tests that follow.
    mdlINI::Settings().set(QStringLiteral("allowcopystack"), 2);
}

} // namespace
