/*
 * Tests for the record commands that change order or content and then save: moving a selected
 * record to the top, and purging deleted records. Each test builds records in the shared app
 * context, writes or opens an encrypted file in a temporary folder, runs one command, and checks
 * memory, the shown list and a fresh reopen of the file. A fake desktop answers message boxes, so
 * the tests can check which prompts appear and what each answer does.
 */
#include "app/mdlMain_records.h"

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_lifecycle.h"
#include "database/Database.h"
#include "database/DatabaseState.h"

#include "common/FakeDesktop.h"
#include "common/OpenDatabaseFile.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MoveSelectedToTopTest : public ::testing::Test {
protected:
    // Runs before each test: the clock is pinned to 0 so every time the code reads is the same,
    // and the language is loaded before any message text is built.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(state);
        main.clock = [] { return 0.0; };
        mdlLocalize::LoadLanguage(0);
    }

    QTemporaryDir dir;
    // The references below bind into this context, so it must be declared first: members are
    // initialised in declaration order.
    AppContextGuard ctx;
    DatabaseState &state = ctx->database;
    MainState &main = ctx->main;
    RecordsView &view = ctx->recordsView;
    TestSupport::FakeDesktop desktop;
};

TEST_F(MoveSelectedToTopTest, MovesSavesAndListsAgain)
{
    const QString password = QStringLiteral("secret phrase");
    const QString path = dir.filePath(QStringLiteral("notes.dat"));
    // A known last-change date, so the test can check that the move and its save leave it
    // untouched.
    const double changed = 45000.5;
    const auto record = [](const char *body) {
        return QString::fromLatin1(body) + QLatin1Char('\t') + VbDate::DateToStamp(45306.25);
    };
    // The third record holds an Event line, so the event index gets an entry whose record index
    // must follow the move.
    state.list.Records = {record("a"), record("b"), record("c\r\nEvent: 2030-01-02")};
    state.list.RecOrder.add(RecordIndex(2));
    state.list.RecOrder.add(RecordIndex(0));
    state.indexes.IndexRecordEvent(state.list, RecordIndex(2));
    state.DatabasePath = path;
    state.MasterPassword = password;
    state.header.LastChangeDate = changed;

    // Number 3 names index 2: record "c" is appended as index 3, slot 2 is emptied, key 3 goes
    // first in RecOrder, and the event entry is moved to 3.
    mdlMain::MoveSelectedToTop(RecordIndex::fromNumber(3));
    EXPECT_FALSE(state.list.Modified); // saved
    EXPECT_EQ(state.header.LastChangeDate, changed);
    // Listed again in the display order, the moved record first.
    EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{3, 0, 1}));
    // The old key stays, pointing at the vacant slot.
    EXPECT_EQ(state.list.RecOrder.items(), (QList<RecordIndex>{RecordIndex(3), RecordIndex(2), RecordIndex(0)}));
    ASSERT_EQ(state.indexes.Events.size(), 1);
    EXPECT_EQ(state.indexes.Events.at(0).DataId, RecordIndex(3));

    // Clearing memory and reading the file back shows that the save held the vacant slot and the
    // new order.
    state.ResetDatabaseState();
    ASSERT_EQ(TestSupport::OpenDatabaseFile(path, password).result, Database::OpenResult::Opened);
    ASSERT_EQ(state.list.Records.size(), 4);
    EXPECT_TRUE(state.list.Records.at(2).isEmpty());
    EXPECT_EQ(state.list.GetRecordText(RecordIndex(3)), QStringLiteral("c\r\nEvent: 2030-01-02"));
    ASSERT_FALSE(state.list.RecOrder.isEmpty());
    EXPECT_EQ(state.list.RecOrder.at(0), RecordIndex(3));
    EXPECT_EQ(state.header.LastChangeDate, changed);

    // Outside the records: nothing moves, nothing is saved or listed.
    view.ForgetShownText();
    // With four records, numbers 0 and 5 both fall outside 1 to 4.
    for (const int number : {0, 5}) {
        mdlMain::MoveSelectedToTop(RecordIndex::fromNumber(number));
        EXPECT_EQ(state.list.Records.size(), 4);
        EXPECT_TRUE(view.model().ShownRecordNumbers.isEmpty());
    }
}

