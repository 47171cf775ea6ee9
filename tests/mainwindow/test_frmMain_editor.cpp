/*
 * Drives frmMainEditor through key presses, toolbar actions and direct timer-handler calls. It
 * checks pick-list completion, autosave, undo, paste, the column calculator, templates, the
 * password generator, tags, the date dialog and pointer shapes. The fixture lays two RichText
 * controls, two labels and a seven-action toolbar on a bare QWidget and attaches them to the
 * editor. A StatusView inside a WindowSide passes the main view's editor calls on to that editor.
 * SetUp then writes a one-record database to a temporary folder and opens it, so the pick lists
 * have names and values to offer.
 */
#include "mainwindow/frmMain_editor.h"

#include "app/WindowSide.h"
#include "app/AppContext.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsMath.h"
#include "tools/frmDate.h"
#include "tools/frmDicList.h"

#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"
#include "common/OpenDatabaseFile.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QMenu>
#include <QToolBar>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Used both to write every test database and to open it; SetUp asserts that the open took it as
// the master password.
const QString Password = QStringLiteral("correct horse battery");

// The status line of the main window, with every toolbar button enabled, and its edit panel:
// the editor and its pick list.
class StatusView : public TestSupport::NullMainView {
public:
    // Not owned; set once the editor exists and cleared in TearDown before the editor goes. Each
    // override below falls back to null, false or nothing while it is unset.
    frmMainEditor *editor = nullptr;

    bool toolbarButtonEnabled(ToolbarButton) const override { return true; }
    EditorControl *RecordEditor() override { return editor ? editor->RecordEditor() : nullptr; }
    void SetAutoSaveTimer(bool enabled) override
    {
        if (editor)
            editor->SetAutoSaveTimer(enabled);
    }
    bool PickListVisible() const override { return editor && editor->PickListVisible(); }
    void ClosePickList() override
    {
        if (editor)
            editor->ClosePickList();
    }
    void ParamIco() override
    {
        if (editor)
            editor->ParamIco();
    }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(state);
        main.clock = [] { return 0.0; };
        mdlLocalize::LoadLanguage(0);
        mdlINI::SetOption(QStringLiteral("AutoSave"), 1);
        mdlINI::SetOption(QStringLiteral("emptyline"), 0);

        // The tag strip sits in the top 20 pixels with the editor below it; the date-dialog and
        // pointer tests map character positions in these controls to screen points.
        window.resize(400, 300);
        txtEdit = new RichText(&window);
        txtEdit->setObjectName(QStringLiteral("txtEdit"));
        txtEdit->setGeometry(0, 20, 400, 280);
        side.emplace(WindowSide{.views = MainWindowViews::of(view), .editor = txtEdit});
        txtTags = new RichText(&window);
        txtTags->setGeometry(0, 0, 400, 20);
        pctParamIco = new QLabel(&window);
        pctSave = new QLabel(&window);
        editor = std::make_unique<frmMainEditor>(*txtEdit, txtTags, &window);
        // Actions are numbered 1 to 7; tests reach the generate action at index 3 and the template
        // action at index 6, which TBE_ButtonClick takes as 7.
        TBE = new QToolBar(&window);
        for (int i = 1; i <= 7; ++i)
            TBE->addAction(QString::number(i));
        editor->Attach(pctSave, pctParamIco, TBE, {nullptr, nullptr}, {});
        editor->PickList().keepOpen = [] { return true; };
        view.editor = editor.get();
        window.show();
        window.activateWindow();

