/*
 * Runs mdlMain's record editing procedures against a view whose record editor and tag strip are
 * real rich-text controls. It checks that texts and caret offsets keep CR LF as two characters
 * through begin, save and undo of an edit, and when a new record opens at a caret.
 */
#include "mainwindow/RichTextEditorControl.h"

#include "app/WindowSide.h"
#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "common/NullMainView.h"
#include "database/DatabaseState.h"

#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdlMain;

namespace {

// The editing procedures on the real rich-text control: texts and offsets keep CR LF.
class RichEditorView : public TestSupport::NullMainView {
public:
    // The widgets are declared before the controls that wrap them: members are built in
    // declaration order, so each control is handed a widget that already exists.
    RichText editorWidget;
    RichText tagWidget;
    RichTextEditorControl editor{editorWidget};
    RichTextEditorControl tags{tagWidget};

    EditorControl *RecordEditor() override { return &editor; }
    EditorControl *TagStrip() override { return &tags; }
};

class RichTextEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fixed random source and a fixed clock keep each run the same.
        state.random = [] { return 0.5; };
        state.DatabasePath = dir.filePath(QStringLiteral("notes.dat"));
        state.MasterPassword = QStringLiteral("pass phrase");
        // The one record: its text with a CR LF inside, a tab, then a date stamp; the editor is
        // expected to show only the part before the tab.
        state.list.Records << QStringLiteral("Bank\r\nPIN: 1234\t") + VbDate::DateToStamp(45000.0);
        main.clock = [] { return 0.0; };
        main.Mode = WindowMode::Main;
        mdlLocalize::LoadLanguage(0);
    }

    QTemporaryDir dir;
    AppContextGuard ctx;
    DatabaseState &state = ctx->database;
    MainState &main = ctx->main;
    RichEditorView shell;
    // Declared after the shell, so it is destroyed first and the window side never points at a
    // destroyed view.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(shell)}};
    SettingsStore &settings = ctx->settings;
};

TEST_F(RichTextEditorTest, EditAndCommitKeepLineBreaksAndOffsets)
{
    state.CurrentRecord = 1;
    BeginEdit(QString());
    EXPECT_EQ(shell.editorWidget.text(), QStringLiteral("Bank\r\nPIN: 1234"));
    // The last tag's start and end index into the tag strip's text: the slice between them is that
    // tag's entry.
    EXPECT_EQ(shell.tagWidget.text().left(state.TagPositions.last().end).mid(state.TagPositions.last().start),
              state.TagPositions.last().entry);

    // A tab and three line breaks after the PIN: the saved text has a space for the tab and one
    // empty line where there were two, and as the only record it is read back at index 0.
    shell.editorWidget.setText(QStringLiteral("Bank\r\nPIN:\t1234\r\n\r\n\r\nNote"));
    SaveEditedRecord(false);
    EXPECT_EQ(state.list.GetRecordText(RecordIndex(0)), QStringLiteral("Bank\r\nPIN: 1234\r\n\r\nNote"));

    // An editor state: the text and a caret counted with CR LF as two.
    state.EditUndo.AddUndo(QStringLiteral("Edit"), QStringLiteral("ab\r\ncd\t5"));
    // Each undo state is the text, a tab, then the caret offset; Back() restores the first state.
    state.EditUndo.AddUndo(QStringLiteral("Edit"), QStringLiteral("x\t1"));
    state.EditUndo.Back();
    EXPECT_EQ(shell.editorWidget.text(), QStringLiteral("ab\r\ncd"));
    // Offset 5 counts a, b, CR, LF, c, so the caret sits between c and d; counting the line break
    // as one character it would stand after d.
    EXPECT_EQ(shell.editorWidget.selStart(), 5);
}

TEST_F(RichTextEditorTest, NewRecordCaretCountsLineBreaksAsTwo)
{
    // The caret is handed over with the text and must arrive unchanged: 5 again lies between c and
    // d.
    EditAtPosition(QStringLiteral("ab\r\ncd"), 5);
    EXPECT_EQ(main.Mode, WindowMode::Edit);
    EXPECT_EQ(shell.editorWidget.selStart(), 5);
    EXPECT_EQ(shell.editorWidget.text(), QStringLiteral("ab\r\ncd"));
}

} // namespace
