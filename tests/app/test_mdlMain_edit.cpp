/*
 * Tests record editing, deletion, restoration, undo and reminders in the main module, using fakes
 * for everything outside it. FakeEditor and EditingView stand in for the window. FakeDesktop
 * answers message boxes and reports held keys, and CountingSound records which files would be
 * played. EditingTest fixes the clock, the language and the event sound. Its openWith writes a
 * database to a temporary file and opens it again, so each test starts from what the file holds.
 * RemindersTest instead builds an unlocked state in memory and injects events, to drive
 * CheckEvents and the minute ticks at chosen times.
 */
#include "app/mdlMain_edit.h"

#include "app/AppContext.h"
#include "app/EditorControl.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_events.h"
#include "app/mdlMain_records.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Database_delete.h"
#include "database/Database_edit.h"

#include "common/FakeDesktop.h"
#include "common/InertRecordsViewHost.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"
#include "common/OpenDatabaseFile.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/Sound.h"

#include <QTemporaryDir>

#include "foundation/api_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Database;
using namespace mdlMain;

namespace {

// Every save and open uses this password; reopen checks that state.MasterPassword equals it to
// confirm the open unlocked the database.
const QString Password = QStringLiteral("correct horse battery");
// Inserted into desktop.input->keysDown to stand for a held Shift key; with it present, the tests
// expect EndEdit and ConfirmDeleteRecords to show no box.
constexpr int VkShift = 16;

// A rich-text control that keeps its text and selection.
class FakeEditor : public EditorControl {
public:
    // The text and selection live here, so tests can read back what the code under test wrote.
    QString content;
    int start = 0;
    int length = 0;
    bool visible = true;
    int focusCount = 0;
    // Stays -1 until setIndent is called.
    int indent = -1;
    // Every span given a colour.
    struct Span {
        int start;
        int length;
        QColor color;
    };
    // Appended in call order, so first() and last() are the first and last spans coloured.
    QList<Span> coloured;

    QString text() const override { return content; }
    // Clears the selection as well as the text, so any caret position a test later reads was set
    // after this text.
    void setText(const QString &text) override
    {
        content = text;
        start = 0;
        length = 0;
    }
    int selStart() const override { return start; }
    void setSelection(int s, int l) override
    {
        start = s;
        length = l;
    }
    void setIndent(int pixels) override { indent = pixels; }
    // Records the selection as it stands at the call, which lets the tag strip test pair each
    // colour with the span it was applied to.
    void setSelColor(const QColor &color) override { coloured.append({start, length, color}); }
    void setSelUnderline(bool) override {}
    void setParagraphFormat() override {}
    void setVisible(bool v) override { visible = v; }
    void setFocus() override { ++focusCount; }
};

// The main window as editing, deleting and the reminders drive it: the edit panel, the
// caption, the status line's hide timer, the lock notice and bringing the window up.
class EditingView : public TestSupport::NullMainView {
public:
    FakeEditor editor;
    FakeEditor tags;
    QString caption;
    QString lockNotice;
    int raised = 0;
    // Interval of the status line's hide timer; 0 while stopped (a kept message).
    int infoTimer = 0;
    int searchCleared = 0;

    // Only a mode that carries a caption overwrites caption; otherwise the last caption stays.
    void applyMode(const ModeView &view) override
    {
        if (view.caption)
            caption = *view.caption;
    }
    // lockNotice is empty whenever the notice is hidden.
    void showLockNotice(bool show, const QString &text) override { lockNotice = show ? text : QString(); }
    void bringToFront() override { ++raised; }
    void startInfoTimer(int milliseconds) override { infoTimer = milliseconds; }
    void stopInfoTimer() override { infoTimer = 0; }
    void clearSearchBox() override { ++searchCleared; }
    // Both accessors return the embedded fakes, so edits made by the code under test land in
    // fields the tests can read.
    EditorControl *RecordEditor() override { return &editor; }
    EditorControl *TagStrip() override { return &tags; }
};

// A records view whose window offers the database information page.
class InfoPageHost : public TestSupport::InertRecordsViewHost {
public:
    // Returns fixed text, so the records view has something to put on its information page when
    // ShowRecords is given ViewList::fileInfo().
    QString FileInfoText() override { return QStringLiteral("Database information"); }
};

// Replaces the real player: each path is appended to the fixture's played list and nothing is
// played. The list must outlive the player, which TearDown removes.
class CountingSound : public SoundPlayer {
public:
    QStringList *played;
    explicit CountingSound(QStringList *sink) : played(sink) {}
    void playFile(const QString &path) override { played->append(path); }
};

// Takes a zero-based index, whereas CurrentRecord counts from one. editRecord(1, …) therefore
// changes body(state, 0).
QString body(const DatabaseState &state, int index)
{
    return state.list.GetRecordText(RecordIndex(index));
}

// Lists the DataId of each event in the index's order and keeps duplicates, so tests can check
// which records hold reminders, in what order, and how many times each appears.
QList<int> eventRecords(const DatabaseState &state)
{
    QList<int> out;
    for (const clsEvent &event : state.indexes.Events)
        out << event.DataId.value();
    return out;
}

class EditingTest : public ::testing::Test {
protected:
    // The VbDate clock lambda captures this and reads now, so a test moves time just by assigning
    // now. The sound file gets a "RIFF" header only so that it exists for EventsSoundFile.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(state);
        // A clock that never holds a message: every status text reaches the line.
        main.clock = [] { return 0.0; };
        main.Mode = WindowMode::Main;
        VbDate::setClock([this] { return now; });
        mdlLocalize::LoadLanguage(0);
        Sound::setPlayer(std::make_unique<CountingSound>(&played));
        soundFile = dir.filePath(QStringLiteral("event.wav"));
        ASSERT_TRUE(TestSupport::writeAll(soundFile, "RIFF"));
        mdlINI::SetOption(QStringLiteral("EventsSoundFile"), soundFile);
    }

