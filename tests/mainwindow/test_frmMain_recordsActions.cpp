#include "app/AppContext.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain_database.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_timers.h"
#include "app/mdlTemplates.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Database_edit.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/api_richtext.h"
#include "foundation/clsClipBoard.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/MainForms.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_lifecycle.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_icons.h"
#include "mainwindow/frmMain_search.h"
#include "mainwindow/frmMain_records.h"

#include "common/FakeDesktop.h"
#include "common/OpenDatabaseFile.h"
#include "common/LoadedWindow.h"
#include "common/TestSupport.h"
#include "tools/frmDicList.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QScreen>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

const QString Password = QStringLiteral("correct horse battery");

// The real window with its own records-view actions over an unlocked database of two records.
class WindowActions : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(db);
        state.clock = [] { return 0.0; };
        mdlMain::Lifecycle() = {};
        mdlMain::Lifecycle().pause = [](int) {};
        loadWindow({.size = QSize(400, 560), .panels = true, .formUnload = true});

        const QString stamp = u'\t' + VbDate::DateToStamp(45000.5);
        db.ResetDatabaseState();
        db.list.Records = {QStringLiteral("First record") + stamp, QStringLiteral("Second record") + stamp};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password).path, path());
        state.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(db.MasterPassword, Password);
        QApplication::processEvents();
    }

    QString path() const { return dir.filePath(QStringLiteral("notes.dat")); }

    // Ctrl+` starts a new record in the editor, and Ctrl+V pastes LINE into it.
    void pasteIntoNewRecord(const QString &line)
    {
        window->text->setFocus();
        QTest::keyClick(window->text, Qt::Key_QuoteLeft, Qt::ControlModifier);
        ASSERT_EQ(state.Mode, WindowMode::Edit);
        window->txtEdit->setFocus();
        QApplication::clipboard()->setText(line);
        QTest::keyClick(window->txtEdit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(window->txtEdit->text().startsWith(line));
    }

    // Puts the caret into the shown record with that body.
    void caretInto(const QString &body)
    {
        const int at = window->text->text().indexOf(body);
        ASSERT_GE(at, 0);
        window->text->setFocus();
        window->text->setSelStart(at + 1);
        QApplication::processEvents();
    }

    [[nodiscard]] bool live(const QString &body) const
    {
        for (qsizetype i = 0; i < db.list.Records.size(); ++i)
            if (db.list.Records.at(i).startsWith(body))
                return true;
        return false;
    }

    QTemporaryDir dir;
    mdlTemplates::TemplatesState &templates = ctx->templates;
    TestSupport::FakeDesktop desktop;
};

TEST_F(WindowActions, DoubleClickOrEnterOpensTheRecordInTheEditor)
{
    caretInto(QStringLiteral("Second record"));
    const QPoint at = window->text->cursorRect().center();
    QTest::mouseDClick(window->text->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_TRUE(window->txtEdit->text().startsWith(QStringLiteral("Second record")));

    // Opening again ends the edit, unchanged; Enter then opens the record at the caret.
    mdlMain::BeginEdit(QString());
    ASSERT_EQ(state.Mode, WindowMode::Main);
    caretInto(QStringLiteral("First record"));
    QTest::keyClick(window->text, Qt::Key_Return);
    EXPECT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_TRUE(window->txtEdit->text().startsWith(QStringLiteral("First record")));
}

// A record of one huge line is shown cut into paragraphs; Ctrl+C on the whole of it copies it as
// stored, and the editor opens it as stored, cut into paragraphs laid out while the window
// answers, and, left unchanged, keeps it so; edited, it saves exactly what was typed.
TEST_F(WindowActions, AHugeOneLineRecordCopiesAndEditsAsStored)
{
    QString line = QStringLiteral("Pasted log");
    while (line.size() < 200000)
        line += QStringLiteral(" entry%1").arg(line.size() % 977);
    const QString stored = line + u'\t' + VbDate::DateToStamp(45000.5);
    db.list.Records = {stored};
    mdlMain::RecordsViewState().ShowRecords(mdlMain::ViewList::search(QString()));
    window->text->completeTo();
    ASSERT_GT(window->text->document()->blockCount(), 10);

    window->text->setFocus();
    window->text->setSelection(0, int(line.size()));
    QApplication::processEvents();
    QApplication::clipboard()->clear();
    QTest::keyClick(window->text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), line);
    QApplication::clipboard()->clear();
    window->text->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line);

    window->text->setSelStart(5);
    QApplication::processEvents();
    QTest::keyClick(window->text, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    // With the empty line the editor adds after every record for typing on.
    QString expected = line + QStringLiteral("\r\n");
    EXPECT_EQ(window->txtEdit->text(), expected);
    RichText &editor = *window->txtEdit;
    QTextDocument &doc = *editor.document();
    // The line is cut into bounded paragraphs, which are laid out a few at a time while the
    // window answers: the last one is not laid out yet when the editor shows.
    ASSERT_GT(doc.blockCount(), 10);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, RichTextDocument::LongestParagraph) << block.blockNumber();
    const auto laidOut = [&doc] { return doc.lastBlock().layout()->lineCount() > 0; };
    EXPECT_FALSE(laidOut());
    int turns = 0;
    while (!laidOut() && turns < 2000) {
        QTest::qWait(5);
        ++turns;
    }
    EXPECT_TRUE(laidOut());
    EXPECT_GT(turns, 1);
    // Left unchanged, the record stays as stored.
    mdlMain::BeginEdit(QString());
    EXPECT_EQ(state.Mode, WindowMode::Main);
    EXPECT_EQ(db.list.Records, QStringList{stored});

    mdlMain::RecordsViewState().ShowRecords(mdlMain::ViewList::search(QString()));
    window->text->setFocus();
    window->text->setSelStart(5);
    QApplication::processEvents();
    QTest::keyClick(window->text, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    ASSERT_EQ(editor.text(), expected);

    // Edits at soft breaks, in the order of the text, each at the cut it names (offsets of the
    // stored line), to both sides of it, across it, and the text read back after each.
    const QList<int> cuts = RichTextDocument::softBreaksIn(line);
    ASSERT_GT(cuts.size(), 20);
    int shift = 0;
    const auto caretAt = [&](int cut, bool beforeIt) {
        const int position = editor.positionFromOffset(cuts[cut] + shift);
        EXPECT_TRUE(RichTextDocument::isSoftBreak(doc, position - 1)) << "cut " << cut;
        QTextCursor cursor(&doc);
        cursor.setPosition(beforeIt ? position - 1 : position);
        editor.setTextCursor(cursor);
    };
    const auto typed = [&](const QString &keys, int offset) {
        QTest::keyClicks(&editor, keys);
        expected.insert(offset, keys);
        shift += int(keys.size());
    };
    const auto clip = QStringLiteral("one\r\ntwo\nthree");
    const QString wide(3 * RichTextDocument::LongestParagraph, u'w');
    struct Step {
        const char *name;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"typed in a paragraph",
         [&] {
             editor.setSelStart(cuts[0] / 2);
             typed(QStringLiteral("mid"), cuts[0] / 2);
         }},
        {"typed after a soft break",
         [&] {
             caretAt(2, false);
             typed(QStringLiteral("A"), cuts[2] + shift);
         }},
        {"typed before a soft break",
         [&] {
             caretAt(4, true);
             typed(QStringLiteral("B"), cuts[4] + shift);
         }},
        {"Backspace at a paragraph's start",
         [&] {
             caretAt(6, false);
             QTest::keyClick(&editor, Qt::Key_Backspace);
             expected.remove(cuts[6] + shift - 1, 1);
             --shift;
         }},
        {"Delete at a paragraph's end",
         [&] {
             caretAt(8, true);
             QTest::keyClick(&editor, Qt::Key_Delete);
             expected.remove(cuts[8] + shift, 1);
             --shift;
         }},
        {"Enter at a soft break",
         [&] {
             caretAt(10, false);
             QTest::keyClick(&editor, Qt::Key_Return);
             expected.insert(cuts[10] + shift, QStringLiteral("\r\n"));
             shift += 2;
         }},
        {"a selection over that break and the next soft break replaced",
         [&] {
             const int from = cuts[10] + shift - 3;
             const int to = cuts[12] + shift + 3;
             editor.setSelection(from, to - from);
             QTest::keyClick(&editor, Qt::Key_Y);
             expected.replace(from, to - from, QStringLiteral("y"));
             shift -= to - from - 1;
         }},
        {"lines pasted at a soft break",
         [&] {
             caretAt(14, false);
             QApplication::clipboard()->setText(clip);
             QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
             const QString pasted = clsClipBoard::fromClipboardText(clip);
             expected.insert(cuts[14] + shift, pasted);
             shift += int(pasted.size());
         }},
        {"a long line pasted before a soft break",
         [&] {
             caretAt(16, true);
             QApplication::clipboard()->setText(wide);
             QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
             expected.insert(cuts[16] + shift, wide);
             shift += int(wide.size());
         }},
    };
    for (const Step &step : steps) {
        step.edit();
        ASSERT_EQ(editor.text(), expected) << step.name;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            ASSERT_LE(block.length() - 1, 2 * RichTextDocument::LongestParagraph) << step.name;
    }
    EXPECT_EQ(editor.text().count(QStringLiteral("\r\n")), 3);

    // Saved, the record holds exactly what was typed.
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(db.list.Records.size(), 1);
    EXPECT_EQ(db.list.Records[0].section(u'\t', 0, 0), Database::NormalizeRecordBody(expected));
    EXPECT_TRUE(db.list.Records[0].startsWith(line.left(cuts[0] / 2) + QStringLiteral("mid")));
}