        state.ResetDatabaseState();
        // One record with two Login values, an Event line, then a tab and a date stamp, gives the
        // pick lists the names Event and Login and the Login values bob and jane.
        state.list.Records << QStringLiteral("Site\r\nLogin: bob\r\nLogin: jane\r\nEvent: x\t") + VbDate::DateToStamp(45000.0);
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password).path, path());
        main.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(state.MasterPassword, Password);
    }

    void TearDown() override
    {
        // The view forgets the editor first, then the window side goes, then the editor; the
        // QWidget, declared earlier, is destroyed after the editor and deletes the child controls
        // it used.
        view.editor = nullptr;
        side.reset();
        editor.reset();
    }

    QString path() const { return dir.filePath(QStringLiteral("notes.dat")); }

    // CurrentRecord 0 with empty text begins a new record, as the autosave test shows by the
    // record count rising from 1 to 2; focus goes to the editor so key clicks land there.
    void newRecord()
    {
        state.CurrentRecord = 0;
        mdlMain::BeginEdit(QString());
        ASSERT_EQ(main.Mode, WindowMode::Edit);
        txtEdit->setFocus();
    }

    QTemporaryDir dir;
    AppContextGuard ctx;
    DatabaseState &state = ctx->database;
    MainState &main = ctx->main;
    StatusView view;
    std::optional<WindowSideGuard> side;
    mdlTemplates::TemplatesState &templates = ctx->templates;
    SettingsStore &settings = ctx->settings;
    TestSupport::FakeDesktop desktop;
    QWidget window;
    RichText *txtEdit = nullptr;
    RichText *txtTags = nullptr;
    QLabel *pctParamIco = nullptr;
    QLabel *pctSave = nullptr;
    QToolBar *TBE = nullptr;
    std::unique_ptr<frmMainEditor> editor;
};

TEST_F(EditorTest, TypingAParameterNameCompletesFromThePickListWithoutLosingFocus)
{
    newRecord();
    // Typing Lo opens the list with the one matching name while focus stays in the editor; Down
    // moves into the list and Return inserts the name with its separator.
    QTest::keyClicks(txtEdit, QStringLiteral("Lo"));
    frmDicList &list = editor->PickList();
    ASSERT_TRUE(list.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(list.Rich->text(), QStringLiteral("Login"));
    EXPECT_TRUE(txtEdit->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), txtEdit);

    QTest::keyClick(txtEdit, Qt::Key_Down);
    QTest::keyClick(list.Rich, Qt::Key_Return);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("Login: "));
    EXPECT_TRUE(txtEdit->hasFocus());
    // The values of the completed name follow.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list.isVisible(); }, 2000));
    EXPECT_EQ(list.Rich->text(), QStringLiteral("bob\r\njane"));
    QTest::keyClick(txtEdit, Qt::Key_J);
    EXPECT_EQ(list.Rich->text(), QStringLiteral("jane"));
    QTest::keyClick(txtEdit, Qt::Key_Down);
    QTest::keyClick(list.Rich, Qt::Key_Return);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("Login: jane"));
    EXPECT_FALSE(list.isVisible());
}

// Punctuation typed into a value narrows the pick list as letters do instead of closing it; after
// a comma, which starts the next of several values, the list offers values anew.
TEST_F(EditorTest, PunctuationInAValueNarrowsThePickList)
{
    const QString other = dir.filePath(QStringLiteral("mail.dat"));
    state.ResetDatabaseState();
    state.list.Records << QStringLiteral("Mail: jane.doe\r\nMail: jane-roe\r\nMail: jane/x\r\nMail: jane,y\r\n"
                                         "Mail: janet\t") + VbDate::DateToStamp(45000.0);
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, other, Password).path, other);
    main.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(other, Password, false);
    ASSERT_EQ(state.MasterPassword, Password);
    newRecord();
    QTest::keyClicks(txtEdit, QStringLiteral("Mail: jane"));
    frmDicList &list = editor->PickList();
    ASSERT_TRUE(list.isVisible());
    const struct {
        Qt::Key key;
        QString value;
    } rows[] = {
        {Qt::Key_Period, QStringLiteral("jane.doe")},
        {Qt::Key_Minus, QStringLiteral("jane-roe")},
        {Qt::Key_Slash, QStringLiteral("jane/x")},
        {Qt::Key_Comma, QString()},
    };
    int reached = 0;
    // Each row types one key after jane, then removes it with Backspace, and the list must stay
    // open both times. For the period only jane.doe may remain; the comma row checks only that the
    // list is open.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        QTest::keyClick(txtEdit, row.key);
        EXPECT_TRUE(list.isVisible());
        if (!row.value.isEmpty()) {
            EXPECT_EQ(list.Rich->text(), row.value);
        }
        QTest::keyClick(txtEdit, Qt::Key_Backspace);
        ASSERT_TRUE(list.isVisible());
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