    // Player and clock are global and both point into this fixture, so they are unhooked before it
    // goes away.
    void TearDown() override
    {
        Sound::setPlayer(nullptr);
        VbDate::setClock({});
    }

    // The record the records view's caret went to; -1 when it is on no listed record.
    int caretRecord() const
    {
        const mdlMain::ViewModel &model = records.model();
        for (const int number : model.ShownRecordNumbers) {
            if (model.RecStart.value(number) == model.caretTarget)
                return number;
        }
        return -1;
    }

    // Selects records in the records view, as the user would before deleting or restoring.
    void select(const QList<int> &indexes) { records.SelRecords = indexes; }

    QString path() const { return dir.filePath(QStringLiteral("notes.dat")); }

    // An unlocked database with these record bodies, written to the file and opened from it.
    void openWith(const QStringList &bodies)
    {
        state.ResetDatabaseState();
        for (const QString &b : bodies)
            state.list.Records << b + QLatin1Char('\t') + VbDate::DateToStamp(45000.0);
        ASSERT_EQ(mdlMain::SaveDatabase(std::nullopt, path(), Password), path());
        reopen();
    }

    // Puts the window in Lock mode and then opens path() with Password.
    void reopen()
    {
        main.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(state.MasterPassword, Password);
    }

    // number is one-based, as CurrentRecord is. EditDirty is set by hand because
    // FakeEditor::setText raises no change notice of its own.
    void editRecord(int number, const QString &newText)
    {
        state.CurrentRecord = number;
        BeginEdit(QString());
        ASSERT_EQ(main.Mode, WindowMode::Edit);
        view.editor.setText(newText);
        state.EditDirty = true;
    }

    // The members are built in the order declared. The references to ctx's parts must come after
    // ctx, and boxes after desktop, because each is bound into the object before it.
    QTemporaryDir dir;
    AppContextGuard ctx;
    DatabaseState &state = ctx->database;
    MainState &main = ctx->main;
    EditingView view;
    // Installs view as the window's views for the fixture's life. Being declared after view, it is
    // destroyed before view.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    RecordsView &records = ctx->recordsView;
    SettingsStore &settings = ctx->settings;
    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    QStringList played;
    QString soundFile;
    // The fixture's default time is 09:30:00; tests that need another time assign now.
    QDateTime now{QDate(2024, 3, 10), QTime(9, 30, 0)};
};

// Per the table: tabs become spaces and each line is trimmed. Runs of blank or whitespace-only
// lines shrink to one blank line, and blank lines at either end go. A line ending in a colon gains
// a trailing space, but "Password*: x" is unchanged because its colon is not last. For example,
// "a" plus four CRLFs plus "b" gives "a" plus two CRLFs plus "b", and whitespace alone gives an
// empty body.
TEST(NormalizeRecordBody, Table)
{
    const struct {
        const char16_t *text;
        const char16_t *body;
    } cases[] = {
        {u"Tom\tJerry", u"Tom Jerry"},
        {u"First\r\n\r\n   \r\n\r\nThird", u"First\r\n\r\nThird"},
        {u"Login:\r\nPassword*: x", u"Login: \r\nPassword*: x"},
        {u"   Bank\r\n  PIN: 1234  ", u"Bank\r\nPIN: 1234"},
        {u"\r\n\r\n\r\nText\r\n\r\n\r\n", u"Text"},
        {u"a\r\n\r\n\r\n\r\nb", u"a\r\n\r\nb"},
        {u" \t \r\n \r\n", u""},
        {u"", u""},
    };
    // Prints the input of any failing row.
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeRecordBody(QString::fromUtf16(c.text)), QString::fromUtf16(c.body))
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(EditingTest, CommitStoresTheNormalisedBodyStampedNowOnTop)
{
    openWith({QStringLiteral("One"), QStringLiteral("Two")});
    editRecord(1, QStringLiteral("  Site\tname\r\nLogin:\r\n  Note\r\n\r\n  \r\n\r\nLast"));
    // With true the edit is closed after the commit; the new-record test below passes false and
    // stays in Edit mode.
    SaveEditedRecord(true);

    // The input traces through the table's rules: the tab becomes a space, "Login:" gains a
    // trailing space, the indent before Note is trimmed, and the three blank lines before Last
    // collapse into one.
    EXPECT_EQ(body(state, 0), QStringLiteral("Site name\r\nLogin: \r\nNote\r\n\r\nLast"));
    EXPECT_EQ(state.list.GetRecordDate(RecordIndex(0)), VbDate::Now());
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(0));
    // Modified is false because the commit also wrote the file.
    EXPECT_FALSE(state.list.Modified);
    EXPECT_FALSE(state.EditDirty);
    EXPECT_TRUE(view.status.contains(mdlLocalize::Translate(Msg::SavedAutomatically)));
    // Closed on the record.
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(caretRecord(), 0);
    EXPECT_TRUE(view.editor.content.isEmpty());
}

// A commit whose write fails keeps the record in memory and never says it was saved.
TEST_F(EditingTest, ACommitThatCannotBeWrittenIsNotCalledSaved)
{
    openWith({QStringLiteral("One")});
    // A plain file named "drive" makes "drive/notes.dat" impossible to create, so the write has to
    // fail.
    ASSERT_TRUE(TestSupport::writeAll(dir.filePath(QStringLiteral("drive")), "not a folder"));
    state.DatabasePath = dir.filePath(QStringLiteral("drive/notes.dat"));
    editRecord(1, QStringLiteral("Changed"));
    SaveEditedRecord(false);

    // The body changes in memory anyway; Modified stays true, and the saved message is never
    // shown.
    EXPECT_EQ(body(state, 0), QStringLiteral("Changed"));
    EXPECT_TRUE(state.list.Modified);
    EXPECT_FALSE(view.status.contains(mdlLocalize::Translate(Msg::SavedAutomatically)));
}