// A new record of one 9,008-letter line (cut by soft breaks at 4,000 and 8,000): Return over a
// selection across the first soft break leaves a line break, and the auto-save writes it.
TEST_F(WindowActions, EnterOverASelectionAcrossASoftBreakSavesTheLineBreak)
{
    mdlINI::SetOption(QStringLiteral("AutoSave"), 1);
    QString line(9008, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        line[i] = QChar(char16_t(u'a' + i % 26));
    ASSERT_NO_FATAL_FAILURE(pasteIntoNewRecord(line));
    RichText &editor = *window->txtEdit;
    ASSERT_TRUE(RichTextDocument::isSoftBreak(*editor.document(), 4000));

    QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3990; ++i)
        QTest::keyClick(&editor, Qt::Key_Right);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    const int from = editor.selStart();
    const int to = from + editor.selLength();
    ASSERT_EQ(from, 3990);
    // Twenty presses select twenty characters: the soft break counts for none.
    ASSERT_EQ(to, 4010);
    QTest::keyClick(&editor, Qt::Key_Return);
    const QString expected = line.left(from) + QStringLiteral("\r\n") + line.mid(to);
    ASSERT_TRUE(editor.text().startsWith(expected));
    ASSERT_TRUE(window->Editor->tmrAutoSave.isActive());
    window->Editor->tmrAutoSave_Timer();
    ASSERT_TRUE(db.list.Records.last().startsWith(expected + u'\t') || db.list.Records.last().startsWith(expected + QStringLiteral("\r\n\t")));

    // The file holds the line break: it opens with it.
    const ModelContextGuard own;
    DatabaseState &reread = own->database;
    reread.random = db.random;
    reread.sleep = db.sleep;
    reread.volumeRoots = db.volumeRoots;
    state.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_EQ(reread.list.Records.size(), 3);
    bool found = false;
    for (qsizetype i = 0; i < reread.list.Records.size(); ++i)
        found = found || reread.list.GetRecordText(RecordIndex(int(i))).startsWith(expected);
    EXPECT_TRUE(found);
}

// Ctrl+Right and Ctrl+Shift+Left in the editor move by words across a soft break as on the whole
// line: a run of separators and blanks cut at 4,000 is passed in one press, selected in one, and
// a letter typed over it takes its place in the saved record.
TEST_F(WindowActions, WordKeysCrossASoftBreakAsOnTheWholeLine)
{
    const QString head(3995, u'a');
    const QString tail(5000, u'b');
    const QString line = head + QString(10, u'!') + QStringLiteral("   ") + tail;
    ASSERT_NO_FATAL_FAILURE(pasteIntoNewRecord(line));
    RichText &editor = *window->txtEdit;
    ASSERT_TRUE(RichTextDocument::isSoftBreak(*editor.document(), 4000));

    QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor.selStart(), 3995);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor.selStart(), 4008);
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.selStart(), 3995);
    EXPECT_EQ(editor.selLength(), 13);
    QTest::keyClicks(&editor, QStringLiteral("X"));
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(db.list.Records.isEmpty());
    EXPECT_TRUE(db.list.Records.last().startsWith(head + u'X' + tail));
}

// A ZWJ sequence where a line of 3,998 letters reaches the longest paragraph: Delete before it
// removes all of it, as on the whole line, and the saved record keeps no stray half.
TEST_F(WindowActions, DeleteBeforeAClusterAtASoftBreakSavesItWhollyGone)
{
    const QString worker = QString::fromUtf8("\xF0\x9F\xA7\x91\xE2\x80\x8D\xF0\x9F\x92\xBB");
    const QString head(3998, u'a');
    const QString tail(5000, u'b');
    ASSERT_NO_FATAL_FAILURE(pasteIntoNewRecord(head + worker + tail));
    RichText &editor = *window->txtEdit;
    editor.setSelStart(int(head.size()));
    QTest::keyClick(&editor, Qt::Key_Delete);
    ASSERT_TRUE(editor.text().startsWith(head + tail));
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(db.list.Records.last().startsWith(head + tail));
}

TEST_F(WindowActions, DeleteAsksAndCtrlZBringsTheRecordBack)
{
    // A "No" keeps the record.
    desktop.boxes->answers = {MessageBoxAnswer::No};
    caretInto(QStringLiteral("First record"));
    QTest::keyClick(window->text, Qt::Key_Delete);
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_TRUE(live(QStringLiteral("First record")));

    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    caretInto(QStringLiteral("First record"));
    QTest::keyClick(window->text, Qt::Key_Delete);
    EXPECT_FALSE(live(QStringLiteral("First record")));
    EXPECT_EQ(window->text->text().indexOf(QStringLiteral("First record")), -1);

    // A second deletion, then two undos: the newest comes back first, then the one before.
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    caretInto(QStringLiteral("Second record"));
    QTest::keyClick(window->text, Qt::Key_Delete);
    EXPECT_FALSE(live(QStringLiteral("Second record")));

    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(live(QStringLiteral("Second record")));
    EXPECT_FALSE(live(QStringLiteral("First record")));
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(live(QStringLiteral("First record")));
    EXPECT_GE(window->text->text().indexOf(QStringLiteral("First record")), 0);

    // Nothing is left to undo.
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(live(QStringLiteral("First record")));
    EXPECT_TRUE(live(QStringLiteral("Second record")));
}

