#include "app/mdlMain_database.h"

#include "BuildSettings.h"
#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_startup.h"
#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"
#include "common/OpenDatabaseFile.h"
#include "database/DatabaseState.h"
#include "foundation/Crypto.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString Password = QStringLiteral("Tr0ub4dor&3 staple");
// 2024-01-15 12:00:00 local time.
const QDateTime FixedNow(QDate(2024, 1, 15), QTime(12, 0));

QString record(const QString &body, double date = 45306.25)
{
    return body + u'\t' + VbDate::DateToStamp(date);
}

// The lock panel and the records view as the open leaves them.
class OpenView : public TestSupport::NullMainView {
public:
    QString lockError;
    QString prompt;
    QString loadingText;
    QString retryPath;
    QString lockNotice;
    bool passwordEntryEnabled = true;
    int resets = 0;
    int searchListFills = 0;
    std::function<void()> whileLoading;

    void resetOpenWindow() override
    {
        ++resets;
        lockError.clear();
    }
    void setLockError(const QString &text) override { lockError = text; }
    void setPasswordEntryEnabled(bool enabled) override { passwordEntryEnabled = enabled; }
    void retryMissingFile(const QString &path) override { retryPath = path; }
    void showLockPrompt(const QString &text) override { prompt = text; }
    void showLockNotice(bool show, const QString &text) override { lockNotice = show ? text : QString(); }
    void FillSearchList() override { ++searchListFills; }
    void showLoadingText(const QString &text) override
    {
        loadingText = text;
        if (whileLoading)
            whileLoading();
    }
};

// Opens through application control with the window as a recording view.
class OpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(db);
        main.clock = [] { return 10.0; };
        VbDate::setClock([] { return FixedNow; });
        mdlLocalize::LoadLanguage(0);
    }
    void TearDown() override
    {
        VbDate::setClock({});
    }

    QString path(const QString &name = QStringLiteral("notes.dat")) const { return dir.filePath(name); }

    // The lock panel's prompt: the name of the file it unlocks over the request for its password.
    static QString promptFor(const QString &file, bool quickPin = false)
    {
        return QFileInfo(file).fileName() + QLatin1Char('\n')
               + mdlLocalize::Translate(Msg::EnterPassword, quickPin ? mdlLocalize::Translate(Msg::OrQuickPin) : QString());
    }

    // Writes a database with the given records and forgets it again.
    void create(const QStringList &recordTexts, const QString &name = QStringLiteral("notes.dat"),
                const QString &password = Password)
    {
        db.ResetDatabaseState();
        db.list.Records = recordTexts;
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(name), password, false, true).path, path(name));
        db.ResetDatabaseState();
    }

    WindowMode mode() const { return main.Mode; }

    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    QTemporaryDir dir;
    AppContextGuard ctx;
    MainState &main = ctx->main;
    OpenView view;
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    mdlMain::SearchState &searches = ctx->searches;
    StartupState &startup = ctx->startup;
    DatabaseState &db = ctx->database;
    RecordsView &records = ctx->recordsView;
};

TEST_F(OpenTest, UnlockedDatabaseListsItsRecords)
{
    create({record(QStringLiteral("Bank\r\nLogin: jane")), record(QStringLiteral("Mail"))});
    view.lockError = QStringLiteral("left over");
    mdlMain::OpenDatabase(path(), Password, true);
    EXPECT_EQ(view.resets, 1);
    EXPECT_TRUE(view.lockError.isEmpty());
    EXPECT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, Password);
    EXPECT_TRUE(view.status.contains(
        api::Capitalize(mdlLocalize::Translate(Msg::DatabaseCaption, api::CompactPath(path(), true)))));
    const qint64 length = QFileInfo(path()).size();
    EXPECT_EQ(view.loadingText, QStringLiteral("   ") + Database::LoadingText(length));
    EXPECT_EQ(records.NoteCount(), 2);
    EXPECT_EQ(view.searchListFills, 1);
    EXPECT_FALSE(db.OpenInProgress);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The quick PIN of this password is kept for the database.
    EXPECT_EQ(db.QuickPin, mdlMain::GetQuickPin());
    EXPECT_EQ(db.QuickPinPath, path());
}