// Before another copy's command: a changed edit is committed without a question, whatever
// "AutoSave" says, an unchanged one is left, and outside an edit nothing happens.
TEST_F(EditingTest, FinishingTheEditBeforeACommandCommitsWithoutAQuestion)
{
    openWith({QStringLiteral("One"), QStringLiteral("Two")});
    // AutoSave is off, yet FinishEdit asks nothing, because it commits a changed edit whatever the
    // setting.
    mdlINI::SetOption(QStringLiteral("AutoSave"), 0);
    editRecord(1, QStringLiteral("One changed"));
    mdlMain::FinishEdit();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(body(state, 0), QStringLiteral("One changed"));
    EXPECT_FALSE(state.EditDirty);

    // Record 2 is opened and left unchanged, so FinishEdit just closes it and body 1 stays "Two".
    state.CurrentRecord = 2;
    BeginEdit(QString());
    ASSERT_EQ(main.Mode, WindowMode::Edit);
    mdlMain::FinishEdit();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(body(state, 1), QStringLiteral("Two"));

    // Outside an edit, FinishEdit leaves the mode as it is.
    main.Mode = WindowMode::Lock;
    mdlMain::FinishEdit();
    EXPECT_EQ(main.Mode, WindowMode::Lock);
}

TEST_F(EditingTest, NewRecordIsAppendedNumberedAndStaysOpen)
{
    openWith({QStringLiteral("One"), QStringLiteral("Two")});
    state.CurrentRecord = 2;
    // The caret is placed at 3, right after "Dentist". CurrentRecord 0 marks a record that does
    // not exist yet, and the record open before is kept in SavedCurrentRecord.
    EditAtPosition(QStringLiteral("Dentist"), 3);
    EXPECT_EQ(state.SavedCurrentRecord, 2);
    EXPECT_EQ(state.CurrentRecord, 0);
    EXPECT_EQ(view.caption, mdlLocalize::Translate(Msg::NewRecordCaption));
    EXPECT_EQ(view.editor.content, QStringLiteral("Dentist"));
    EXPECT_EQ(view.editor.selStart(), 3);
    EXPECT_EQ(view.lastStatus(), mdlLocalize::Translate(Msg::NewRecordStatus));
    // The new-record status is kept, not hidden later: the hide timer stays stopped.
    EXPECT_EQ(view.infoTimer, 0);
    ASSERT_EQ(state.EditUndo.UndoCol().size(), 1);
    // The first undo state of the editor holds this data.
    EXPECT_EQ(state.EditUndo.UndoCol().first().Data, QStringLiteral("\t0"));

    view.editor.setText(QStringLiteral("Dentist\r\nEvent: 2024-03-12 10:00"));
    state.EditDirty = true;
    // With false the editor stays open. The new record is appended at index 2, so CurrentRecord
    // and AutoSavedRecord become 3 in one-based counting, it goes to the top of RecOrder, and its
    // Event line indexes record 2.
    SaveEditedRecord(false);
    ASSERT_EQ(state.list.Records.size(), 3);
    EXPECT_EQ(state.CurrentRecord, 3);
    EXPECT_EQ(state.AutoSavedRecord, 3);
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(2));
    EXPECT_EQ(eventRecords(state), QList<int>{2});
    EXPECT_EQ(main.Mode, WindowMode::Edit);

    // A second commit changes the same record, and leaving closes on it without a question.
    view.editor.setText(QStringLiteral("Dentist\r\nEvent: 2024-03-13 10:00"));
    SaveEditedRecord(false);
    EXPECT_EQ(state.list.Records.size(), 3);
    EXPECT_EQ(eventRecords(state), QList<int>{2});
    // Closing asks nothing here, and AutoSavedRecord goes back to 0 once the editor is closed.
    EndEdit();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(caretRecord(), 2);
    EXPECT_EQ(state.AutoSavedRecord, 0);
}

// A new record that holds nothing but a tags line without a tag is no record: it is stored as
// an empty, deleted one, like an emptied editor; a tag or any text keeps it.
TEST_F(EditingTest, ARecordOfAnEmptyTagsLineIsNotKept)
{
    const struct {
        QString text;
        bool kept;
    } rows[] = {
        {QStringLiteral("Tags:"), false},
        {QStringLiteral("Tags: "), false},
        {QStringLiteral("tags: , ,\r\n\r\n"), false},
        {QStringLiteral("Tags: work"), true},
        {QStringLiteral("Tags:\r\nDentist"), true},
    };
    int reached = 0;
    for (const auto &row : rows) {
        // ASSERT_EQ in the loop ends the test on failure; reached confirms that all five rows ran.
        SCOPED_TRACE(row.text.toStdString());
        openWith({QStringLiteral("One")});
        // An empty new record is opened each time, then given the row's text as if typed.
        EditAtPosition(QString(), 0);
        view.editor.setText(row.text);
        state.EditDirty = true;
        SaveEditedRecord(true);
        // Even a record that is not kept is appended, so the count is 2; what differs is only
        // whether it is marked deleted. The lower-case "tags:" line with empty commas counts as
        // empty too.
        ASSERT_EQ(state.list.Records.size(), 2);
        EXPECT_EQ(state.list.IsRecordDeleted(RecordIndex(1)), !row.kept);
        ++reached;
    }
    EXPECT_EQ(reached, 5);
}