TEST_F(WindowActions, CtrlAndATemplatesHotKeyStartsARecordWithIt)
{
    templates.Templates = mdlTemplates::ParseTemplates(QStringLiteral("[Bank|B|]Bank: \r\nPIN: "));
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_TRUE(window->txtEdit->text().startsWith(QStringLiteral("Bank:")));
}

TEST_F(WindowActions, DroppedFileOpensLockedOnlyWhenItExists)
{
    RecordsViewActions &actions = window->Menus->recordsActions();
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.dat")))});
    actions.OpenDroppedFile(missing);
    EXPECT_EQ(db.DatabasePath, path());
    EXPECT_EQ(state.Mode, WindowMode::Main);

    const QString other = dir.filePath(QStringLiteral("other.dat"));
    ASSERT_TRUE(QFile::copy(path(), other));
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(other), QUrl::fromLocalFile(path())});
    actions.OpenDroppedFile(two);
    EXPECT_EQ(db.DatabasePath, other);
    EXPECT_EQ(state.Mode, WindowMode::Lock);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
}

// Drags and drops a list of files on a control the way the desktop delivers them.
void dropOn(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << target->objectName().toStdString();
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(WindowActions, EveryDropTargetOpensTheFirstDroppedFile)
{
    const QString other = dir.filePath(QStringLiteral("other.dat"));
    ASSERT_TRUE(QFile::copy(path(), other));
    const QString missing = dir.filePath(QStringLiteral("none.dat"));
    mdlMain::OpenDatabase(path(), QString(), false);
    ASSERT_EQ(state.Mode, WindowMode::Lock);
    for (QWidget *target : {static_cast<QWidget *>(window->pctLock), window->pctEnter, window->pctStart,
                            static_cast<QWidget *>(window.get()), window->text->viewport()}) {
        mdlMain::OpenDatabase(path(), QString(), false);
        dropOn(target, {QUrl::fromLocalFile(missing), QUrl::fromLocalFile(other)});
        EXPECT_EQ(db.DatabasePath, path()) << "the first file is missing: " << target->objectName().toStdString();
        dropOn(target, {QUrl::fromLocalFile(other), QUrl::fromLocalFile(missing), QUrl::fromLocalFile(path())});
        EXPECT_EQ(db.DatabasePath, other) << target->objectName().toStdString();
        EXPECT_EQ(state.Mode, WindowMode::Lock);
    }
}

TEST_F(WindowActions, F1OpensTheHelpPageOfTheLanguage)
{
    TestSupport::FakeDesktop desktop;
    window->activateWindow();
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_F1);
    ASSERT_EQ(desktop.shell->opened.size(), 1);
    const QUrl opened = desktop.shell->opened.first();
    EXPECT_TRUE(opened.isLocalFile());
    EXPECT_EQ(QFileInfo(opened.toLocalFile()).fileName(), QStringLiteral("help1.html"));
    EXPECT_TRUE(QFileInfo::exists(opened.toLocalFile()));

    // The settings dialog's help button asks the program's forms for its own topic.
    MainForms forms;
    forms.showHelp(QStringLiteral("Settings"));
    ASSERT_EQ(desktop.shell->opened.size(), 2);
    EXPECT_EQ(desktop.shell->opened.last().fragment(), QStringLiteral("Settings"));
    EXPECT_EQ(QFileInfo(desktop.shell->opened.last().toLocalFile()).fileName(), QStringLiteral("help1.html"));
}

// Each sort tab shows the picture of its own list, is marked while its list is shown, and a
// click on it lists every record again.
TEST_F(WindowActions, SortTabsShowTheirListMarkTheirTabAndClearTheSearch)
{
    const Glyph glyphs[] = {Glyph::Number, Glyph::Clock, Glyph::Bell, Glyph::Pencil,
                            Glyph::NumberAscending, Glyph::Trash, Glyph::Calc};
    const QColor marked(255, 255, 255);
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        QLabel *tab = window->pctSort.at(static_cast<std::size_t>(mode));
        EXPECT_EQ(tab->pixmap().toImage(), GlyphPixmap(glyphs[mode], QSize(14, 14)).toImage());
        EXPECT_EQ(tab->toolTip(), mdlLocalize::Translate(Msg(static_cast<int>(Msg::SortTabNewestFirst) + mode)));
    }
    for (const int mode : {0, 3, 4, 5, 1}) {
        SCOPED_TRACE(mode);
        window->txtSearch->setText(QStringLiteral("Second"));
        QTest::mouseClick(window->pctSort.at(static_cast<std::size_t>(mode)), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(RecordsView::instance().sort.SortMode, mode);
        EXPECT_TRUE(window->txtSearch->text().isEmpty());
        EXPECT_EQ(window->text->text().contains(QStringLiteral("First record")), mode != 5);
        for (int other = 0; other < 7; ++other) {
            QLabel *tab = window->pctSort.at(static_cast<std::size_t>(other));
            const QColor background = tab->grab().toImage().pixelColor(0, 2);
            EXPECT_EQ(background == marked, other == mode) << other;
        }
    }
}

// The reminders tab lists the records with reminders, whether due or not, and nothing else.
TEST_F(WindowActions, RemindersTabListsTheRecordsWithReminders)
{
    db.list.Records.append(QStringLiteral("Dentist\r\nEvent: 2099-01-02 10:00") + u'\t' + VbDate::DateToStamp(45000.5));
    db.indexes.IndexRecordEvent(db.list, RecordIndex(2));
    QTest::mouseClick(window->pctSort.at(static_cast<std::size_t>(mdlMain::ListMode::Reminders)), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view.sort.SortMode, mdlMain::ListMode::Reminders);
    EXPECT_EQ(view.model().ShownRecordNumbers, QList<int>{2});
    EXPECT_TRUE(window->text->text().contains(QStringLiteral("Dentist")));
    EXPECT_FALSE(window->text->text().contains(QStringLiteral("First record")));
    EXPECT_EQ(state.Mode, WindowMode::Main);
}

// The toolbar's Copy and Ctrl+C give the same text for a selection after a shortened address
// and an action marker.
TEST_F(WindowActions, ToolbarCopyAndCtrlCAgreeAfterAShortenedAddress)
{
    const QString address = QStringLiteral("www.example.com/") + QString(54, u'a');
    db.list.Records.append(QStringLiteral("[Action:01 go] ") + address + QStringLiteral(" tail words")
                           + u'\t' + VbDate::DateToStamp(45000.5));
    mdlMain::RecordsViewState().ShowSortedList(0, false, true, true);
    const QString shown = window->text->text();
    ASSERT_TRUE(shown.contains(QStringLiteral("...")));
    const int tail = static_cast<int>(shown.indexOf(QStringLiteral("tail words")));
    ASSERT_GE(tail, 0);
    QAction *copy = window->toolbarAction(ToolbarButton::Copy);
    ASSERT_NE(copy, nullptr);
    struct Row {
        int from;
        int length;
        QString expected;
    };
    const Row rows[] = {{tail, 4, QStringLiteral("tail")}, {tail + 5, 5, QStringLiteral("words")}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        window->text->setFocus();
        window->text->setSelection(row.from, row.length);
        QApplication::processEvents();
        QApplication::clipboard()->clear();
        copy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), row.expected);
        QApplication::clipboard()->clear();
        QTest::keyClick(window->text, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), row.expected);
    }
}

