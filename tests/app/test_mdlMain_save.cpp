/*
 * Tests that mdlMain::SaveDatabase reports its outcome to the user. A success clears the modified
 * flag, puts the capitalised Saved text in the status line and updates the backup icon and tip. A
 * failure shows one message box and leaves the list modified, and a locked database is neither
 * written nor reported. A compacting save drops deleted records, so the records view must list the
 * renumbered records again. Each test runs in a fresh application context with a temporary folder,
 * a fixed clock and a recording main view installed as the window side.
 */
#include "app/mdlMain_database.h"

#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Password = QStringLiteral("Tr0ub4dor&3 staple");

// Builds one record line: the body, a tab, then the stamp of one fixed date, so every record in
// these tests carries the same date.
QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45306.25);
}

// Saves through application control with the window as a recording view.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fixed clock gives repeatable results to anything the save derives from the current
        // time.
        main.clock = [] { return 10.0; };
        // Loads language 0 so the expected texts below come from the same table the program uses.
        mdlLocalize::LoadLanguage(0);
        // A path and a master password make the database open and writable; clearing the password
        // later is what makes it locked.
        db.DatabasePath = path();
        db.MasterPassword = Password;
    }

    QString path() const { return dir.filePath(QStringLiteral("notes.dat")); }

    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    QTemporaryDir dir;
    AppContextGuard ctx;
    MainState &main = ctx->main;
    TestSupport::NullMainView view;
    // Installs the recording view as the main window's views for the fixture's lifetime, so status
    // and backup-icon calls made by the save land in view.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    RecordsView &records = ctx->recordsView;
};

TEST_F(SaveTest, SavedIsShownInTheStatusLineAndTheBackupIconFollows)
{
    db.list.Records = {record(QStringLiteral("a"))};
    db.list.Modified = true;
    // With no arguments the save goes to DatabasePath and returns that path; an empty return means
    // nothing was written.
    ASSERT_EQ(mdlMain::SaveDatabase(), path());
    EXPECT_FALSE(db.list.Modified);
    EXPECT_EQ(view.lastStatus(), api::Capitalize(mdlLocalize::Translate(Msg::Saved)));
    EXPECT_EQ(view.backupIcon, BackupIconKind::Due);
    EXPECT_EQ(view.backupTip, mdlLocalize::Translate(Msg::BackupOffTip));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SaveTest, FailureIsToldInAMessageBoxAndKeepsTheChanges)
{
    const QString unreachable = dir.filePath(QStringLiteral("missing/folder/x.dat"));
    db.list.Records = {record(QStringLiteral("a"))};
    // The folders in this path do not exist, so the file cannot be created and the empty result
    // signals the failure.
    EXPECT_TRUE(mdlMain::SaveDatabase(std::nullopt, unreachable).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text,
              mdlLocalize::Translate(Msg::CannotCreateDatabase, api::CompactPath(unreachable, true)));
    EXPECT_TRUE(db.list.Modified);
    EXPECT_TRUE(view.status.isEmpty());
    EXPECT_EQ(view.backupTip, mdlLocalize::Translate(Msg::BackupOffTip));

    // A locked database is not written and nothing is said.
    boxes.shown.clear();
    db.MasterPassword.clear();
    EXPECT_TRUE(mdlMain::SaveDatabase().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The first save aimed at another path, so nothing may exist at the default path after the
    // locked attempt either.
    EXPECT_FALSE(QFile::exists(path()));
}

// A compacting save renumbers the records: the view lists them anew.
TEST_F(SaveTest, CompactedRecordsAreListedAnew)
{
    // The leading NUL marks "gone" as deleted. A plain save keeps it, so four entries stay in the
    // list while only three notes are shown.
    db.list.Records = {record(QStringLiteral("a")), QChar(u'\0') + record(QStringLiteral("gone")),
                       record(QStringLiteral("b")), record(QStringLiteral("c"))};
    ASSERT_EQ(mdlMain::SaveDatabase(), path());
    records.SortList();
    ASSERT_EQ(records.NoteCount(), 3);
    // Before compacting, c is entry 3 (a = 0, gone = 1, b = 2, c = 3).
    ASSERT_TRUE(records.model().ShownRecordNumbers.contains(3));
    // The fourth argument asks for a compacting save. It leaves a, b, c at 0, 1, 2, so number 3
    // must vanish from the shown numbers.
    ASSERT_EQ(mdlMain::SaveDatabase(std::nullopt, QString(), std::nullopt, true), path());
    EXPECT_EQ(db.list.Records.size(), 3);
    EXPECT_EQ(records.NoteCount(), 3);
    EXPECT_FALSE(records.model().ShownRecordNumbers.contains(3));
}

} // namespace