// An "Event:" line whose date cannot be read sets no reminder, and the user is told so once the
// record is saved; a readable date says nothing more.
TEST_F(EditingTest, AnEventDateThatCannotBeReadIsTold)
{
    const struct {
        QString text;
        bool told;
    } rows[] = {
        {QStringLiteral("Dentist\r\nEvent: 2024-02-31 10:00"), true},
        {QStringLiteral("Dentist\r\nEvent: someday"), true},
        {QStringLiteral("Dentist\r\nEvent: 2024-03-12 10:00"), false},
    };
    const QString told = api::Capitalize(mdlLocalize::Translate(Msg::EventDateUnread));
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        openWith({QStringLiteral("One")});
        // Messages from opening the database are cleared, so only what the save reports is
        // checked.
        view.status.clear();
        EditAtPosition(QString(), 0);
        view.editor.setText(row.text);
        state.EditDirty = true;
        SaveEditedRecord(true);
        EXPECT_EQ(view.status.contains(told), row.told);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

TEST_F(EditingTest, TagStripListsTagsAndTheChooseEntry)
{
    openWith({QStringLiteral("Mail\r\nTags: work, home")});
    state.CurrentRecord = 1;
    BeginEdit(QString());
    const QString label = mdlLocalize::Translate(Msg::TagsLabel) + QLatin1Char(' ');
    // There is one position for each tag name plus the final choose-tag entry.
    ASSERT_EQ(state.TagPositions.size(), state.indexes.TagNames.count() + 1);
    EXPECT_TRUE(view.tags.content.startsWith(label));
    for (const DatabaseState::TagPosition &position : state.TagPositions)
        EXPECT_EQ(view.tags.content.mid(position.start, position.end - position.start), position.entry);
    // The first tag begins right after the label and its space.
    EXPECT_EQ(state.TagPositions.first().start, label.size());
    EXPECT_EQ(state.TagPositions.last().entry, mdlLocalize::Translate(Msg::ChooseTag));
    // The last span colouring is (255, 0, 0), applied to the choose entry, and the first is (0,
    // 150, 150).
    EXPECT_EQ(view.tags.coloured.last().color, QColor(255, 0, 0));
    EXPECT_EQ(view.tags.coloured.first().color, QColor(0, 150, 150));
    EXPECT_EQ(view.editor.content, QStringLiteral("Mail\r\nTags: work, home"));
    EXPECT_TRUE(view.editor.visible);
}

TEST_F(EditingTest, EmptiedRecordKeepsItsBodyUnderTheDeletedMark)
{
    // Record 0 has an event, which the index reports once the database is open.
    openWith({QStringLiteral("Secret\r\nEvent: 2024-03-01 08:00"), QStringLiteral("Other")});
    ASSERT_EQ(eventRecords(state), QList<int>{0});
    // Text of nothing but whitespace empties the record.
    editRecord(1, QStringLiteral("  \r\n\t\r\n"));
    SaveEditedRecord(true);

    // The emptied record is marked deleted but keeps its previous body, loses its event, and still
    // moves to the top of RecOrder.
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(0)));
    EXPECT_EQ(body(state, 0), QStringLiteral("Secret\r\nEvent: 2024-03-01 08:00"));
    EXPECT_TRUE(state.indexes.Events.isEmpty());
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(0));

    select({0});
    // Restoring from the selection unmarks it and rebuilds its event from the kept body.
    RestoreDeletedRecords();
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(0)));
    EXPECT_EQ(eventRecords(state), QList<int>{0});

    // Through the file: the text is back after reopening.
    static_cast<void>(mdlMain::SaveDatabase());
    reopen();
    EXPECT_EQ(body(state, 0), QStringLiteral("Secret\r\nEvent: 2024-03-01 08:00"));
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(0)));
}

TEST_F(EditingTest, CommittedTextAndReminderSurviveReopening)
{
    openWith({QStringLiteral("One")});
    editRecord(1, QStringLiteral("One\r\nEvent: 2024-03-10 09:45"));
    SaveEditedRecord(true);
    // The in-memory state is wiped first, so everything checked next comes from the file.
    state.ResetDatabaseState();
    reopen();
    EXPECT_EQ(body(state, 0), QStringLiteral("One\r\nEvent: 2024-03-10 09:45"));
    ASSERT_EQ(state.indexes.Events.size(), 1);
    EXPECT_EQ(state.indexes.Events.first().RunDate, VbDate::fromDateTime(QDate(2024, 3, 10), QTime(9, 45)));

    // Locked, the reminder block alone announces it when it falls due.
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 45));
    // An empty password leaves the database locked. At 09:45 the reminder written into the file's
    // reminder block is due, and with nothing loaded the lock notice counts one.
    mdlMain::OpenDatabase(path(), QString(), false);
    EXPECT_TRUE(state.EventsDue);
    EXPECT_EQ(view.lockNotice, mdlLocalize::Translate(Msg::RemindersDue, 1));
}

TEST_F(EditingTest, EndEditBranches)
{
    mdlINI::SetOption(QStringLiteral("AutoSave"), 0);
    const struct {
        // The answers are Yes, No or Cancel from the fake box.
        int answer; // 0: Shift held, no box
        bool committed;
        WindowMode modeAfter;
    } cases[] = {
        {MessageBoxAnswer::Yes, true, WindowMode::Main},
        {MessageBoxAnswer::No, false, WindowMode::Main},
        {MessageBoxAnswer::Cancel, false, WindowMode::Edit},
        {0, false, WindowMode::Edit},
    };
    for (const auto &c : cases) {
        openWith({QStringLiteral("One")});
        editRecord(1, QStringLiteral("Changed"));
        boxes.shown.clear();
        boxes.answers = {c.answer};
        // Keys are cleared before each row, so a Shift held in one row does not carry over to the
        // next.
        desktop.input->keysDown.clear();
        if (c.answer == 0)
            desktop.input->keysDown.insert(VkShift);
        // After a cancel, the editor should get focus again, which focusCount shows.
        const int focusBefore = view.editor.focusCount;
        EndEdit();
        EXPECT_EQ(boxes.shown.size(), c.answer == 0 ? 0 : 1) << c.answer;
        EXPECT_EQ(body(state, 0), c.committed ? QStringLiteral("Changed") : QStringLiteral("One")) << c.answer;
        EXPECT_EQ(main.Mode, c.modeAfter) << c.answer;
        if (c.modeAfter == WindowMode::Edit) {
            EXPECT_GT(view.editor.focusCount, focusBefore);
        }
        // No row leaves a status message behind.
        EXPECT_TRUE(view.lastStatus().isEmpty());
    }
    // Shift is released so that it does not affect the part that follows.
    desktop.input->keysDown.clear();

    // BeginEdit while editing is EndEdit.
    openWith({QStringLiteral("One")});
    editRecord(1, QStringLiteral("Again"));
    boxes.answers = {MessageBoxAnswer::Yes};
    // While an edit is open, BeginEdit acts as EndEdit: the Yes answer commits the text and leaves
    // the window in Main mode instead of opening a new edit.
    BeginEdit(QString());
    EXPECT_EQ(body(state, 0), QStringLiteral("Again"));
    EXPECT_EQ(main.Mode, WindowMode::Main);
}