// Esc or the caption's close box while the pick list is open closes only the list: the edit
// and its half-typed text stay.
TEST_F(WindowActions, EscWithThePickListOpenClosesOnlyTheList)
{
    // The lists the open builds take their place first, so that the name added here stays.
    static_cast<void>(Database::IndexLists());
    db.indexes.ParamNames.add(QStringLiteral("kLogin"), QStringLiteral("Login"));
    frmDicList &list = window->Editor->PickList();
    list.keepOpen = [] { return true; };
    for (QWidget *closer : {static_cast<QWidget *>(nullptr), static_cast<QWidget *>(window->pctCaptionClose)}) {
        SCOPED_TRACE(closer != nullptr ? "close box" : "Esc");
        caretInto(QStringLiteral("First record"));
        QTest::keyClick(window->text, Qt::Key_Return);
        ASSERT_EQ(state.Mode, WindowMode::Edit);
        window->txtEdit->setFocus();
        QTest::keyClick(window->txtEdit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window->txtEdit, Qt::Key_Return);
        QTest::keyClicks(window->txtEdit, QStringLiteral("Lo"));
        ASSERT_TRUE(list.isVisible());
        const QStringList stored = db.list.Records;
        if (closer != nullptr)
            QTest::mouseClick(closer, Qt::LeftButton);
        else
            QTest::keyClick(window->txtEdit, Qt::Key_Escape);
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(state.Mode, WindowMode::Edit);
        EXPECT_TRUE(window->txtEdit->text().contains(QStringLiteral("\r\nLo")));
        EXPECT_EQ(db.list.Records, stored);
        // With the list closed, Esc ends the edit.
        QTest::keyClick(window->txtEdit, Qt::Key_Escape);
        EXPECT_EQ(state.Mode, WindowMode::Main);
    }
}

// The pick list under "URL: " shows one line per value, as wide as the longest, and ends below
// a whole line; a value wider than the screen is shortened with "…" in the list and goes into the
// record whole.
TEST_F(WindowActions, PickListShowsOneWholeLinePerValue)
{
    const QString longValue = QStringLiteral("https://very.long.example.com/") + QString(400, u'x');
    const QString stamp = u'\t' + VbDate::DateToStamp(45000.5);
    db.ResetDatabaseState();
    db.list.Records = {QStringLiteral("Cloud\r\nURL: https://cloud.example.com") + stamp,
                       QStringLiteral("Mail\r\nURL: https://mail.example.com/login") + stamp,
                       QStringLiteral("Far\r\nURL: ") + longValue + stamp};
    for (int i = 0; i < 12; ++i)
        db.list.Records.append(QStringLiteral("Site %1\r\nURL: https://site%1.example.org").arg(i) + stamp);
    const QString file = dir.filePath(QStringLiteral("urls.dat"));
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, file, Password).path, file);
    state.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(file, Password, false);
    ASSERT_EQ(db.DatabasePath, file);
    static_cast<void>(Database::IndexLists());
    frmDicList &list = window->Editor->PickList();
    list.keepOpen = [] { return true; };

    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    QTest::keyClicks(window->txtEdit, QStringLiteral("URL: "));
    ASSERT_TRUE(list.isVisible());
    RichText &rich = *list.Rich;
    const QStringList lines = rich.text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 15);
    const QTextDocument *document = rich.document();
    ASSERT_EQ(document->blockCount(), 15);
    int widest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
        widest = std::max(widest, rich.fontMetrics().horizontalAdvance(block.text()));
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("https://mail.example.com/login")));
    // The long value is shortened to the screen, and every line shows whole across the list.
    const QString shortened = lines.filter(QStringLiteral("very.long")).value(0);
    EXPECT_TRUE(shortened.endsWith(QChar(0x2026))) << shortened.toStdString();
    const QRect screen = list.screen()->availableGeometry();
    EXPECT_LE(list.frameGeometry().right(), screen.right());
    EXPECT_GE(rich.viewport()->width(), widest);
    // The list ends below a whole line: the first line that does not fit lies wholly below it.
    int wholeRows = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int offset = rich.offsetFromPosition(block.position());
        const bool topInside = rich.charPos(offset).y() < rich.viewport()->height();
        if (topInside) {
            EXPECT_LE(rich.charBottom(offset), rich.viewport()->height()) << "line " << wholeRows;
            ++wholeRows;
        }
    }
    EXPECT_GE(wholeRows, 3);

    // The shortened line inserts the whole value.
    const int line = int(lines.indexOf(shortened));
    list.TakeFocus();
    rich.setSelStart(rich.offsetFromPosition(document->findBlockByNumber(line).position()));
    QTest::keyClick(&rich, Qt::Key_Return);
    // (The editor keeps an empty last line.)
    EXPECT_EQ(window->txtEdit->text().trimmed().toStdString(), (QStringLiteral("URL: ") + longValue).toStdString());
}

// A tag the auto-save commits half typed ("Ba" of "Banking") is offered nowhere once the record
// holds the whole word: not in the tag strip of the next edit, not in the search drop-down, not
// in the pick list of the tags line.
TEST_F(WindowActions, AHalfTypedTagTheAutoSaveCaughtIsNotOfferedLater)
{
    mdlINI::SetOption(QStringLiteral("AutoSave"), 1);
    frmDicList &list = window->Editor->PickList();
    list.keepOpen = [] { return true; };
    const auto tagsLine = [&] {
        QTest::keyClicks(window->txtEdit, QStringLiteral("Bank"));
        QTest::keyClick(window->txtEdit, Qt::Key_Return);
        QTest::keyClicks(window->txtEdit, QStringLiteral("Tags: "));
        list.CloseMe();
    };
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    tagsLine();
    QTest::keyClicks(window->txtEdit, QStringLiteral("Ba"));
    list.CloseMe();
    ASSERT_TRUE(window->Editor->tmrAutoSave.isActive());
    window->Editor->tmrAutoSave_Timer();
    ASSERT_TRUE(db.list.Records.last().startsWith(QStringLiteral("Bank\r\nTags: Ba\t")));
    QTest::keyClicks(window->txtEdit, QStringLiteral("nking"));
    list.CloseMe();
    QTest::keyClick(window->txtEdit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(db.list.Records.last().startsWith(QStringLiteral("Bank\r\nTags: Banking\t")));
    QTest::keyClick(window->txtEdit, Qt::Key_Escape);
    ASSERT_EQ(state.Mode, WindowMode::Main);

    const auto words = [](const QString &text) {
        QStringList found;
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("[\\s|:]+")), Qt::SkipEmptyParts))
            found << word;
        return found;
    };
    QString cells;
    const QAbstractItemModel *model = window->lstSearch->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            cells += model->index(r, c).data().toString() + u'|';
    EXPECT_TRUE(words(cells).contains(QStringLiteral("Banking"))) << cells.toStdString();
    EXPECT_FALSE(words(cells).contains(QStringLiteral("Ba"))) << cells.toStdString();

    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    const QString strip = window->Editor->TagStrip()->text();
    EXPECT_TRUE(words(strip).contains(QStringLiteral("Banking"))) << strip.toStdString();
    EXPECT_FALSE(words(strip).contains(QStringLiteral("Ba"))) << strip.toStdString();

    window->txtEdit->setFocus();
    tagsLine();
    QTest::keyClicks(window->txtEdit, QStringLiteral("B"));
    ASSERT_TRUE(list.isVisible());
    const QString offered = list.Rich->text();
    EXPECT_TRUE(words(offered).contains(QStringLiteral("Banking"))) << offered.toStdString();
    EXPECT_FALSE(words(offered).contains(QStringLiteral("Ba"))) << offered.toStdString();
    list.CloseMe();
}