TEST_F(EditorTest, AutoSaveCommitsThreeSecondsAfterTheLastChange)
{
    newRecord();
    QTest::keyClicks(txtEdit, QStringLiteral("Login: jane"));
    EXPECT_TRUE(state.EditDirty);
    // The handler is called directly instead of waiting 3000 ms; after it, the new record is
    // stored while the editor stays in Edit mode.
    EXPECT_TRUE(editor->tmrAutoSave.isActive());
    EXPECT_EQ(editor->tmrAutoSave.interval(), 3000);
    EXPECT_EQ(state.list.Records.size(), 1);
    editor->tmrAutoSave_Timer();
    EXPECT_FALSE(state.EditDirty);
    EXPECT_EQ(main.Mode, WindowMode::Edit);
    ASSERT_EQ(state.list.Records.size(), 2);

    // The file holds the record: it opens with it.
    const ModelContextGuard own;
    DatabaseState &reread = own->database;
    reread.random = state.random;
    reread.sleep = state.sleep;
    reread.volumeRoots = state.volumeRoots;
    main.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_EQ(reread.list.Records.size(), 2);
    EXPECT_TRUE(reread.list.GetRecordText(RecordIndex(1)).startsWith(QStringLiteral("Login: jane")) ||
                reread.list.GetRecordText(RecordIndex(0)).startsWith(QStringLiteral("Login: jane")));
}