// Opening loads the database's own saved searches and refills the drop-down list, also when
// the database has none: the previous database's list goes.
TEST_F(OpenTest, OpeningLoadsTheDatabasesSearches)
{
    db.list.Records = {record(QStringLiteral("a"))};
    db.header.DatabaseId = QStringLiteral("X1");
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password).path, path());
    db.header.DatabaseId = QStringLiteral("X2");
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(QStringLiteral("other.dat")), Password).path,
              path(QStringLiteral("other.dat")));
    mdlINI::SetOption(QStringLiteral("Search_X1"), Crypto::EncryptToHex(QStringLiteral("bank|shop|"), Password));
    db.ResetDatabaseState();

    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_EQ(searches.SearchHistory.items(), QList<QString>({"bank", "shop"}));
    EXPECT_EQ(view.searchListFills, 1);
    mdlMain::OpenDatabase(path(QStringLiteral("other.dat")), Password, false);
    EXPECT_TRUE(searches.SearchHistory.isEmpty());
    EXPECT_EQ(view.searchListFills, 2);
}

// An empty database shows its empty list in the display order, and the window comes up.
TEST_F(OpenTest, EmptyDatabaseShowsItsEmptyList)
{
    create({});
    mdlMain::OpenDatabase(path(), Password, true);
    EXPECT_EQ(db.MasterPassword, Password);
    EXPECT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(records.sort.SortMode, 1);
    EXPECT_EQ(records.NoteCount(), 0);
}

// Reminders at or after the cut-off are read from the block while the database stays locked,
// and the lock panel tells how many are due.
TEST_F(OpenTest, LockedOpenChecksTheRemindersOfTheBlock)
{
    db.list.Records = {record(QStringLiteral("Dentist\r\nEvent: 2024-01-20 10:00"))};
    db.EventCutoff = 45300.0;
    for (const double date : {45299.0, 45306.25, 45400.5}) {
        clsEvent event;
        event.RunDate = date;
        db.indexes.Events.append(event);
    }
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password).path, path());
    db.ResetDatabaseState();

    mdlMain::OpenDatabase(path(), QStringLiteral("  "), false);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    ASSERT_EQ(db.indexes.Events.size(), 2);
    // The first date is due, the second one is later.
    EXPECT_TRUE(db.EventsDue);
    EXPECT_EQ(view.lockNotice, mdlLocalize::Translate(Msg::RemindersDue, 1));
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_TRUE(view.lockError.isEmpty());
    EXPECT_TRUE(view.passwordEntryEnabled);
    EXPECT_EQ(view.prompt, promptFor(path()));
}