TEST_F(EditingTest, AutoSaveCommitsWithoutAsking)
{
    // AutoSave is not set in this test; EndEdit commits with no box shown.
    openWith({QStringLiteral("One")});
    editRecord(1, QStringLiteral("Typed"));
    EndEdit();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(body(state, 0), QStringLiteral("Typed"));
    EXPECT_EQ(main.Mode, WindowMode::Main);
}

TEST_F(EditingTest, PendingEditIsSettledBeforeAnotherDatabaseOpens)
{
    mdlINI::SetOption(QStringLiteral("AutoSave"), 0);
    openWith({QStringLiteral("One")});
    editRecord(1, QStringLiteral("Unsaved work"));
    boxes.answers = {MessageBoxAnswer::Cancel};
    // Cancel makes CommitPendingEdit return false and keeps the edit open.
    EXPECT_FALSE(CommitPendingEdit());
    // Cancelled: the open does not go on and the edit stays.
    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_EQ(main.Mode, WindowMode::Edit);
    EXPECT_EQ(view.editor.content, QStringLiteral("Unsaved work"));

    boxes.answers = {MessageBoxAnswer::Yes};
    // Answered Yes, the pending edit is committed before the database is opened again, so the
    // reopened record 0 holds the typed text. With no edit left open, CommitPendingEdit then
    // returns true.
    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(body(state, 0), QStringLiteral("Unsaved work"));
    EXPECT_TRUE(CommitPendingEdit());
}

TEST_F(EditingTest, NothingWithoutAnUnlockedDatabaseOrOnTheInformationPage)
{
    // No database is open here, so BeginEdit does not enter Edit mode and SaveEditedRecord appends
    // nothing.
    BeginEdit(QStringLiteral("x"));
    EXPECT_NE(main.Mode, WindowMode::Edit);
    view.editor.setText(QStringLiteral("x"));
    SaveEditedRecord(false);
    EXPECT_TRUE(state.list.Records.isEmpty());

    openWith({QStringLiteral("One")});
    InfoPageHost infoPage;
    // Replaces the records host for the rest of this test, so the information page can be shown.
    const WindowSideGuard withInfoPage{WindowSide{.views = MainWindowViews::of(view), .records = &infoPage}};
    records.ShowRecords(mdlMain::ViewList::fileInfo());
    ASSERT_TRUE(records.model().FileInfoShown);
    state.CurrentRecord = 1;
    BeginEdit(QString());
    EXPECT_EQ(main.Mode, WindowMode::Main);
    select({0});
    DeleteRecords();
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(0)));
    // A leading NUL character is the deleted mark, so prepending it deletes record 0 directly.
    // RestoreDeletedRecords must leave it that way while the information page is shown.
    state.list.Records[0].prepend(QChar(u'\0'));
    RestoreDeletedRecords();
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(0)));
}

TEST_F(EditingTest, DeletionMarksLiveRecordsAndRecordsTheirIndexes)
{
    QStringList bodies;
    for (int i = 0; i < 8; ++i)
        bodies << QStringLiteral("R%1\r\nEvent: 2024-04-0%2 10:00").arg(i).arg(i + 1);
    openWith(bodies);
    // Record 7 is already deleted, and the empty string appended next is a slot that holds no
    // record.
    state.list.Records[7].prepend(QChar(u'\0'));
    state.list.Records.append(QString()); // a vacant slot
    state.list.ShownRecordNumbers = {RecordIndex(1), RecordIndex(3), RecordIndex(5)};
    // Of this selection only 3 is a live record: 7 is already deleted, 8 is vacant and stays
    // empty, and 42 is past the end. The single undo state therefore holds just "3".
    select({3, 7, 8, 42});
    DeleteRecords();
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(3)));
    EXPECT_TRUE(state.list.Records.at(8).isEmpty());
    ASSERT_EQ(state.RecordUndo.UndoCol().size(), 1);
    EXPECT_EQ(state.RecordUndo.UndoCol().first().Mode, QStringLiteral("DelRec"));
    EXPECT_EQ(state.RecordUndo.UndoCol().first().Data, QStringLiteral("3"));
    EXPECT_FALSE(eventRecords(state).contains(3));
    EXPECT_FALSE(state.list.RecOrder.contains(RecordIndex(3)));
    // Deleting saves the file, so Modified is false afterwards.
    EXPECT_FALSE(state.list.Modified);
    // The last selected record (the vacant slot 8) is not listed: no neighbour, the caret goes
    // to the top.
    EXPECT_FALSE(records.model().ShownRecordNumbers.contains(3));
    EXPECT_EQ(records.model().caretTarget, 0);

    // The caret goes to the listed record after the last deleted one, or before it at the end.
    state.list.ShownRecordNumbers = {RecordIndex(1), RecordIndex(3), RecordIndex(5)};
    // Record 3 is already deleted, so the undo data is "1". The caret moves to 5, the listed
    // record after the last one selected.
    select({1, 3});
    DeleteRecords();
    EXPECT_EQ(caretRecord(), 5);
    EXPECT_EQ(state.RecordUndo.UndoCol().first().Data, QStringLiteral("1"));
    state.list.ShownRecordNumbers = {RecordIndex(2), RecordIndex(4), RecordIndex(5)};
    // Record 5 is the last listed, so the caret moves back to 4 instead.
    select({5});
    DeleteRecords();
    EXPECT_EQ(caretRecord(), 4);

    // A selection of deleted records only marks nothing and records nothing.
    const qsizetype states = state.RecordUndo.UndoCol().size();
    // Record 7 was deleted beforehand, so this adds no undo state.
    select({7});
    DeleteRecords();
    EXPECT_EQ(state.RecordUndo.UndoCol().size(), states);
}