// The database's drive vanishes after an edit, finished or still open: the watchdog commits what
// was typed, keeps what cannot be written in a recovery file without asking anybody, and hands
// over to the starter. Emptying the editor as it closes is no typing that would hold it back.
TEST_F(WindowActions, WatchdogAfterAnEditKeepsTheChangesAndHandsOver)
{
    const TestSupport::ScopedEnvironment dataHome{"XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data")))};
    const QString recoveryFolder = dir.filePath(QStringLiteral("data/Korvanlet/recovery"));
    QStringList log;
    ctx->startup.sendCommand = [&](const QString &command, const QString &program) {
        log << command + QStringLiteral(" to ") + program;
    };
    ctx->startup.terminate = [&](int code) { log << QStringLiteral("terminate %1").arg(code); };
    const struct {
        const char *name;
        bool finishEdit;
        int recoveryFiles;
    } roads[] = {{"edit finished and saved", true, 0}, {"edit still open", false, 1}};
    int handedOver = 0;
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const QString drive = dir.filePath(QString::fromLatin1(road.name).replace(u' ', u'-'));
        const QString file = drive + QStringLiteral("/notes.dat");
        ASSERT_TRUE(QDir().mkpath(drive));
        ASSERT_TRUE(QFile::copy(path(), file));
        mdlMain::OpenDatabase(file, Password, false);
        ASSERT_EQ(db.DatabasePath, file);
        ASSERT_EQ(state.Mode, WindowMode::Main);
        log.clear();
        ctx->startup.exiting = false;
        mdlMain::Timers().watchdog = {};
        caretInto(QStringLiteral("First record"));
        QTest::keyClick(window->text, Qt::Key_Return);
        ASSERT_EQ(state.Mode, WindowMode::Edit);
        window->txtEdit->setFocus();
        QTest::keyClick(window->txtEdit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window->txtEdit, QStringLiteral("typed"));
        if (road.finishEdit) {
            QTest::keyClick(window->txtEdit, Qt::Key_Escape);
            ASSERT_EQ(state.Mode, WindowMode::Main);
            ASSERT_FALSE(db.list.Modified);
        }
        ASSERT_TRUE(QDir(drive).removeRecursively());
        for (int tick = 0; tick < mdlMain::WatchdogMisses; ++tick)
            mdlMain::tmrCheckApp_Timer();
        ASSERT_EQ(log.size(), 2) << log.join(u'|').toStdString();
        EXPECT_TRUE(log[0].endsWith(u'|' + file + QStringLiteral(" to KorvanletStarter"))) << log[0].toStdString();
        EXPECT_EQ(log[1], QStringLiteral("terminate 0"));
        EXPECT_TRUE(desktop.boxes->shown.isEmpty()) << "nobody is there to answer";
        const QStringList recovered = QDir(recoveryFolder).entryList(QDir::Files);
        ASSERT_EQ(recovered.size(), road.recoveryFiles);
        if (road.recoveryFiles > 0) {
            ASSERT_EQ(TestSupport::OpenDatabaseFile(recoveryFolder + u'/' + recovered.first(), Password).result,
                      Database::OpenResult::Opened);
            EXPECT_TRUE(db.list.Records.join(u'|').contains(QStringLiteral("typed")));
        }
        ++handedOver;
    }
    EXPECT_EQ(handedOver, 2);
}

// Right after an unlock, while the tag, parameter and site lists are still being built, the
// search drop-down, the tag strip and the editor's pick list get them complete.
TEST_F(WindowActions, ListsAskedForRightAfterAnUnlockAreComplete)
{
    constexpr int Count = 40;
    const QString stamp = u'\t' + VbDate::DateToStamp(45000.5);
    db.ResetDatabaseState();
    for (int i = 0; i < Count; ++i)
        db.list.Records << QStringLiteral("site%1.example\r\nName%1: value\r\nTags: tag%1").arg(i) + stamp;
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password).path, path());
    frmDicList &pickList = window->Editor->PickList();
    pickList.keepOpen = [] { return true; };

    enum class Reader { DropDown, TagStrip, PickList };
    int reached = 0;
    for (const Reader reader : {Reader::DropDown, Reader::TagStrip, Reader::PickList}) {
        SCOPED_TRACE(int(reader));
        state.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(db.MasterPassword, Password);
        ASSERT_TRUE(db.indexes.ListsPending());
        if (reader == Reader::DropDown) {
            window->searchBox()->ToggleSearchDropDown();
            ASSERT_TRUE(window->lstSearch->isVisible());
            const QAbstractItemModel *model = window->lstSearch->model();
            ASSERT_EQ(model->rowCount(), Count);
            QStringList tags;
            QStringList sites;
            for (int row = 0; row < Count; ++row) {
                tags << model->index(row, 1).data().toString();
                sites << model->index(row, 2).data().toString();
            }
            EXPECT_TRUE(tags.contains(QStringLiteral("tag%1").arg(Count - 1)));
            EXPECT_TRUE(sites.contains(QStringLiteral("site%1.example").arg(Count - 1)));
            window->searchBox()->ToggleSearchDropDown();
        } else {
            db.CurrentRecord = 0;
            mdlMain::BeginEdit(QString());
            ASSERT_EQ(state.Mode, WindowMode::Edit);
            if (reader == Reader::TagStrip) {
                EXPECT_EQ(db.TagPositions.size(), Count + 1);
                EXPECT_TRUE(window->txtTags->text().contains(QStringLiteral("tag%1").arg(Count - 1)));
            } else {
                window->txtEdit->setFocus();
                QTest::keyClicks(window->txtEdit, QStringLiteral("Name%1").arg(Count - 1));
                ASSERT_TRUE(pickList.isVisible());
                EXPECT_EQ(pickList.Rich->text(), QStringLiteral("Name%1").arg(Count - 1));
                QTest::keyClick(window->txtEdit, Qt::Key_Escape);
            }
            QTest::keyClick(window->txtEdit, Qt::Key_Escape);
            ASSERT_EQ(state.Mode, WindowMode::Main);
        }
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// The editor's pop-up menu offers Cut and Copy with a selection, Paste with text on the
// clipboard, Undo and Redo when there is a state to go to.
TEST_F(WindowActions, EditorMenuEnablesWhatCanAct)
{
    frmMainMenus &menus = *window->Menus;
    const auto popUp = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->txtEdit->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window->txtEdit->viewport(), &event);
        EXPECT_TRUE(menus.mnuPopTxtEdit->isVisible());
        menus.mnuPopTxtEdit->hide();
    };
    const auto enabled = [&] {
        return QList<bool>{menus.mnuEditCut->isEnabled(), menus.mnuEditCopy->isEnabled(),
                           menus.mnuEditPaste->isEnabled(), menus.mnuEditUndo->isEnabled(),
                           menus.mnuEditRedo->isEnabled()};
    };
    caretInto(QStringLiteral("First record"));
    QTest::keyClick(window->text, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    QApplication::clipboard()->clear();
    window->txtEdit->setFocus();
    window->txtEdit->setSelection(0, 0);
    window->Editor->tmrUndoRec_Timer();
    popUp();
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, false}));

    QTest::keyClicks(window->txtEdit, QStringLiteral("new "));
    window->Editor->tmrUndoRec_Timer();
    window->txtEdit->setSelection(0, 3);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    popUp();
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true, false}));

    menus.mnuEditUndo->trigger();
    popUp();
    EXPECT_TRUE(menus.mnuEditRedo->isEnabled());
}