TEST_F(OpenTest, FailuresAreToldOnTheLockPanel)
{
    create({record(QStringLiteral("Login: jane"))});
    ASSERT_TRUE(TestSupport::writeAll(path(QStringLiteral("short.dat")), "0123456789"));
    const struct {
        const char *name;
        QString file;
        QString password;
        QString error;
        bool entryEnabled;
        QString retry;
    } cases[] = {
        {"wrong password", path(), QStringLiteral("wrong"), mdlLocalize::Translate(Msg::WrongPassword), true, {}},
        {"too short", path(QStringLiteral("short.dat")), Password,
         mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("short.dat")), true, {}},
        {"missing", path(QStringLiteral("gone.dat")), Password,
         mdlLocalize::Translate(Msg::FileNotFound, api::CompactPath(path(QStringLiteral("gone.dat")), true)), false,
         path(QStringLiteral("gone.dat"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.prompt.clear();
        view.retryPath.clear();
        mdlMain::OpenDatabase(c.file, c.password, false);
        EXPECT_EQ(view.lockError, c.error);
        EXPECT_EQ(mode(), WindowMode::Lock);
        EXPECT_EQ(view.passwordEntryEnabled, c.entryEnabled);
        EXPECT_EQ(view.retryPath, c.retry);
        EXPECT_EQ(view.prompt, promptFor(c.file));
        EXPECT_TRUE(db.MasterPassword.isEmpty());
        EXPECT_FALSE(db.OpenInProgress);
    }

    // No file named at all: the start page.
    mdlMain::OpenDatabase(QString(), QString(), false);
    EXPECT_EQ(mode(), WindowMode::Start);
}

// The prompt offers the quick PIN while one is kept; a wrong password costs it.
TEST_F(OpenTest, ThePromptOffersTheQuickPinWhileOneIsKept)
{
    create({record(QStringLiteral("a"))});
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_NE(db.QuickPin, 0);
    const QString pin = QString::number(db.QuickPin);

    mdlMain::OpenDatabase(path(), QString(), false);
    EXPECT_EQ(view.prompt, promptFor(path(), true));
    mdlMain::OpenDatabase(path(), pin, false);
    EXPECT_EQ(db.MasterPassword, Password);

    mdlMain::OpenDatabase(path(), QStringLiteral("wrong"), false);
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());
    EXPECT_TRUE(db.QuickPinPath.isEmpty());
    EXPECT_EQ(view.prompt, promptFor(path()));

    // A wrong PIN costs it as well, with the password and the database it stood for.
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_NE(db.QuickPin, 0);
    const QString wrongPin = db.QuickPin == 9999 ? QStringLiteral("1111") : QStringLiteral("9999");
    mdlMain::OpenDatabase(path(), wrongPin, false);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());
    EXPECT_TRUE(db.QuickPinPath.isEmpty());
}

// Without a window (start-up, exit) the failure of an open and the status line's messages go to
// the standard error.
TEST_F(OpenTest, WithoutAWindowReportsGoToTheStandardError)
{
    const WindowSideGuard noWindow{WindowSide{}};
    testing::internal::CaptureStderr();
    mdlMain::OpenDatabase(path(QStringLiteral("missing.dat")), Password, false);
    mdlMain::ShowStatus(QStringLiteral("settings not written"), true, false);
    const QString written = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(written.contains(mdlLocalize::Translate(Msg::FileNotFound, api::CompactPath(path(QStringLiteral("missing.dat")), true))))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Settings not written"))) << written.toStdString();
    EXPECT_TRUE(view.lockError.isEmpty());
}