TEST_F(EditingTest, ConfirmAsksUnlessToldNotToOrShiftIsHeld)
{
    const struct {
        bool withoutPrompt;
        bool shift;
        int answer;
        int boxes;
        bool deleted;
    } cases[] = {
        {false, false, MessageBoxAnswer::Yes, 1, true},
        {false, false, MessageBoxAnswer::No, 1, false},
        {false, true, MessageBoxAnswer::No, 0, true},
        {true, false, MessageBoxAnswer::No, 0, true},
    };
    for (const auto &c : cases) {
        openWith({QStringLiteral("One"), QStringLiteral("Two")});
        mdlINI::SetOption(QStringLiteral("DeleteWithoutPrompt"), c.withoutPrompt ? 1 : 0);
        desktop.input->keysDown.clear();
        if (c.shift)
            desktop.input->keysDown.insert(VkShift);
        boxes.shown.clear();
        boxes.answers = {c.answer};
        state.CurrentRecord = 2;
        select({1});
        ConfirmDeleteRecords();
        EXPECT_EQ(boxes.shown.size(), c.boxes);
        EXPECT_EQ(state.list.IsRecordDeleted(RecordIndex(1)), c.deleted);
    }
    desktop.input->keysDown.clear();
}

TEST_F(EditingTest, RestoringPutsOnlyTheLastOnTopWithTheirReminders)
{
    QStringList bodies;
    for (int i = 0; i < 6; ++i)
        bodies << QStringLiteral("R%1\r\nEvent: 2024-04-0%2 10:00").arg(i).arg(i + 1);
    openWith(bodies);
    // RecOrder is rebuilt as 0 to 5, so the positions checked later start from a known order.
    state.list.RecOrder.clear();
    for (int i = 0; i < 6; ++i)
        state.list.RecOrder.add(RecordIndex(i));
    select({3, 5});
    DeleteRecords();
    ASSERT_EQ(eventRecords(state), (QList<int>{0, 1, 2, 4}));

    // Restoring a live record changes nothing.
    const QString live = state.list.Records.at(0);
    // RestoreRecord returns false for a live record and leaves its text alone.
    EXPECT_FALSE(RestoreRecord(RecordIndex(0)));
    EXPECT_EQ(state.list.Records.at(0), live);

    // From the list of deleted records.
    records.ShowSortedList(mdlMain::ListMode::Deleted, true, true, false);
    ASSERT_TRUE(records.sort.ShowingDeleted);
    const int searchCleared = view.searchCleared;
    // Record 0 is live and skipped. 3 and 5 are restored, but only 5, the last, goes to the top of
    // RecOrder; 3 is left out of it.
    select({3, 0, 5});
    RestoreDeletedRecords();
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(3)));
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(5)));
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(5));
    EXPECT_FALSE(state.list.RecOrder.contains(RecordIndex(3)));
    // Both got their reminders back, the live one kept its one reminder.
    EXPECT_EQ(eventRecords(state), (QList<int>{0, 1, 2, 4, 3, 5}));
    // Unlike deleting, restoring leaves the changes unsaved.
    EXPECT_TRUE(state.list.Modified);
    // Back in the default list, the search cleared, the caret on the last one.
    EXPECT_FALSE(records.sort.ShowingDeleted);
    EXPECT_EQ(records.sort.SortMode, records.sort.DefaultSortMode);
    EXPECT_GT(view.searchCleared, searchCleared);
    EXPECT_EQ(caretRecord(), 5);
}

TEST_F(EditingTest, UndoRestoresTheLatestDeletionAndSaves)
{
    QStringList bodies;
    for (int i = 0; i < 6; ++i)
        bodies << QStringLiteral("R%1\r\nEvent: 2024-04-0%2 10:00").arg(i).arg(i + 1);
    openWith(bodies);
    select({3});
    DeleteRecords();
    // The second deletion is a single undo state holding 5 and 1, in that order.
    select({5, 1});
    DeleteRecords();

    // Undoing puts back the latest deletion with its events, saves the file, and puts the caret on
    // 5, the first record of that state.
    state.RecordUndo.UndoCurrent();
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(5)));
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(1)));
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(3)));
    EXPECT_TRUE(eventRecords(state).contains(5));
    EXPECT_TRUE(eventRecords(state).contains(1));
    EXPECT_FALSE(state.list.Modified); // saved
    EXPECT_EQ(caretRecord(), 5);

    state.RecordUndo.UndoCurrent();
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(3)));
    EXPECT_EQ(eventRecords(state).count(3), 1);
    // With nothing left to undo, a further undo must not add a second event for record 3.
    state.RecordUndo.UndoCurrent();
    EXPECT_EQ(eventRecords(state).count(3), 1);

    // Saved: the file has every record live.
    reopen();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(i))) << i;
}

TEST_F(EditingTest, UndoDataSkipsPiecesThatAreNoRecords)
{
    openWith({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    state.list.Records[0].prepend(QChar(u'\0'));
    state.list.Records[2].prepend(QChar(u'\0'));
    // Only "2" names a deleted record. "x", "-1" and "99" are skipped, and record 0 stays deleted
    // because it is not named.
    UndoDeletion(QStringLiteral("x 2 -1 99"));
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(0)));
    EXPECT_FALSE(state.list.IsRecordDeleted(RecordIndex(2)));
}