// "Move to Top" on a record that is not on top leaves a vacant slot. Locking and unlocking, the
// way the lock panel opens the database, shows no message, makes no copy of the file, and keeps
// the slot through the next save and open.
TEST_F(MoveSelectedToTopTest, VacantSlotOpensSilentlyAndIsKept)
{
    const QString password = QStringLiteral("secret phrase");
    const QString path = dir.filePath(QStringLiteral("notes.dat"));
    const auto record = [](const char *body) {
        return QString::fromLatin1(body) + QLatin1Char('\t') + VbDate::DateToStamp(45306.25);
    };
    state.list.Records = {record("a"), record("b"), record("c")};
    for (const int index : {2, 1, 0})
        state.list.RecOrder.add(RecordIndex(index));
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, password).path, path);
    state.ResetDatabaseState();
    mdlMain::OpenDatabase(path, password, false);
    ASSERT_EQ(state.MasterPassword, password);

    // Number 2 names index 1 ("b"), which moves to index 3 and leaves slot 1 empty.
    mdlMain::MoveSelectedToTop(RecordIndex::fromNumber(2));
    ASSERT_EQ(state.list.Records, (QStringList{record("a"), QString(), record("c"), record("b")}));
    // The pause is replaced with a no-op, so locking does not wait.
    mdlMain::Lifecycle().pause = [](int) {};
    for (int unlock = 0; unlock < 2; ++unlock) {
        SCOPED_TRACE(unlock);
        mdlMain::LockDatabase(false, false);
        ASSERT_TRUE(state.MasterPassword.isEmpty()) << "locked";
        mdlMain::OpenDatabase(path, password, false);
        EXPECT_EQ(state.MasterPassword, password);
        EXPECT_TRUE(desktop.boxes->shown.isEmpty());
        EXPECT_EQ(state.list.Records, (QStringList{record("a"), QString(), record("c"), record("b")}));
        // The shown list follows RecOrder {3, 2, 1, 0} but leaves out vacant slot 1.
        EXPECT_EQ(view.model().ShownRecordNumbers, (QList<int>{3, 2, 0}));
        // Saved again with the slot in it.
        state.list.MoveKeyToTop(RecordIndex(3));
        ASSERT_EQ(Database::WriteDatabase().path, path);
    }
    // The folder holds only the database, so no backup or recovery copy was made along the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// "Remove deleted records" asks; answered yes, the file is written without the deleted records and
// opened again with the same password, unlocked; answered no, nothing changes.
TEST_F(MoveSelectedToTopTest, PurgeDeletedRecordsSavesWithoutThemAndOpensAgain)
{
    const QString password = QStringLiteral("secret phrase");
    const QString path = dir.filePath(QStringLiteral("notes.dat"));
    const auto record = [](const char *body) {
        return QString::fromLatin1(body) + QLatin1Char('\t') + VbDate::DateToStamp(45306.25);
    };
    // The record starting with a NUL character counts as deleted, and a purge removes it.
    const QStringList written{record("a"), QChar(u'\0') + record("gone"), record("c")};
    state.list.Records = written;
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, password).path, path);
    state.ResetDatabaseState();
    mdlMain::OpenDatabase(path, password, false);
    ASSERT_EQ(state.list.Records, written);

    // Answering No shows exactly one box and leaves the records as written.
    desktop.boxes->answers = {MessageBoxAnswer::No};
    mdlMain::PurgeDeletedRecords();
    EXPECT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(state.list.Records, written);

    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    mdlMain::PurgeDeletedRecords();
    EXPECT_EQ(desktop.boxes->shown.size(), 2);
    const QStringList kept{record("a"), record("c")};
    EXPECT_EQ(state.list.Records, kept);
    EXPECT_EQ(state.MasterPassword, password) << "opened again, not locked";
    EXPECT_EQ(state.DatabasePath, path);
    // Reopening from disk confirms that the purge was saved, not just applied in memory.
    state.ResetDatabaseState();
    ASSERT_EQ(TestSupport::OpenDatabaseFile(path, password).result, Database::OpenResult::Opened);
    EXPECT_EQ(state.list.Records, kept);
}

} // namespace