// In test mode (switch "/t") the test database opens with the test password.
TEST_F(OpenTest, TestModeOpensTheTestDatabase)
{
    create({record(QStringLiteral("t"))}, QStringLiteral("tavik.dat"), QString::fromUtf8(BuildSettings::TestPassword));
    mdlMain::OpenDatabase(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"), false);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    startup.TestSwitch = true;
    mdlMain::OpenDatabase(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"), false);
    EXPECT_EQ(db.MasterPassword, QString::fromUtf8(BuildSettings::TestPassword));
}

// Events that run while the records load can neither save nor open another database.
TEST_F(OpenTest, OpenIsNotReentrant)
{
    create({record(QStringLiteral("a")), record(QStringLiteral("b"))});
    create({record(QStringLiteral("other"))}, QStringLiteral("other.dat"));
    const QByteArray before = TestSupport::readAll(path());
    view.whileLoading = [this] {
        EXPECT_TRUE(mdlMain::SaveDatabase().isEmpty());
        mdlMain::OpenDatabase(path(QStringLiteral("other.dat")), Password, false);
    };
    mdlMain::OpenDatabase(path(), Password, false);
    view.whileLoading = nullptr;
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(db.DatabasePath, path());
    EXPECT_EQ(db.list.Records.size(), 2);
    EXPECT_EQ(view.resets, 1);
    // The refused save is retried by the next one.
    EXPECT_TRUE(db.list.Modified);
    EXPECT_EQ(mdlMain::SaveDatabase(), path());
    EXPECT_FALSE(db.list.Modified);
}

// A large database shows its busy text on the lock panel before its long decryption.
TEST_F(OpenTest, LongOpenShowsTheBusyTextOnTheLockPanel)
{
    QStringList texts;
    for (int i = 0; i < 64; ++i)
        texts.append(record(QStringLiteral("Note %1\r\n").arg(i) + QString(33000, QChar(u'a' + i % 26))));
    create(texts);
    const qint64 length = QFileInfo(path()).size();
    ASSERT_GT(length, qint64(4) << 20);
    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_EQ(view.lockError, Database::LoadingText(length));
    EXPECT_EQ(db.list.Records, texts);
}

// One damaged byte is told in a message box once the database is shown, and only once: the
// same damage at the next unlock and after a save is not told again and is copied once; a
// different damage is told again and replaces the copy.
TEST_F(OpenTest, DamageIsToldInAMessageBoxOnce)
{
    const QStringList texts{record(QStringLiteral("Bank")), record(QStringLiteral("Mail")), record(QStringLiteral("Shop"))};
    create(texts);
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_TRUE(boxes.shown.isEmpty());
    QByteArray bytes = TestSupport::readAll(path());
    const qint64 recordsAt = DatabaseFile::SectionTableBytes + 2 * DatabaseFile::buildHeaderText(db.header).size();
    const qint64 separatorAt = recordsAt + 2 * texts.at(0).size();
    const qint64 lastTabAt = recordsAt + 2 * (DatabaseFile::joinRecords(texts).size() - 5);
    bytes[separatorAt] = char(bytes.at(separatorAt) ^ 0x10);
    ASSERT_TRUE(TestSupport::writeAll(path(), bytes));
    const QStringList oneCopy{QStringLiteral("notes.dat"), QStringLiteral("notes.dat.damaged")};
    const auto files = [this] { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); };

    for (int unlock = 0; unlock < 3; ++unlock) {
        SCOPED_TRACE(unlock);
        mdlMain::OpenDatabase(path(), QString(), false);
        mdlMain::OpenDatabase(path(), Password, false);
        EXPECT_EQ(db.MasterPassword, Password);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().text.contains(mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("1"))))
            << boxes.shown.first().text.toStdString();
        EXPECT_EQ(TestSupport::readAll(path(QStringLiteral("notes.dat.damaged"))), bytes);
        EXPECT_EQ(files(), oneCopy);
        EXPECT_FALSE(db.OpenInProgress);
        // A save keeps the record as it was read, damage and all.
        db.list.Modified = true;
        ASSERT_EQ(Database::WriteDatabase().path, path());
    }

    QByteArray again = TestSupport::readAll(path());
    again[lastTabAt] = char(again.at(lastTabAt) ^ 0x10);
    ASSERT_TRUE(TestSupport::writeAll(path(), again));
    mdlMain::OpenDatabase(path(), Password, false);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown.last().text.contains(mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("1, 2"))))
        << boxes.shown.last().text.toStdString();
    EXPECT_EQ(TestSupport::readAll(path(QStringLiteral("notes.dat.damaged"))), again);
    EXPECT_EQ(files(), oneCopy);
}

// With short passwords disallowed, a weak master password is questioned after the open; yes
// leads to the change of password.
TEST_F(OpenTest, WeakPasswordIsQuestioned)
{
    const QString weak = QStringLiteral("abc");
    create({record(QStringLiteral("a"))}, QStringLiteral("notes.dat"), weak);
    mdlINI::Settings().set(Setting::DisallowShortPasswords, true);
    boxes.answers = {MessageBoxAnswer::No};
    mdlMain::OpenDatabase(path(), weak, false);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.startsWith(mdlLocalize::Translate(Msg::PasswordTooWeak, 64)));
    EXPECT_EQ(mode(), WindowMode::Main);

    boxes.answers = {MessageBoxAnswer::Yes};
    mdlMain::OpenDatabase(path(), weak, false);
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(mode(), WindowMode::Change);

    boxes.shown.clear();
    mdlMain::OpenDatabase(path(), Password, false);
    create({record(QStringLiteral("a"))});
    mdlMain::OpenDatabase(path(), Password, false);
    EXPECT_TRUE(boxes.shown.isEmpty()) << "a strong password is not questioned";
}

} // namespace