TEST_F(EditingTest, DeletionsToUndoDoNotOutliveTheDatabase)
{
    openWith({QStringLiteral("A"), QStringLiteral("B")});
    select({1});
    DeleteRecords();
    ASSERT_EQ(state.RecordUndo.UndoCol().size(), 1);

    // Another database opens: Ctrl+Z must not restore its record 1.
    const QString other = dir.filePath(QStringLiteral("other.dat"));
    state.ResetDatabaseState();
    // Both records of the other database start deleted, so a stale undo could only show itself by
    // restoring its record 1.
    state.list.Records = {QChar(u'\0') + QStringLiteral("X\t") + VbDate::DateToStamp(45000.0),
                          QChar(u'\0') + QStringLiteral("Y\t") + VbDate::DateToStamp(45000.0)};
    ASSERT_EQ(mdlMain::SaveDatabase(std::nullopt, other, Password), other);
    mdlMain::OpenDatabase(other, Password, false);
    EXPECT_TRUE(state.RecordUndo.UndoCol().isEmpty());
    state.RecordUndo.UndoCurrent();
    EXPECT_TRUE(state.list.IsRecordDeleted(RecordIndex(1)));

    // Compaction renumbers: the deletions recorded before it go.
    mdlMain::OpenDatabase(path(), Password, false);
    // Record C is appended in memory only, to give a third record to delete.
    state.list.Records.append(QStringLiteral("C\t") + VbDate::DateToStamp(45000.0));
    select({2});
    DeleteRecords();
    ASSERT_FALSE(state.RecordUndo.UndoCol().isEmpty());
    // The fourth argument is true here, for the compaction named above. The save returns the
    // database's own path and leaves no undo state behind.
    ASSERT_EQ(mdlMain::SaveDatabase(std::nullopt, QString(), std::nullopt, true), path());
    EXPECT_TRUE(state.RecordUndo.UndoCol().isEmpty());
}

// Reminders with an injected clock.
class RemindersTest : public EditingTest {
protected:
    // Appends an event for the record with no Event line in its text, so the check can be tested
    // on its own.
    void addEvent(double runDate, int record)
    {
        clsEvent event;
        event.RunDate = runDate;
        event.DataId = RecordIndex(record);
        state.indexes.Events.append(event);
    }
    // A time on the fixture's day, as a VbDate value.
    static double at(int hour, int minute, int second = 0)
    {
        return VbDate::fromDateTime(QDate(2024, 3, 10), QTime(hour, minute, second));
    }
    // Sets the password and path without opening any file, so the state counts as unlocked.
    // Records R0 and up are listed in RecOrder in number order.
    void unlockedWith(int records)
    {
        state.MasterPassword = Password;
        state.DatabasePath = path();
        for (int i = 0; i < records; ++i)
            state.list.Records << QStringLiteral("R%1\t").arg(i) + VbDate::DateToStamp(45000.0);
        for (int i = 0; i < records; ++i)
            state.list.RecOrder.add(RecordIndex(i));
    }
};

TEST_F(RemindersTest, DueAfterTheCutoffUpToNow)
{
    unlockedWith(4);
    state.EventCutoff = at(9, 0);
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 30, 0));
    const struct {
        double runDate;
        bool due;
    } cases[] = {
        {at(9, 0), false},        // exactly at the cut-off
        {at(9, 0, 1), true},      // just after it
        {at(9, 30), true},        // the current minute at second 0
        {at(9, 30, 1), false},    // one second later
        {std::numeric_limits<double>::quiet_NaN(), false},
        {1e300, false},
        {0, false},
    };
    for (const auto &c : cases) {
        state.indexes.Events.clear();
        addEvent(c.runDate, 1);
        main.Mode = WindowMode::Main;
        EXPECT_EQ(CheckEvents(false), c.due) << c.runDate;
        // Show is set exactly for the events found due.
        EXPECT_EQ(state.indexes.Events.first().Show, c.due);
    }
}

TEST_F(RemindersTest, TickChecksWhenTheMinuteChanges)
{
    unlockedWith(2);
    addEvent(at(9, 31), 1);
    // Empty until the first tick, which only stores its minute and reports nothing.
    std::optional<qint64> lastMinute;
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 30, 58));
    EXPECT_FALSE(CheckEventsAtMinute(lastMinute)) << "the first tick notes its minute";
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 30, 59));
    EXPECT_FALSE(CheckEventsAtMinute(lastMinute));
    EXPECT_FALSE(state.indexes.Events.first().Show);
    // The tick at second 0 came late: second 1 of the new minute still checks.
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 31, 1));
    EXPECT_TRUE(CheckEventsAtMinute(lastMinute));
    EXPECT_EQ(played, QStringList{soundFile});
    EXPECT_TRUE(state.indexes.Events.first().Show);
    for (const int second : {2, 30, 59}) {
        now = QDateTime(QDate(2024, 3, 10), QTime(9, 31, second));
        // Later ticks in the same minute do not check again, so the sound plays only once.
        EXPECT_FALSE(CheckEventsAtMinute(lastMinute)) << second;
    }
    EXPECT_EQ(played.size(), 1);
}

TEST_F(RemindersTest, TickAtSecondZeroOfEachMinuteChecksOnce)
{
    unlockedWith(2);
    addEvent(at(9, 33), 1);
    std::optional<qint64> lastMinute;
    int checks = 0;
    for (int minute = 30; minute <= 33; ++minute) {
        for (const int second : {0, 1, 59}) {
            now = QDateTime(QDate(2024, 3, 10), QTime(9, minute, second));
            checks += CheckEventsAtMinute(lastMinute) ? 1 : 0;
        }
    }
    // Ticks in minutes 30 to 32 find nothing due. Only the first tick of minute 33 returns true,
    // so exactly one check and one sound count.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(played, QStringList{soundFile});
}

TEST_F(RemindersTest, TwoDueInOneMinuteNotifyOnce)
{
    unlockedWith(5);
    addEvent(at(9, 29), 1);
    addEvent(at(9, 29, 30), 3);
    addEvent(at(11, 0), 4);
    now = QDateTime(QDate(2024, 3, 10), QTime(9, 30, 0));
    ASSERT_TRUE(CheckEvents(false));
    // Both due records go to the top, the later-dated 3 above 1. The 11:00 event is not due.
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(3));
    EXPECT_EQ(state.list.RecOrder.at(1), RecordIndex(1));
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(view.raised, 1);
    // The list of reminders, the latest date first, the caret on the latest one due.
    EXPECT_EQ(records.sort.SortMode, mdlMain::ListMode::Reminders);
    // The reminders list includes the event not yet due and runs from the latest date down, while
    // the caret goes to 3, the latest one due.
    EXPECT_EQ(records.model().ShownRecordNumbers, (QList<int>{4, 3, 1}));
    EXPECT_EQ(caretRecord(), 3);

    // Nothing new: nothing notified.
    EXPECT_FALSE(CheckEvents(false));
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(view.raised, 1);
}