TEST_F(EditorTest, UndoAndRedoWalkTheEditorsStates)
{
    newRecord();
    QTest::keyClicks(txtEdit, QStringLiteral("one"));
    // Each direct call stores an undo state, so with the initial empty text there are three:
    // empty, one, one two.
    editor->tmrUndoRec_Timer();
    QTest::keyClicks(txtEdit, QStringLiteral(" two"));
    editor->tmrUndoRec_Timer();
    ASSERT_EQ(state.EditUndo.UndoCol().size(), 3);

    // Ctrl+Z goes back one state with the caret at the end of one and stops the pending
    // undo-record timer; Ctrl+Y twice then walks forward to the last state.
    QTest::keyClick(txtEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("one"));
    EXPECT_EQ(txtEdit->selStart(), 3);
    EXPECT_FALSE(editor->tmrUndoRec.isActive());
    QTest::keyClick(txtEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(txtEdit->text(), QString());
    QTest::keyClick(txtEdit, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(txtEdit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("one two"));
    // Ctrl+Shift+Z is no undo.
    QTest::keyClick(txtEdit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("one two"));
}

TEST_F(EditorTest, PasteInsertsPlainTextAndCountsAsAChange)
{
    newRecord();
    // The clipboard holds bold HTML and plain text; only the plain text is inserted, so the
    // character at position 2 is not bold.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("bold"));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(txtEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("bold"));
    QTextCursor at(txtEdit->document());
    at.setPosition(2);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(state.EditDirty);
    EXPECT_TRUE(editor->tmrAutoSave.isActive());
    // Ctrl+Shift+S is no save: the key goes on to the control.
    EXPECT_FALSE(editor->txtEdit_KeyDown(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
}

TEST_F(EditorTest, BackspaceAtStartLeavesOnlyAnUnchangedRecord)
{
    // With CurrentRecord 1 and no change, Backspace at offset 0 leaves Edit for Main; after typing
    // X at the end, the same Backspace keeps Edit mode.
    state.CurrentRecord = 1;
    mdlMain::BeginEdit(QString());
    ASSERT_EQ(main.Mode, WindowMode::Edit);
    txtEdit->setSelStart(0);
    QTest::keyClick(txtEdit, Qt::Key_Backspace);
    EXPECT_EQ(main.Mode, WindowMode::Main);

    mdlMain::BeginEdit(QString());
    QTest::keyClick(txtEdit, Qt::Key_End);
    QTest::keyClick(txtEdit, Qt::Key_X);
    txtEdit->setSelStart(0);
    QTest::keyClick(txtEdit, Qt::Key_Backspace);
    EXPECT_EQ(main.Mode, WindowMode::Edit);
}

TEST_F(EditorTest, ColumnCalculatorSumsIntoTheLineBelowTheMarker)
{
    newRecord();
    // Each typed \r becomes a line break, and the = line marks where the sum of the lines above
    // goes: 12 plus 30 gives 42, formatted by Calculator().Format with 2 and written on the next
    // line.
    QTest::keyClicks(txtEdit, QStringLiteral("12\r30\r="));
    const QString total = Calculator().Format(QStringLiteral("42"), 2);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("12\r\n30\r\n=\r\n") + total);
    // The caret stays after the marker: 12, a line break, 30, a line break and = make 9
    // characters.
    EXPECT_EQ(txtEdit->selStart(), 9);
    QTextCursor at(txtEdit->document());
    at.setPosition(1);
    EXPECT_TRUE(at.charFormat().fontUnderline());
    // Offset 11 is the first character of the total, after =, CR and LF; one position past it the
    // result is 15 points, while position 1, inside 12, is underlined.
    at.setPosition(txtEdit->positionFromOffset(11) + 1);
    EXPECT_EQ(at.charFormat().fontPointSize(), 15);

    // A second = on the marker line leaves the line below reading 42.
    QTest::keyClick(txtEdit, Qt::Key_Equal);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("12\r\n30\r\n==\r\n42"));
}

TEST_F(EditorTest, ColumnCalculatorKeepsTextBelowOtherLinesAndAfterTheResult)
{
    newRecord();
    // These lines starting with = are not taken as markers, so typing a period only appends it.
    const QString kept = QStringLiteral("Port 8080\r\n==== Notes ====\r\nkeep me\r\n=x\r\nand me");
    txtEdit->setText(kept);
    txtEdit->setSelStart(txtEdit->textLength());
    QTest::keyClick(txtEdit, Qt::Key_Period);
    EXPECT_EQ(txtEdit->text(), kept + u'.');

    // Changing 1 to 10 above a marker gives 12, which replaces the old line below the marker while
    // the notes line after it stays.
    txtEdit->setText(QStringLiteral("1\r\n2\r\n=\r\nold\r\nnotes"));
    txtEdit->setSelStart(1);
    QTest::keyClick(txtEdit, Qt::Key_0);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("10\r\n2\r\n=\r\n") + Calculator().Format(QStringLiteral("12"), 2) +
                                   QStringLiteral("\r\nnotes"));
}

TEST_F(EditorTest, EmptyLastLineIsAppendedWithoutMovingTheCaret)
{
    // With emptyline on, typing ab adds a trailing line break, but the caret stays at offset 2,
    // before it.
    mdlINI::SetOption(QStringLiteral("emptyline"), 1);
    newRecord();
    QTest::keyClicks(txtEdit, QStringLiteral("ab"));
    EXPECT_EQ(txtEdit->text(), QStringLiteral("ab\r\n"));
    EXPECT_EQ(txtEdit->selStart(), 2);
}

TEST_F(EditorTest, TemplateButtonInsertsItsBodyWithoutMarkingTheRecord)
{
    // The template is named Login with shortcut L; each body line gains a space after its colon,
    // and the last line break is dropped.
    templates.Templates = mdlTemplates::ParseTemplates(QStringLiteral("[Login|L]URL:\r\nLogin:\r\n"));
    newRecord();
    // Into the empty new record the button inserts without setting EditDirty or starting autosave.
    // Ctrl+L in text that has content adds the template after a blank line and marks the record
    // dirty.
    editor->TBE_ButtonClick(7);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("URL: \r\nLogin: "));
    EXPECT_FALSE(state.EditDirty);
    EXPECT_FALSE(editor->tmrAutoSave.isActive());

    txtEdit->setText(QStringLiteral("other"));
    txtEdit->setSelStart(5);
    QTest::keyClick(txtEdit, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(txtEdit->text(), QStringLiteral("other\r\n\r\nURL: \r\nLogin: "));
    EXPECT_TRUE(state.EditDirty);

    // The template button's menu lists the whole-text templates; an entry inserts its template.
    templates.Templates = mdlTemplates::ParseTemplates(
        QStringLiteral("[Note|N]Subject:\r\n[-][PIN||1]PIN*:\r\n[Login|L]URL:\r\nLogin:\r\n"));
    // The [-] entry becomes a separator, and the PIN template, whose third field is 1, is left
    // out; the third entry, Login, inserts its body into the cleared editor.
    QMenu *menu = TBE->actions().at(6)->menu();
    ASSERT_NE(menu, nullptr);
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, QStringList({QStringLiteral("Note (Ctrl+N)"), QStringLiteral("-"), QStringLiteral("Login (Ctrl+L)")}));
    txtEdit->setText(QString());
    menu->actions().at(2)->trigger();
    EXPECT_EQ(txtEdit->text(), QStringLiteral("URL: \r\nLogin: "));
}