// The editor menu's Undo and Redo entries follow the editor's undo stack as it changes, not only
// when the menu pops up.
TEST_F(WindowActions, EditorUndoAndRedoEntriesFollowTheUndoStack)
{
    frmMainMenus &menus = *window->Menus;
    caretInto(QStringLiteral("First record"));
    QTest::keyClick(window->text, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    window->Editor->tmrUndoRec_Timer();
    EXPECT_FALSE(menus.mnuEditUndo->isEnabled());
    EXPECT_FALSE(menus.mnuEditRedo->isEnabled());

    QTest::keyClicks(window->txtEdit, QStringLiteral("new "));
    window->Editor->tmrUndoRec_Timer();
    EXPECT_TRUE(menus.mnuEditUndo->isEnabled());
    EXPECT_FALSE(menus.mnuEditRedo->isEnabled());

    QTest::keyClick(window->txtEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(menus.mnuEditUndo->isEnabled());
    EXPECT_TRUE(menus.mnuEditRedo->isEnabled());
    QTest::keyClick(window->txtEdit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(menus.mnuEditUndo->isEnabled());
    EXPECT_FALSE(menus.mnuEditRedo->isEnabled());
}

// Opening a database through the lock panel fills the search drop-down with that database's saved
// searches, tags and sites; opening another replaces them, and a committed record adds its own.
TEST_F(WindowActions, SearchDropDownHoldsTheOpenDatabasesSearchesTagsAndSites)
{
    const auto create = [&](const QString &name, const QString &word) {
        const QString stamp = u'\t' + VbDate::DateToStamp(45000.5);
        db.ResetDatabaseState();
        // A record with a web address lists under its first line as a site.
        db.list.Records = {word + QStringLiteral("site\r\nTags: ") + word + QStringLiteral("tag\r\nhttps://www.")
                           + word + QStringLiteral(".example/") + stamp};
        const QString file = dir.filePath(name);
        EXPECT_EQ(Database::WriteDatabase(std::nullopt, file, Password).path, file);
        mdlINI::SetOption(mdlMain::SearchSettingKey(db.header.DatabaseId),
                          Crypto::EncryptToHex(word + QStringLiteral("search|"), Password));
        return file;
    };
    const QString first = create(QStringLiteral("first.dat"), QStringLiteral("alpha"));
    const QString second = create(QStringLiteral("second.dat"), QStringLiteral("beta"));
    const auto openThroughTheLockPanel = [&](const QString &file) {
        mdlMain::OpenOtherDatabase(file);
        ASSERT_EQ(state.Mode, WindowMode::Lock);
        window->txtPassword->setText(Password);
        QTest::mouseClick(window->cmdEnter, Qt::LeftButton);
        ASSERT_EQ(state.Mode, WindowMode::Main);
        ASSERT_EQ(db.DatabasePath, file);
    };
    // What the list shows when it drops down.
    const auto listed = [&] {
        window->searchBox()->ToggleSearchDropDown();
        QString cells;
        const QAbstractItemModel *model = window->lstSearch->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                cells += model->index(r, c).data().toString() + u'|';
        window->searchBox()->ToggleSearchDropDown();
        return cells;
    };

    openThroughTheLockPanel(first);
    QString shown = listed();
    EXPECT_TRUE(shown.contains(QStringLiteral("alphasearch"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("alphatag"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("alphasite"))) << shown.toStdString();

    openThroughTheLockPanel(second);
    shown = listed();
    EXPECT_TRUE(shown.contains(QStringLiteral("betasearch"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("betatag"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("betasite"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("alpha"))) << "the first database's words stay hidden: " << shown.toStdString();

    mdlMain::EditAtPosition(QStringLiteral("Tags: gammatag"), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    mdlMain::SaveEditedRecord(true);
    ASSERT_EQ(state.Mode, WindowMode::Main);
    EXPECT_TRUE(listed().contains(QStringLiteral("gammatag"))) << listed().toStdString();
}

// Enter in the lock panel less than a second after the previous read waits only the rest of that
// second, and the panel keeps painting while it waits.
TEST_F(WindowActions, UnlockSoonAfterAReadWaitsTheRestOfTheSecondAndPaints)
{
    const QDateTime start(QDate(2030, 6, 1), QTime(10, 0));
    QDateTime now = start;
    VbDate::setClock([&now] { return now; });
    mdlMain::OpenOtherDatabase(path());
    ASSERT_EQ(state.Mode, WindowMode::Lock);

    const TestSupport::PaintCount box(window->txtPassword);
    std::vector<int> waits;
    int paintsWhileWaiting = 0;
    const DatabaseState program;
    db.sleep = [&](int milliseconds) {
        waits.push_back(milliseconds);
        const int before = box.paints;
        program.sleep(milliseconds);
        paintsWhileWaiting += box.paints - before;
        now = now.addMSecs(milliseconds);
    };
    now = start.addMSecs(950);
    window->txtPassword->setText(Password);
    QTest::keyClick(window->txtPassword, Qt::Key_Return);
    VbDate::setClock({});

    EXPECT_EQ(state.Mode, WindowMode::Main);
    EXPECT_EQ(waits, std::vector<int>{50});
    EXPECT_GT(paintsWhileWaiting, 0) << "the cleared password box is painted during the wait";
}

// The drop-down shows the saved searches, the tags and the sites side by side, sorted, each
// once, as many rows as the longest list has, the searches in teal; a cell picked searches for it.
TEST_F(WindowActions, SearchDropDownRowsAreTheSearchesTagsAndSitesSideBySide)
{
    const QString stamp = u'\t' + VbDate::DateToStamp(45000.5);
    db.ResetDatabaseState();
    for (const char *body : {"Zeta\r\nTags: b, A", "https://www.alpha.example/x\r\nTags: a, C",
                             "www.beta.example\r\nTags: c", "ftp://gamma.example", "alpha.example/x"})
        db.list.Records.append(QString::fromUtf8(body) + stamp);
    const QString file = dir.filePath(QStringLiteral("rows.dat"));
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, file, Password).path, file);
    mdlINI::SetOption(mdlMain::SearchSettingKey(db.header.DatabaseId),
                      Crypto::EncryptToHex(QStringLiteral("one|two|"), Password));
    state.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(file, Password, false);
    ASSERT_EQ(db.DatabasePath, file);

    const QStringList rows[] = {{"one", "A", "alpha.example/x"},
                                {"two", "b", "beta.example"},
                                {"", "C", "gamma.example"},
                                {"", "", "Zeta"}};
    window->searchBox()->ToggleSearchDropDown();
    ASSERT_TRUE(window->lstSearch->isVisible());
    const QAbstractItemModel *model = window->lstSearch->model();
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 3);
    int cells = 0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(model->index(r, c).data().toString(), rows[r][c]) << r << ',' << c;
            const QVariant color = model->index(r, c).data(Qt::ForegroundRole);
            if (c == 0)
                EXPECT_EQ(color.value<QBrush>().color(), state.ColorTeal) << r;
            else
                EXPECT_FALSE(color.isValid()) << r << ',' << c;
            ++cells;
        }
    }
    EXPECT_EQ(cells, 12);
    EXPECT_FALSE(model->index(4, 0).data().isValid());

    window->lstSearch->setCurrentIndex(model->index(3, 2));
    QTest::keyClick(window->lstSearch, Qt::Key_Return);
    EXPECT_EQ(window->txtSearch->text(), QStringLiteral("Zeta"));
    EXPECT_FALSE(window->lstSearch->isVisible());
}

// The search drop-down shows whole rows and every column whole inside it, at the first-start
// width and in a wide window, with few rows and with more than fit, also while the pointer
// widens the column under it.
TEST_F(WindowActions, SearchDropDownShowsWholeRowsAndEveryColumnAtAnyWidth)
{
    QTableView *list = window->lstSearch;
    int checks = 0;
    for (const int sites : {3, 40}) {
        for (int i = 0; i < sites; ++i)
            db.indexes.SiteNames.add(QStringLiteral("k%1").arg(i), QStringLiteral("site-number-%1.example.org").arg(i));
        for (const int width : {275, 900}) {
            SCOPED_TRACE(QStringLiteral("%1 sites, %2 px").arg(sites).arg(width).toStdString());
            window->resize(width, 560);
            QApplication::processEvents();
            window->searchBox()->FillSearchList();
            if (!list->isVisible())
                window->searchBox()->ToggleSearchDropDown();
            ASSERT_TRUE(list->isVisible());
            QApplication::processEvents();
            const int room = list->viewport()->width();
            const int row = list->verticalHeader()->defaultSectionSize();
            const auto columnsInside = [&] {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_GT(list->columnWidth(c), 0) << "column " << c;
                    EXPECT_LE(list->columnViewportPosition(c) + list->columnWidth(c), room) << "column " << c;
                }
                EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
                ++checks;
            };
            columnsInside();
            // Whole rows: no part of a row below the last one shown.
            EXPECT_LT(list->viewport()->height() % row, 4) << list->viewport()->height() << " for rows of " << row;
            EXPECT_GE(list->viewport()->height(), row * std::min<int>(list->model()->rowCount(), 2));
            for (const int x : {2, room / 2, room - 2}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(x, 2), list->viewport()->mapToGlobal(QPointF(x, 2)),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &move);
                columnsInside();
            }
        }
    }
    EXPECT_EQ(checks, 16);
}

// The history list keeps the height its rows give it through resizes and mode changes.
TEST_F(WindowActions, HistoryListKeepsTheHeightOfItsRows)
{
    window->searchBox()->FillSearchList();
    const int height = window->lstSearch->height();
    ASSERT_LT(height, 100);
    window->resize(420, 600);
    QApplication::processEvents();
    EXPECT_EQ(window->lstSearch->height(), height);
    mdlMain::SetMode(WindowMode::Edit);
    mdlMain::SetMode(WindowMode::Main);
    EXPECT_EQ(window->lstSearch->height(), height);
}

// A template's hot key typed in the editor inserts the template and goes no further: on Ctrl+A
// the text is not selected as well.
TEST_F(WindowActions, TemplateHotKeyInTheEditorIsSwallowed)
{
    templates.Templates = mdlTemplates::ParseTemplates(QStringLiteral("[Site|a]URL: \r\nLogin: \r\n"));
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    QTest::keyClick(window->txtEdit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(window->txtEdit->text().startsWith(QStringLiteral("URL: \r\nLogin: "))) << window->txtEdit->text().toStdString();
    EXPECT_EQ(window->txtEdit->selLength(), 0);
}

// Locking or closing the database leaves no record text in memory: the view's text, the link
// values, the selected text and the copy icon's text go.
TEST_F(WindowActions, LockAndCloseForgetTheShownTexts)
{
    RecordsView &shown = mdlMain::RecordsViewState();
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock" : "close");
        if (db.MasterPassword.isEmpty())
            mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(db.MasterPassword, Password);
        db.list.Records.append(QStringLiteral("Bank\r\nPassword*: hunter22") + u'\t' + VbDate::DateToStamp(45000.5));
        shown.ShowSortedList(0, false, true, true);
        const int at = static_cast<int>(window->text->text().indexOf(QStringLiteral("Bank")));
        ASSERT_GE(at, 0);
        window->text->setFocus();
        window->text->setSelection(at, 4);
        QApplication::processEvents();
        window->records()->CopyIco(false);
        ASSERT_EQ(shown.SelectedText, QStringLiteral("Bank"));
        ASSERT_FALSE(shown.links().links().isEmpty());
        if (lock)
            mdlMain::LockDatabase(false, false);
        else
            mdlMain::ResetDatabaseState();
        EXPECT_TRUE(shown.ViewText().isEmpty());
        EXPECT_TRUE(shown.links().links().isEmpty());
        EXPECT_TRUE(shown.SelectedText.isEmpty());
        EXPECT_TRUE(window->pctCopyIco->property("Tag").toString().isEmpty());
    }
}

// The editor's Tags button adds a tags line only to a record without one; otherwise the caret
// goes to the end of the line the record has.
TEST_F(WindowActions, TagsButtonGoesToTheRecordsTagsLine)
{
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    QAction *tags = window->TBE->actions().at(4);
    window->txtEdit->setFocus();
    QTest::keyClicks(window->txtEdit, QStringLiteral("Site"));
    tags->trigger();
    EXPECT_EQ(window->txtEdit->text().count(QStringLiteral("Tags: "), Qt::CaseInsensitive), 1);
    QTest::keyClicks(window->txtEdit, QStringLiteral("work"));
    QTest::keyClick(window->txtEdit, Qt::Key_Return);
    QTest::keyClicks(window->txtEdit, QStringLiteral("Note"));
    tags->trigger();
    const QString text = window->txtEdit->text();
    EXPECT_EQ(text.count(QStringLiteral("Tags:"), Qt::CaseInsensitive), 1) << text.toStdString();
    const int lineEnd = static_cast<int>(text.indexOf(QStringLiteral("work")) + 4);
    EXPECT_EQ(window->txtEdit->selStart(), lineEnd);
}

// Every line of the editor keeps the left margin after a template is put in and after undo.
TEST_F(WindowActions, EditorLinesKeepTheirMarginAfterATemplateAndUndo)
{
    const auto allIndented = [this] {
        for (QTextBlock block = window->txtEdit->document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().leftMargin() != window->Editor->Gap)
                return false;
        }
        return true;
    };
    templates.Templates = mdlTemplates::ParseTemplates(QStringLiteral("[Site|a]URL: \r\nLogin: \r\nNote: \r\n"));
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    QTest::keyClicks(window->txtEdit, QStringLiteral("first"));
    window->Editor->tmrUndoRec_Timer();
    QTest::keyClick(window->txtEdit, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(window->txtEdit->text().contains(QStringLiteral("Login: ")));
    EXPECT_TRUE(allIndented());
    window->Editor->tmrUndoRec_Timer();
    QTest::keyClick(window->txtEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(allIndented());
}

// How the editor shows its lines: pitch from line to line, paragraph line height and margin, and
// the height of the glyphs.
struct Look {
    int pitch = 0;
    qreal lineHeight = 0;
    qreal margin = 0;
    int glyphHeight = 0;
    friend bool operator==(const Look &, const Look &) = default;
    friend void PrintTo(const Look &look, std::ostream *out)
    {
        *out << "pitch " << look.pitch << ", line height " << look.lineHeight << ", margin " << look.margin
             << ", glyphs " << look.glyphHeight;
    }
};

// Every road that puts text into the editor gives it the look of a record typed from scratch:
// the same line pitch, line height, margin and glyphs on every line.
TEST_F(WindowActions, EveryRoadIntoTheEditorGivesItsTextOneLook)
{
    // The look of the first two lines, failing when the lines look different.
    const auto look = [this] {
        RichText &editor = *window->txtEdit;
        QApplication::processEvents();
        const QString text = editor.text();
        const int second = int(text.indexOf(QStringLiteral("\r\n"))) + 2;
        Look seen;
        seen.pitch = editor.charPos(second).y() - editor.charPos(0).y();
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            const Look line{0, block.blockFormat().lineHeight(), block.blockFormat().leftMargin(),
                            QFontMetrics(block.charFormat().font()).height()};
            if (block == editor.document()->begin()) {
                seen.lineHeight = line.lineHeight;
                seen.margin = line.margin;
                seen.glyphHeight = line.glyphHeight;
            }
            EXPECT_EQ(line.lineHeight, seen.lineHeight) << block.text().toStdString();
            EXPECT_EQ(line.margin, seen.margin) << block.text().toStdString();
        }
        return seen;
    };
    const auto endEdit = [this] {
        mdlMain::CloseEditView(RecordIndex::fromNumber(0));
        ASSERT_EQ(state.Mode, WindowMode::Main);
    };

    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    window->txtEdit->setFocus();
    QTest::keyClicks(window->txtEdit, QStringLiteral("URL: a"));
    QTest::keyClick(window->txtEdit, Qt::Key_Return);
    QTest::keyClicks(window->txtEdit, QStringLiteral("Login: b"));
    const Look typed = look();
    ASSERT_GT(typed.pitch, 0);
    endEdit();

    caretInto(QStringLiteral("First record"));
    mdlMain::BeginEdit(QString());
    window->txtEdit->setSelStart(window->txtEdit->textLength());
    api::SetTextW(*window->txtEdit, QStringLiteral("\r\nmore"), true);
    EXPECT_EQ(look(), typed) << "a record opened";
    endEdit();

    templates.Templates = mdlTemplates::ParseTemplates(QStringLiteral("[Site|a]URL: \r\nLogin: \r\nNote: \r\n"));
    window->text->setFocus();
    QTest::keyClick(window->text, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    EXPECT_EQ(look(), typed) << "a template";

    window->txtEdit->setSelStart(window->txtEdit->textLength());
    QApplication::clipboard()->setText(QStringLiteral("pasted\nlines"));
    QTest::keyClick(window->txtEdit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(window->txtEdit->text().contains(QStringLiteral("lines")));
    EXPECT_EQ(look(), typed) << "a paste";
    endEdit();

    mdlMain::EditAtPosition(QString(), 0);
    window->txtEdit->setFocus();
    QTest::keyClicks(window->txtEdit, QStringLiteral("12\r30\r="));
    ASSERT_TRUE(window->txtEdit->text().startsWith(QStringLiteral("12\r\n30\r\n=\r\n")));
    EXPECT_EQ(look(), typed) << "the calculator";
}

// The boxes of the editor's characters, in viewport pixels (line breaks have none).
QList<QRect> CharacterBoxes(const RichText &editor)
{
    QList<QRect> boxes;
    const QString text = editor.text();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            continue;
        const QPoint left = editor.charPos(i);
        const QPoint right = editor.charPos(i + 1);
        const int width = right.y() == left.y() ? right.x() - left.x() : editor.fontMetrics().averageCharWidth();
        boxes.append(QRect(left, QPoint(left.x() + std::max(width, 1) - 1, editor.charBottom(i))));
    }
    return boxes;
}

// The parameter icon sits beside the caret inside the caret's line: it never covers a calculated
// total in large type, nor any other character, also after the editor scrolls.
TEST_F(WindowActions, ParameterIconNeverCoversText)
{
    db.indexes.ParamNames.add(QStringLiteral("kprice"), QStringLiteral("Price"));
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    RichText *editor = window->txtEdit;
    QLabel *icon = window->pctParamIco;
    editor->setFocus();
    const auto check = [&](const char *step, bool shown) {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        EXPECT_EQ(icon->isVisible(), shown);
        if (!icon->isVisible())
            return;
        const QRect box(editor->viewport()->mapFromGlobal(icon->mapToGlobal(QPoint(0, 0))), icon->size());
        for (const QRect &character : CharacterBoxes(*editor))
            EXPECT_FALSE(box.intersects(character)) << box.x() << ',' << box.y() << " covers " << character.x() << ','
                                                    << character.y();
        const QPoint caret = editor->charPos(editor->selStart());
        EXPECT_EQ(box.top(), caret.y());
        EXPECT_EQ(box.left(), caret.x() + window->Editor->Gap);
        EXPECT_LE(box.bottom(), editor->charBottom(editor->selStart()));
    };
    QTest::keyClicks(editor, QStringLiteral("Price: 100"));
    QTest::keyClick(editor, Qt::Key_Return);
    check("empty line", true);
    QTest::keyClicks(editor, QStringLiteral("55.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    check("empty line above the marker", true);
    QTest::keyClicks(editor, QStringLiteral("="));
    ASSERT_TRUE(editor->text().contains(QStringLiteral("=\r\n155.5"))) << editor->text().toStdString();
    check("after the marker", false);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    check("empty line below the total", true);

    // Enough lines to scroll: the icon goes with its line or hides when the line leaves the view.
    // Each Enter breaks the line, also on an empty line, which keeps its margin.
    for (int i = 0; i < 60; ++i) {
        const int length = editor->textLength();
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(editor->textLength(), length + 2);
        ASSERT_EQ(editor->document()->lastBlock().blockFormat().leftMargin(), window->Editor->Gap);
    }
    check("last line", true);
    QScrollBar *bar = editor->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    check("scrolled to the top", false);
    bar->setValue(bar->maximum());
    check("scrolled back", true);
}

// A click on a web address that no program takes shows one box whose buttons match its words:
// Cancel stops there, OK goes on to the choice of a program, which gets the address.
TEST_F(WindowActions, AddressWithoutAProgramAsksOnceWithOkAndCancel)
{
    const QString address = QStringLiteral("https://example.org/login");
    db.list.Records.append(QStringLiteral("Site ") + address + QStringLiteral(" here") + u'\t' +
                           VbDate::DateToStamp(45000.5));
    mdlMain::RecordsViewState().ShowSortedList(0, false, true, true);
    desktop.shell->openSucceeds = false;
    desktop.shell->chosenProgram = QStringLiteral("/usr/bin/browser");
    const int at = static_cast<int>(window->text->text().indexOf(QStringLiteral("example.org")));
    ASSERT_GE(at, 0);
    const int answers[] = {MessageBoxAnswer::Cancel, MessageBoxAnswer::Ok};
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        SCOPED_TRACE(answers[i] == MessageBoxAnswer::Ok ? "OK" : "Cancel");
        desktop.boxes->shown.clear();
        desktop.boxes->answers = {answers[i]};
        window->tmrPreventClick.stop();
        const int offset = at + 1 + 3 * static_cast<int>(i);
        const QPoint point = window->text->charPos(offset) + QPoint(2, window->text->fontMetrics().height() / 2);
        QTest::mouseClick(window->text->viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
        ASSERT_EQ(desktop.boxes->shown.size(), 1);
        EXPECT_EQ(desktop.boxes->shown[0].style & 7, MessageBoxStyle::OkCancel);
        EXPECT_TRUE(desktop.boxes->shown[0].text.endsWith(QStringLiteral("or press Cancel.")));
    }
    EXPECT_EQ(desktop.shell->chooserTargets, QStringList{address});
    ASSERT_EQ(desktop.shell->started.size(), 1);
    EXPECT_EQ(desktop.shell->started[0].arguments, QStringList{address});
}

} // namespace