TEST_F(RemindersTest, SilentCheckListsWithoutTouchingAnything)
{
    unlockedWith(3);
    addEvent(at(12, 0), 2);
    addEvent(at(8, 0), 0);
    const QList<RecordIndex> order = state.list.RecOrder.items();
    // With true, only the list is shown: RecOrder and Show stay untouched, no sound plays and the
    // window is not raised. The caret still goes to record 0, whose 08:00 event is due.
    EXPECT_TRUE(CheckEvents(true));
    EXPECT_EQ(state.list.RecOrder.items(), order);
    EXPECT_FALSE(state.indexes.Events.at(1).Show);
    EXPECT_EQ(records.model().ShownRecordNumbers, (QList<int>{2, 0}));
    EXPECT_EQ(caretRecord(), 0);
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(view.raised, 0);

    // With no reminder at all a silent check still lists.
    state.indexes.Events.clear();
    EXPECT_TRUE(CheckEvents(true));
    // With no events the result is still an empty Array list.
    EXPECT_EQ(records.ShownList.kind, mdlMain::ViewList::Kind::Array);
    EXPECT_TRUE(records.ShownList.records.isEmpty());
    EXPECT_TRUE(records.model().ShownRecordNumbers.isEmpty());
}

TEST_F(RemindersTest, LockedDatabaseShowsTheNotice)
{
    // The locked road: bare dates of the reminder block, nothing loaded.
    addEvent(at(9, 0), 0);
    addEvent(at(9, 15), 0);
    addEvent(at(10, 0), 0);
    main.Mode = WindowMode::Lock;
    ASSERT_TRUE(CheckEvents(false));
    EXPECT_TRUE(state.EventsDue);
    EXPECT_EQ(view.lockNotice, mdlLocalize::Translate(Msg::RemindersDue, 2));
    EXPECT_EQ(view.raised, 1);
    EXPECT_EQ(played.size(), 1);
    // Nothing is loaded or changed in the locked state.
    EXPECT_TRUE(state.list.RecOrder.isEmpty());
    EXPECT_FALSE(state.list.Modified);
    // The next check clears the flag.
    EXPECT_FALSE(CheckEvents(false));
    EXPECT_FALSE(state.EventsDue);
}

TEST_F(RemindersTest, OtherModesOnlyMarkNotified)
{
    unlockedWith(2);
    addEvent(at(9, 0), 1);
    // In Edit mode the due event is only marked as shown: nothing is listed, no sound plays and
    // the editor stays open.
    main.Mode = WindowMode::Edit;
    EXPECT_TRUE(CheckEvents(false));
    EXPECT_TRUE(state.indexes.Events.first().Show);
    // Nothing is listed: the editor stays.
    EXPECT_TRUE(records.model().ShownRecordNumbers.isEmpty());
    EXPECT_EQ(main.Mode, WindowMode::Edit);
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(RemindersTest, SoundFollowsItsSettings)
{
    mdlINI::SetOption(QStringLiteral("EventsSound"), 0);
    // With EventsSound at 0 nothing plays; with it at 1 and a missing file nothing plays either.
    // Only the existing file is played.
    PlayEventSound();
    mdlINI::SetOption(QStringLiteral("EventsSound"), 1);
    mdlINI::SetOption(QStringLiteral("EventsSoundFile"), dir.filePath(QStringLiteral("missing.wav")));
    PlayEventSound();
    EXPECT_TRUE(played.isEmpty());
    mdlINI::SetOption(QStringLiteral("EventsSoundFile"), soundFile);
    PlayEventSound();
    EXPECT_EQ(played, QStringList{soundFile});
}

// By default the program's own tone beside the program is played.
TEST_F(RemindersTest, DefaultSoundIsTheShippedTone)
{
    // With no EventsSoundFile setting, the path played is event.wav in the program folder.
    ASSERT_TRUE(settings.settings().remove(QStringLiteral("EventsSoundFile")));
    PlayEventSound();
    const QString shipped = api::ProgramFolder() + QStringLiteral("/event.wav");
    ASSERT_EQ(played, QStringList{shipped});
    const QByteArray wave = TestSupport::readAll(shipped);
    EXPECT_TRUE(wave.startsWith("RIFF"));
    // A WAVE file starts with "RIFF", and the form type "WAVE" follows at bytes 8 to 11.
    EXPECT_EQ(wave.mid(8, 4), QByteArray("WAVE"));
}

TEST_F(RemindersTest, AcknowledgedRemindersAreNotDueAgainNorWritten)
{
    openWith({QStringLiteral("Call\r\nEvent: 2024-03-10 09:00"), QStringLiteral("Later\r\nEvent: 2024-03-10 18:00")});
    ASSERT_EQ(state.indexes.Events.size(), 2);
    // Acknowledging moves EventCutoff to now (09:30).
    AcknowledgeEvents();
    EXPECT_EQ(state.EventCutoff, VbDate::Now());
    // Show is cleared by hand, so only the cutoff can keep these events from being due again.
    for (clsEvent &event : state.indexes.Events)
        event.Show = false;
    main.Mode = WindowMode::Main;
    EXPECT_FALSE(CheckEvents(false));

    // The block holds only the later reminder: the locked road sees one date.
    state.ResetDatabaseState();
    // Reopened locked, the reminder block holds only the 18:00 event; the 09:00 one, at or before
    // the cutoff, was not written.
    mdlMain::OpenDatabase(path(), QString(), false);
    ASSERT_EQ(state.indexes.Events.size(), 1);
    EXPECT_EQ(state.indexes.Events.first().RunDate, at(18, 0));
}

} // namespace