// However many templates there are, the template button's menu is one column that fits on the
// screen: the entries that fit, then a row that tells how many more there are.
TEST_F(EditorTest, TheTemplateMenuShowsTheEntriesThatFitAndCountsTheRest)
{
    const struct {
        int templates;
        bool cut;
    } cases[] = {{3, false}, {100000, true}};
    QMenu *menu = TBE->actions().at(6)->menu();
    ASSERT_NE(menu, nullptr);
    const int room = menu->screen()->availableGeometry().height();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templates);
        templates.Templates.clear();
        for (int i = 1; i <= c.templates; ++i) {
            clsTemplate t;
            t.id = i;
            t.Name = QStringLiteral("Template %1").arg(i);
            t.Caption = t.Name;
            t.Body = QStringLiteral("Field: ");
            templates.Templates.append(t);
        }
        Q_EMIT menu->aboutToShow();
        const QList<QAction *> entries = menu->actions();
        EXPECT_LE(menu->sizeHint().height(), room);
        if (!c.cut) {
            EXPECT_EQ(entries.size(), c.templates);
            continue;
        }
        // When the menu is cut, the last entry is disabled and counts the templates left out, and
        // the entry before it is the last template shown. For example, if 40 fit, there are 41
        // entries, the last shown is Template 40 and the count is 99960.
        ASSERT_GT(entries.size(), 2);
        EXPECT_EQ(entries.at(entries.size() - 2)->text(), QStringLiteral("Template %1").arg(entries.size() - 1));
        EXPECT_FALSE(entries.constLast()->isEnabled());
        EXPECT_EQ(entries.constLast()->text(),
                  mdlLocalize::Translate(Msg::CopyStackMoreRows, QString::number(c.templates - (entries.size() - 1))));
    }
}

TEST_F(EditorTest, GenerateButtonGivesAPasswordWithItsStrength)
{
    newRecord();
    // Writes Password*: and a 14-character password, selects the password, and shows its strength
    // in bits and its length on the status line; mid(11) skips the 11-character prefix.
    TBE->actions().at(3)->trigger();
    const QString text = txtEdit->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Password*: "))) << text.toStdString();
    const QString password = text.mid(11);
    EXPECT_EQ(password.size(), 14);
    EXPECT_EQ(txtEdit->selText(), password);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Password Strength: ") + QString::number(Crypto::PasswordStrength(password)) +
                             QStringLiteral(" bits. Len: 14"));
    EXPECT_TRUE(state.EditDirty);
}

TEST_F(EditorTest, ParameterIconOnAnEmptyLineOpensTheNamesAndSaveButtonWithoutAutoSave)
{
    // Autosave is off both in the options and on the editor. After x and Enter the caret is on an
    // empty line, where the parameter icon and save label appear; Right then opens the names Event
    // and Login.
    mdlINI::SetOption(QStringLiteral("AutoSave"), 0);
    editor->AutoSaveOn = false;
    newRecord();
    QTest::keyClicks(txtEdit, QStringLiteral("x\r"));
    EXPECT_TRUE(pctParamIco->isVisible());
    EXPECT_TRUE(pctSave->isVisible());
    EXPECT_FALSE(editor->tmrAutoSave.isActive());
    QTest::keyClick(txtEdit, Qt::Key_Right);
    frmDicList &list = editor->PickList();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.Rich->text(), QStringLiteral("Event\r\nLogin"));
    QTest::keyClick(list.Rich, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    QTest::mouseClick(pctSave, Qt::LeftButton);
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(state.list.Records.size(), 2);
}

TEST_F(EditorTest, TagInsertionThroughTheTagStrip)
{
    RichText &tags = *txtTags;
    frmMainEditor &withTags = *editor;
    newRecord();
    // The strip holds work at offsets 6 to 10 and C# at 12 to 14. A click inside C#, already in
    // the Tags line, changes nothing; a click inside work appends it after a comma.
    tags.setText(QStringLiteral("Tags: work  C#"));
    state.TagPositions = {{6, 10, QStringLiteral("work")}, {12, 14, QStringLiteral("C#")}};
    txtEdit->setText(QStringLiteral("Note\r\nTags: C#"));
    tags.setSelStart(13);
    withTags.txtTags_Click();
    EXPECT_EQ(txtEdit->text(), QStringLiteral("Note\r\nTags: C#"));
    tags.setSelStart(7);
    withTags.txtTags_Click();
    EXPECT_EQ(txtEdit->text(), QStringLiteral("Note\r\nTags: C#, work"));
}

// The date dialog opens with its corner 3 pixels above the top of the caret's line, at the
// caret's left, wherever the caret is.
TEST_F(EditorTest, TheDateDialogSitsJustAboveTheCaretLine)
{
    newRecord();
    txtEdit->setText(QStringLiteral("Note\r\nEvent: "));
    int reached = 0;
    // Offset 0 is the start of the text and 13 its end, after Event and its space; for each, the
    // dialog's corner should be 3 pixels above the caret line's screen position.
    for (int caret : {0, 13}) {
        SCOPED_TRACE(caret);
        txtEdit->setSelection(caret, 0);
        editor->ShowDatePicker();
        const QPoint top = txtEdit->viewport()->mapToGlobal(txtEdit->charPos(caret));
        EXPECT_EQ(editor->DateDialog().pos(), top - QPoint(0, 3));
        editor->DateDialog().HideMe();
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// Over a tag the pointer shows the cursor of the records view's links, between the tags and past
// them the text cursor; what the records view shows leaves the tag box alone.
TEST_F(EditorTest, ATagUnderThePointerShowsTheLinkCursor)
{
    RichText &tags = *txtTags;
    newRecord();
    tags.setText(QStringLiteral("Tags: work  C#"));
    state.TagPositions = {{6, 10, QStringLiteral("work")}, {12, 14, QStringLiteral("C#")}};
    // The link cursor is the first of the startup cursors. Offsets 7 and 13 lie inside the tags,
    // offset 2 inside the word Tags, and 7 again shows the shape switching back.
    const Qt::CursorShape link = mdlMain::Startup().cursors[0].shape();
    const struct {
        int offset;
        Qt::CursorShape shape;
    } rows[] = {{7, link}, {13, link}, {2, Qt::IBeamCursor}, {7, link}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.offset);
        // A point 2 pixels right and 4 down from the character's corner falls in its cell, which
        // the assert checks before the move is sent to the viewport.
        const QPoint point = tags.charPos(row.offset) + QPoint(2, 4);
        ASSERT_EQ(tags.charAt(point), row.offset);
        QMouseEvent move(QEvent::MouseMove, QPointF(point), tags.viewport()->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tags.viewport(), &move);
        EXPECT_EQ(tags.viewport()->cursor().shape(), row.shape);
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

} // namespace
