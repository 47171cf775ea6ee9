#include "database/Database.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseHooks.h"
#include "database/DatabaseState.h"

#include "BuildSettings.h"
#include "common/TestSupport.h"
#include "database/ModelContext.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "common/FakeDesktop.h"
#include "foundation/api_paths.h"
#include "platform/TerminationSignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Database;

namespace {

const QString Password = QStringLiteral("Tr0ub4dor&3 staple");
// 2024-01-15 12:00:00 local time.
const QDateTime FixedNow(QDate(2024, 1, 15), QTime(12, 0));

QString stamp(double date)
{
    return VbDate::DateToStamp(date);
}

QString record(const QString &body, double date = 45306.25)
{
    return body + QChar(u'\t') + stamp(date);
}

QString deleted(const QString &body)
{
    return QChar(u'\0') + record(body);
}

// Records what the database layer asks of the window.
class RecordingHooks : public DatabaseHooks {
public:
    QList<WindowMode> modes;
    QString lockError;
    QString status;
    QString prompt;
    QString loadingText;
    QString retryPath;
    QString lockNotice;
    int quickPin = 0;
    bool testSwitch = false;
    int sortListCalls = 0;
    QList<int> sortedListModes;
    int startPageCalls = 0;
    int changePasswordCalls = 0;
    std::function<void()> whileLoading;

    void SetMode(WindowMode mode, const QString &) override { modes.append(mode); }
    WindowMode Mode() const override { return modes.isEmpty() ? WindowMode::None : modes.last(); }
    void ShowStatus(const QString &text, bool, bool) override { status = text; }
    void ShowLockNotice(bool show, const QString &text) override
    {
        if (show)
            lockNotice = text;
    }
    void setLockError(const QString &text) override { lockError = text; }
    void showLockPrompt(const QString &text) override { prompt = text; }
    void retryMissingFile(const QString &path) override { retryPath = path; }
    void ShowSortedList(int mode, bool, bool, bool, int) override { sortedListModes.append(mode); }
    void SortList() override { ++sortListCalls; }
    void ShowStartPage(bool, bool) override { ++startPageCalls; }
    void ShowChangePassword() override { ++changePasswordCalls; }
    int GetQuickPin() override { return quickPin; }
    bool TestSwitch() override { return testSwitch; }
    void showLoadingText(const QString &text) override
    {
        loadingText = text;
        if (whileLoading)
            whileLoading();
    }
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.random = [] { return 0.5; };
        state.sleep = [this](int) { ++sleeps; };
        state.volumeRoots = [this] { return roots; };
        Database::setHooks(&shell);
        VbDate::setClock([] { return FixedNow; });
        mdlLocalize::LoadLanguage(0);
    }

    void TearDown() override
    {
        VbDate::setClock({});
        Database::setHooks(nullptr);
    }

    QString path(const QString &name = QStringLiteral("notes.dat")) const { return dir.filePath(name); }

    // Writes a database with the given records through the real writer.
    QString create(const QStringList &records, const QString &name = QStringLiteral("notes.dat"))
    {
        state.ResetDatabaseState();
        state.list.Records = records;
        const QString written = SaveDatabase(std::nullopt, path(name), Password, false, true);
        EXPECT_EQ(written, path(name));
        state.ResetDatabaseState();
        return written;
    }

    QTemporaryDir dir;
    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;
    RecordingHooks shell;
    SettingsStore &settings = ctx->settings;
    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    QStringList roots;
    int sleeps = 0;
};

// count records with enough text to make a file of several blocks.
QStringList numberedRecords(int count)
{
    QStringList records;
    for (int i = 0; i < count; ++i)
        records.append(record(QStringLiteral("Record %1 with some text to make the file larger").arg(i)));
    return records;
}

qint32 int32At(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

// A new empty database: the exact sizes, a decoy trailer, a private file.
TEST_F(DatabaseTest, NewEmptyDatabaseFile)
{
    state.header.DatabaseId.clear();
    ASSERT_EQ(SaveDatabase(QString(), path(), Password, false, true), path());
    const QByteArray file = TestSupport::readAll(path());
    ASSERT_EQ(file.size(), 944);
    EXPECT_GE(int32At(file, 940), 940);
    EXPECT_EQ(int32At(file, 936), 0);
    const QFileDevice::Permissions privateFile
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFileInfo(path()).permissions(), privateFile);
    EXPECT_EQ(state.header.DatabaseId.size(), 32);
    EXPECT_EQ(state.header.LastChangeDate, VbDate::Now());
    EXPECT_FALSE(state.list.Modified);

    OpenDatabase(path(), Password, true);
    EXPECT_TRUE(state.list.Records.isEmpty());
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.header.HeaderField1, QStringLiteral("1"));
    EXPECT_EQ(shell.sortedListModes, QList<int>{1});
    EXPECT_EQ(shell.startPageCalls, 1);
}

// Saving a shorter database over a longer file keeps its length and its stale bytes.
TEST_F(DatabaseTest, OverwriteKeepsStaleTail)
{
    QByteArray old(2000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = char(i * 7 + 3);
    ASSERT_TRUE(TestSupport::writeAll(path(), old));
    state.header.DatabaseId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    state.DatabasePath = path();
    state.MasterPassword = Password;
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), shared));
    ASSERT_EQ(SaveDatabase(QString()), path());
    EXPECT_EQ(QFileInfo(path()).permissions(), shared);
    const QByteArray file = TestSupport::readAll(path());
    ASSERT_EQ(file.size(), 2000);
    EXPECT_EQ(int32At(file, 1996), 940);
    EXPECT_EQ(file.mid(940, 1056), old.mid(940, 1056));

    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.header.DatabaseId, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
}

// Reminders at or after the cut-off go into the block, which an empty password reads alone.
TEST_F(DatabaseTest, ReminderBlockAndLockedOpen)
{
    state.list.Records = {record(QStringLiteral("Dentist\r\nEvent: 2024-01-20 10:00"))};
    state.EventCutoff = 45300.0;
    for (const double date : {45299.0, 45306.25, 45400.5}) {
        clsEvent event;
        event.RunDate = date;
        state.indexes.Events.append(event);
    }
    ASSERT_EQ(SaveDatabase(std::nullopt, path(), Password), path());
    const QByteArray file = TestSupport::readAll(path());
    const qint64 payload = file.size() - 4;
    EXPECT_EQ(int32At(file, payload - 4), 24);

    state.ResetDatabaseState();
    OpenDatabase(path(), QStringLiteral("  "), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_TRUE(state.list.Records.isEmpty());
    ASSERT_EQ(state.indexes.Events.size(), 2);
    EXPECT_EQ(state.indexes.Events.at(0).RunDate, 45306.25);
    EXPECT_EQ(state.indexes.Events.at(1).RunDate, 45400.5);
    EXPECT_EQ(state.indexes.Events.at(1).DataId, RecordIndex(0));
    // The reminder check ran on the lock road: the first date is due, the second one is later.
    EXPECT_TRUE(state.EventsDue);
    EXPECT_EQ(shell.lockNotice, mdlLocalize::Translate(Msg::RemindersDue, 1));
    EXPECT_EQ(shell.modes.last(), WindowMode::Lock);
    EXPECT_TRUE(shell.lockError.isEmpty());
    EXPECT_EQ(shell.prompt, mdlLocalize::Translate(Msg::EnterPassword, QString()));
}

// Records in every state survive a save and an open unchanged; the order comes back validated.
TEST_F(DatabaseTest, RecordsAndOrderRoundTrip)
{
    const QStringList records{
        record(QStringLiteral("Login: jane"), 45306.0),
        deleted(QStringLiteral("old")),
        QString(),
        record(QStringLiteral("Bank\r\nPIN*: 1234"), 45292.00300925926),
        QChar(u'\0') + QStringLiteral("\t") + stamp(0),
    };
    state.list.Records = records;
    for (const int i : {3, 0, 2})
        state.list.RecOrder.add(RecordIndex(i));
    state.list.RecOrder.add(RecordIndex(9)); // a key past the records, as a locked reminder leaves
    ASSERT_EQ(SaveDatabase(std::nullopt, path(), Password), path());

    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.list.Records, records);
    EXPECT_EQ(state.list.RecOrder.items(), (QList<RecordIndex>{RecordIndex(3), RecordIndex(0), RecordIndex(2)}));
    EXPECT_TRUE(state.indexes.SiteNames.count() >= 2);
}

TEST_F(DatabaseTest, Compaction)
{
    const auto r = [](int i) { return record(QString::number(i)); };
    const auto d = [](int i) { return deleted(QString::number(i)); };
    const auto idx = [](std::initializer_list<int> list) {
        QList<RecordIndex> out;
        for (const int i : list)
            out.append(RecordIndex(i));
        return out;
    };
    const struct {
        QStringList records;
        QList<RecordIndex> order;
        QStringList survivors;
        QList<RecordIndex> expectedOrder;
    } cases[] = {
        {{r(0), d(1), r(2), r(3)}, idx({3, 1, 0}), {r(0), r(2), r(3)}, idx({2, 0})},
        {{d(0), d(1)}, idx({1, 0}), {}, {}},
        {{d(0), QString(), d(2), r(3), r(4)}, idx({4, 1, 3, 0}), {QString(), r(3), r(4)}, idx({2, 0, 1})},
        {{r(0)}, idx({5}), {r(0)}, idx({5})},
    };
    for (const auto &c : cases) {
        const CompactedRecords compacted = CompactRecords(c.records, c.order);
        EXPECT_EQ(compacted.Records, c.survivors);
        EXPECT_EQ(compacted.order, c.expectedOrder);
    }

    // Through the writer: the file holds the survivors, no safety copy is left, memory follows.
    state.list.Records = {r(0), d(1), r(2), r(3)};
    for (const int i : {3, 1, 0})
        state.list.RecOrder.add(RecordIndex(i));
    state.DatabasePath = path();
    state.MasterPassword = Password;
    ASSERT_EQ(SaveDatabase(std::nullopt, path(), Password), path());
    ASSERT_EQ(SaveDatabase(std::nullopt, QString(), std::nullopt, true), path());
    EXPECT_FALSE(QFile::exists(SafetyCopyPath(path())));
    EXPECT_EQ(state.list.Records, (QStringList{r(0), r(2), r(3)}));
    EXPECT_EQ(state.list.RecOrder.items(), idx({2, 0}));
    EXPECT_EQ(shell.sortListCalls, 1);
    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.list.Records, (QStringList{r(0), r(2), r(3)}));
}

// Nothing is written without a password or a path; TouchDate alone moves the change date.
TEST_F(DatabaseTest, SaveGuardsAndTouchDate)
{
    state.list.Records = {record(QStringLiteral("a"))};
    EXPECT_TRUE(SaveDatabase(std::nullopt, path(), QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(SaveDatabase(std::nullopt, QString(), Password).isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(SaveDatabase(std::nullopt, dir.filePath(QStringLiteral("missing/folder/x.dat")), Password).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text,
              mdlLocalize::Translate(Msg::CannotCreateDatabase, api::CompactPath(dir.filePath(QStringLiteral("missing/folder/x.dat")), true)));
    EXPECT_TRUE(state.list.Modified);

    state.header.LastChangeDate = 40000.0;
    ASSERT_FALSE(SaveDatabase(std::nullopt, path(), Password, false, false).isEmpty());
    EXPECT_EQ(state.header.LastChangeDate, 40000.0);
    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.header.LastChangeDate, 40000.0);
    ASSERT_FALSE(SaveDatabase(std::nullopt, path(), Password, false, true).isEmpty());
    EXPECT_EQ(state.header.LastChangeDate, VbDate::Now());
}

// Opening outcomes: wrong password, damaged and short files, a missing file, a future cut-off.
TEST_F(DatabaseTest, OpenOutcomes)
{
    create({record(QStringLiteral("Login: jane"))});
    OpenDatabase(path(), QStringLiteral("wrong"), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_EQ(shell.lockError, mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_EQ(shell.modes.last(), WindowMode::Lock);
    EXPECT_TRUE(state.list.Records.isEmpty());

    const QByteArray good = TestSupport::readAll(path());
    const struct {
        const char *name;
        QByteArray bytes;
        QString message;
    } files[] = {
        {"32 bytes", good.left(32), mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("bad.dat"))},
        {"trailer 1", [&] { QByteArray b = good; qToLittleEndian<qint32>(1, b.data() + b.size() - 4); return b; }(),
         mdlLocalize::Translate(Msg::DatabaseDamaged)},
        {"image length not a multiple of 8", [&] {
             QByteArray b = good;
             b.insert(0, 'x');
             qToLittleEndian<qint32>(qint32(b.size() - 4), b.data() + b.size() - 4);
             return b;
         }(),
         mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("bad.dat"))},
        {"garbage", QByteArray(4096, '\x33'), mdlLocalize::Translate(Msg::WrongPassword)},
    };
    for (const auto &f : files) {
        ASSERT_TRUE(TestSupport::writeAll(path(QStringLiteral("bad.dat")), f.bytes));
        shell.lockError.clear();
        OpenDatabase(path(QStringLiteral("bad.dat")), Password, false);
        EXPECT_EQ(shell.lockError, f.message) << f.name;
        EXPECT_TRUE(state.MasterPassword.isEmpty()) << f.name;
    }

    OpenDatabase(path(QStringLiteral("gone.dat")), Password, false);
    EXPECT_EQ(shell.lockError, mdlLocalize::Translate(Msg::FileNotFound, api::CompactPath(path(QStringLiteral("gone.dat")), true)));
    EXPECT_EQ(shell.retryPath, path(QStringLiteral("gone.dat")));
    EXPECT_TRUE(state.DatabasePath.isEmpty());

    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(shell.modes.last(), WindowMode::Main);
    EXPECT_EQ(state.RecentFiles.first(), path());
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("Database")), path());
    EXPECT_EQ(state.indexes.ParamNames.count(), 1);
    EXPECT_GE(sleeps, 1); // opens in the same second wait
}

// The quick PIN stands for the kept password of its own database only.
TEST_F(DatabaseTest, QuickPin)
{
    create({record(QStringLiteral("a"))});
    shell.quickPin = 1234;
    OpenDatabase(path(), Password, false);
    ASSERT_EQ(state.QuickPin, 1234);

    OpenDatabase(path(), QStringLiteral("1234"), false);
    EXPECT_EQ(state.MasterPassword, Password);

    // Numbers as the runtime reads them are no PIN: four ASCII digits only.
    shell.quickPin = 12;
    for (const QString &entry : {QStringLiteral("12.0"), QStringLiteral(" 012"), QStringLiteral("1e01")}) {
        OpenDatabase(path(), Password, false);
        ASSERT_EQ(state.QuickPin, 12);
        OpenDatabase(path(), entry, false);
        EXPECT_TRUE(state.MasterPassword.isEmpty()) << qPrintable(entry);
    }
    shell.quickPin = 1234;
    OpenDatabase(path(), Password, false);

    // Another database does not take this PIN.
    create({record(QStringLiteral("b"))}, QStringLiteral("other.dat"));
    OpenDatabase(path(QStringLiteral("other.dat")), QStringLiteral("1234"), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_EQ(state.QuickPin, 0); // the wrong password costs the PIN

    OpenDatabase(path(), Password, false);
    OpenDatabase(path(), QStringLiteral("9999"), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_EQ(state.QuickPin, 0);
    EXPECT_EQ(shell.prompt, mdlLocalize::Translate(Msg::EnterPassword, QString()));

    OpenDatabase(path(), Password, false);
    ASSERT_EQ(state.QuickPin, 1234);
    mdlINI::Settings().set(QStringLiteral("disallowquickpin"), true);
    OpenDatabase(path(), QStringLiteral("1234"), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
}

// In test mode the test database opens with the test password.
TEST_F(DatabaseTest, TestShortcut)
{
    state.list.Records = {record(QStringLiteral("t"))};
    ASSERT_FALSE(SaveDatabase(std::nullopt, path(QStringLiteral("tavik.dat")),
                              QString::fromUtf8(BuildSettings::TestPassword))
                     .isEmpty());
    state.ResetDatabaseState();
    OpenDatabase(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"), false);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    shell.testSwitch = true;
    OpenDatabase(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"), false);
    EXPECT_EQ(state.MasterPassword, QString::fromUtf8(BuildSettings::TestPassword));
}

// A database of a removable volume that is gone is found on another mounted volume.
TEST_F(DatabaseTest, MissingFileOnAnotherVolume)
{
    const QString other = dir.filePath(QStringLiteral("media/jane/STICK2"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/notes")));
    create({record(QStringLiteral("a"))}, QStringLiteral("media/jane/STICK2/notes/db.dat"));
    roots = {dir.filePath(QStringLiteral("media/jane/EMPTY")), other};
    EXPECT_EQ(FindOnOtherVolume(QStringLiteral("/media/jane/STICK1/notes/db.dat"), roots),
              other + QStringLiteral("/notes/db.dat"));
    EXPECT_EQ(FindOnOtherVolume(QStringLiteral("/run/media/jane/STICK1/notes/db.dat"), roots),
              other + QStringLiteral("/notes/db.dat"));
    EXPECT_TRUE(FindOnOtherVolume(QStringLiteral("/home/jane/notes/db.dat"), roots).isEmpty());
    EXPECT_TRUE(FindOnOtherVolume(QStringLiteral("/media/jane/STICK1/other.dat"), roots).isEmpty());

    OpenDatabase(QStringLiteral("/media/jane/STICK1/notes/db.dat"), Password, false);
    EXPECT_EQ(state.DatabasePath, other + QStringLiteral("/notes/db.dat"));
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.RecentFiles.first(), other + QStringLiteral("/notes/db.dat"));
}

// Events that run while the records load can neither save nor open another database.
TEST_F(DatabaseTest, OpenIsNotReentrant)
{
    create({record(QStringLiteral("a")), record(QStringLiteral("b"))});
    create({record(QStringLiteral("other"))}, QStringLiteral("other.dat"));
    const QByteArray before = TestSupport::readAll(path());
    shell.whileLoading = [this] {
        EXPECT_TRUE(SaveDatabase().isEmpty());
        OpenDatabase(path(QStringLiteral("other.dat")), Password, false);
    };
    OpenDatabase(path(), Password, false);
    shell.whileLoading = nullptr;
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(state.DatabasePath, path());
    EXPECT_EQ(state.list.Records.size(), 2);
    // The refused save is retried by the next one.
    EXPECT_TRUE(state.list.Modified);
    EXPECT_EQ(SaveDatabase(), path());
    EXPECT_FALSE(state.list.Modified);
}

// A write that fails midway leaves the old file whole, reports it and keeps Modified.
TEST_F(DatabaseTest, FailedWriteKeepsOldFile)
{
    const QStringList records = numberedRecords(200);
    create(records);
    const QByteArray before = TestSupport::readAll(path());
    OpenDatabase(path(), Password, false);
    state.list.Records.append(record(QStringLiteral("new")));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit small = original;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString written = SaveDatabase();
    const QString compacted = SaveDatabase(std::nullopt, QString(), std::nullopt, true);
    const QString created = SaveDatabase(std::nullopt, path(QStringLiteral("new.dat")));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(compacted.isEmpty());
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(state.list.Modified);
    ASSERT_EQ(boxes.shown.size(), 3);
    // Each message names the system's reason.
    const QString tooLarge = QStringLiteral(" (") + qt_error_string(EFBIG) + QLatin1Char(')');
    EXPECT_EQ(boxes.shown.first().text,
              mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true)) + tooLarge);
    EXPECT_EQ(boxes.shown.last().text,
              mdlLocalize::Translate(Msg::CannotCreateDatabase, api::CompactPath(path(QStringLiteral("new.dat")), true))
                  + tooLarge);
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A save into a folder the user may not write names the system's reason, keeps the old file and
// keeps the changes marked for the next save.
TEST_F(DatabaseTest, SaveIntoAReadOnlyFolderNamesTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    create(numberedRecords(3));
    const QByteArray before = TestSupport::readAll(path());
    OpenDatabase(path(), Password, false);
    state.list.Records.append(record(QStringLiteral("new")));
    const QFileDevice::Permissions rights = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString written = SaveDatabase();
    ASSERT_TRUE(QFile::setPermissions(dir.path(), rights));

    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(state.list.Modified);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true))
                                            + QStringLiteral(" (") + qt_error_string(EACCES) + QLatin1Char(')'));
    EXPECT_EQ(TestSupport::readAll(path()), before);
}

// A process killed in the middle of a save leaves the previous file readable with every record.
TEST_F(DatabaseTest, CrashDuringSaveKeepsOldFile)
{
    const QStringList records = numberedRecords(300);
    create(records);
    OpenDatabase(path(), Password, false);
    state.list.Records.append(record(QStringLiteral("new")));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The kernel kills the process with SIGXFSZ at the first byte past the limit.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit small{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        static_cast<void>(SaveDatabase());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.list.Records, records);

    // Where the file system has no unnamed temporary files, the killed save left a named one;
    // the next save removes it. Either way nothing but the database stays.
    EXPECT_LE(api::LeftoverTemporaryFiles(path()).size(), 1);
    state.list.Records.append(record(QStringLiteral("after")));
    ASSERT_EQ(SaveDatabase(), path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A save removes what saves of earlier runs left beside the database (their safety copy and
// their temporary files), and nothing else: not another database's, not a user's own copies.
TEST_F(DatabaseTest, SaveRemovesLeftoversOfEarlierSaves)
{
    create({record(QStringLiteral("a"))});
    OpenDatabase(path(), Password, false);
    const QStringList leftovers{QStringLiteral("notes.dat.bac"), QStringLiteral("notes.dat.korvanlet-Ab12Cd"),
                                QStringLiteral("notes.dat.korvanlet-zzzzzz")};
    const QStringList kept{QStringLiteral("notes.dat"),
                           QStringLiteral("notes.dat.backup"),
                           QStringLiteral("notes.dat.korvanlet-Ab12C"),
                           QStringLiteral("notes.dat.korvanlet-Ab12Cde"),
                           QStringLiteral("notes.dat.korvanlet-Ab-2Cd"),
                           QStringLiteral("notes.dat.Ab12Cd"),
                           QStringLiteral("other.dat.bac"),
                           QStringLiteral("other.dat.korvanlet-Ab12Cd")};
    for (const QString &name : leftovers + kept.mid(1))
        ASSERT_TRUE(TestSupport::writeAll(path(name), "old"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes.dat.korvanlet-Folder")));

    state.list.Records.append(record(QStringLiteral("b")));
    ASSERT_EQ(SaveDatabase(), path());
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("notes.dat.korvanlet-Folder"))).isDir());
}

// Under a file-size limit the program's own start-up setting turns the kill into a failed write:
// the save reports it, keeps the record marked as changed and leaves the old file whole.
TEST_F(DatabaseTest, FileSizeLimitFailsTheSaveInsteadOfEndingTheProgram)
{
    const QStringList records = numberedRecords(300);
    create(records);
    const QByteArray before = TestSupport::readAll(path());
    OpenDatabase(path(), Password, false);
    state.list.Records.append(record(QStringLiteral("new")));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        IgnoreFileSizeSignal();
        rlimit small{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &small);
        const bool failed = SaveDatabase().isEmpty();
        const bool reported = boxes.shown.size() == 1
                              && boxes.shown.first().text
                                     == mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true))
                                            + QStringLiteral(" (") + qt_error_string(EFBIG) + QLatin1Char(')');
        _exit(failed && reported && state.list.Modified ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A FIFO named as the database (command line, relay, recent list, last database) is not a
// database: its lock panel says so at once, with or without a password, and nothing is written
// into it.
TEST_F(DatabaseTest, FifoIsNotADatabase)
{
    const QString fifo = path(QStringLiteral("pipe.dat"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    for (const QString &password : {QString(), Password}) {
        shell.lockError.clear();
        OpenDatabase(fifo, password, false);
        EXPECT_EQ(shell.lockError, mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("pipe.dat")));
        EXPECT_EQ(shell.Mode(), WindowMode::Lock);
        EXPECT_TRUE(state.MasterPassword.isEmpty());
    }

    state.list.Records = {record(QStringLiteral("a"))};
    EXPECT_TRUE(SaveDatabase(std::nullopt, fifo, Password).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(fifo, true)));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo::exists(fifo));
}

namespace {

// Bytes this process has read so far (the kernel's count of read characters).
qint64 bytesReadByThisProcess()
{
    const QByteArray io = TestSupport::readAll(QStringLiteral("/proc/self/io"));
    for (const QByteArray &line : io.split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// A large file that is not a database (a sparse file of 256 MiB here) is refused from its first
// bytes: neither the lock panel nor an unlock attempt reads the rest of it.
TEST_F(DatabaseTest, LargeFileThatIsNotADatabaseIsNotReadWhole)
{
    const QString big = path(QStringLiteral("big.bin"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(256) << 20));
        ASSERT_TRUE(file.seek(file.size() - 4));
        ASSERT_EQ(file.write("\xff\xff\xff\x7f", 4), 4);
    }
    const qint64 before = bytesReadByThisProcess();
    ASSERT_GE(before, 0);
    OpenDatabase(big, QString(), false);
    EXPECT_TRUE(shell.lockError.isEmpty());
    OpenDatabase(big, Password, false);
    EXPECT_EQ(shell.lockError, mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_LT(bytesReadByThisProcess() - before, qint64(1) << 20);
}

namespace {

QByteArray withBitFlipped(QByteArray bytes, qint64 offset)
{
    bytes[offset] = char(bytes.at(offset) ^ 0x10);
    return bytes;
}

} // namespace

// One damaged byte in the records or the order table is told to the user, naming what is
// affected; the first save keeps the damaged file beside the new one, once.
TEST_F(DatabaseTest, DamagedFileIsToldAndKeptBeforeTheFirstSave)
{
    const QStringList records{record(QStringLiteral("Bank\r\nLogin: jane")), record(QStringLiteral("Mail\r\nPassword: x")),
                              record(QStringLiteral("Shop\r\nPin: 1234"))};
    create(records);
    OpenDatabase(path(), Password, false);
    ASSERT_EQ(state.list.Records, records);
    ASSERT_TRUE(boxes.shown.isEmpty());
    // The image's layout: the section table, the header, the records, the cut-off, the order.
    const qint64 recordsAt = DatabaseFile::SectionTableBytes + 2 * DatabaseFile::buildHeaderText(state.header).size();
    const qint64 firstSeparatorAt = recordsAt + 2 * records.at(0).size();
    const QString recordsText = DatabaseFile::joinRecords(records);
    const qint64 lastTabAt = recordsAt + 2 * (recordsText.size() - 5);
    const qint64 orderAt = recordsAt + 2 * recordsText.size() + DatabaseFile::CutoffBytes;
    const QByteArray sound = TestSupport::readAll(path());
    state.ResetDatabaseState();

    const struct {
        const char *name;
        qint64 offset;
        QString affected;
    } cases[] = {
        {"separator", firstSeparatorAt, mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("1"))},
        {"end of the last record", lastTabAt, mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("3"))},
        // The garbled block takes two or three entries with it.
        {"order table", orderAt, mdlLocalize::Translate(Msg::DamagedOrderTable, 1).section(u' ', 0, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSupport::writeAll(path(), withBitFlipped(sound, c.offset)));
        boxes.shown.clear();
        OpenDatabase(path(), Password, false);
        ASSERT_EQ(state.MasterPassword, Password) << "a damaged file still unlocks";
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().text.startsWith(mdlLocalize::Translate(Msg::DatabaseDamagedCopyKept, QString()).section(u':', 0, 0)));
        EXPECT_TRUE(boxes.shown.first().text.contains(c.affected)) << boxes.shown.first().text.toStdString();
        EXPECT_EQ(state.DamagedFile, path());
        state.ResetDatabaseState();
    }

    // The first save keeps the damaged file as it was; later saves add no copy.
    const QByteArray damaged = TestSupport::readAll(path());
    OpenDatabase(path(), Password, false);
    state.list.Records.append(record(QStringLiteral("new")));
    ASSERT_EQ(SaveDatabase(), path());
    EXPECT_EQ(TestSupport::readAll(path(QStringLiteral("notes.dat.damaged"))), damaged);
    EXPECT_TRUE(state.DamagedFile.isEmpty());
    ASSERT_EQ(SaveDatabase(), path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("notes.dat"), QStringLiteral("notes.dat.damaged")}));
    boxes.shown.clear();
    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the saved file reads back sound";
}

// A byte flipped anywhere in a small database never loses a record without a word: the file
// reads back whole, or the user is told it is damaged (or it no longer opens at all).
TEST_F(DatabaseTest, NoRecordVanishesSilently)
{
    QStringList records;
    for (int i = 0; i < 6; ++i)
        records.append(record(QStringLiteral("Record %1\r\nLogin: user%1").arg(i)));
    create(records);
    const QByteArray sound = TestSupport::readAll(path());
    for (const qint64 offset : {700, 868, 1200}) {
        SCOPED_TRACE(offset);
        ASSERT_LT(offset, sound.size());
        ASSERT_TRUE(TestSupport::writeAll(path(), withBitFlipped(sound, offset)));
        boxes.shown.clear();
        state.ResetDatabaseState();
        OpenDatabase(path(), Password, false);
        if (state.MasterPassword.isEmpty())
            continue;
        if (state.list.Records.size() != records.size()) {
            EXPECT_EQ(boxes.shown.size(), 1);
        }
    }
}

// A large database tells on its lock panel what goes on before its long decryption; a small one
// and the locked open do not.
TEST_F(DatabaseTest, LongOpenShowsTheBusyText)
{
    QStringList records;
    for (int i = 0; i < 64; ++i)
        records.append(record(QStringLiteral("Note %1\r\n").arg(i) + QString(33000, QChar(u'a' + i % 26))));
    create(records);
    const qint64 length = QFileInfo(path()).size();
    ASSERT_GT(length, qint64(4) << 20);
    const QString busy = mdlLocalize::Translate(Msg::DatabaseCaption, QStringLiteral("(%1 KB) ...").arg(std::lround(double(length) / 1000.0)));

    OpenDatabase(path(), QString(), false);
    EXPECT_TRUE(shell.lockError.isEmpty());
    OpenDatabase(path(), Password, false);
    EXPECT_EQ(state.list.Records, records);
    EXPECT_EQ(shell.lockError, busy);

    create({record(QStringLiteral("small"))});
    shell.lockError.clear();
    OpenDatabase(path(), Password, false);
    EXPECT_TRUE(shell.lockError.isEmpty());
}

// A header id that could break a settings key is not used.
TEST_F(DatabaseTest, UnusableDatabaseIdIsIgnored)
{
    state.list.Records = {record(QStringLiteral("a"))};
    state.header.DatabaseId = QStringLiteral("x\r\nDatabase=/tmp/evil");
    ASSERT_FALSE(SaveDatabase(std::nullopt, path(), Password).isEmpty());
    state.ResetDatabaseState();
    OpenDatabase(path(), Password, false);
    EXPECT_TRUE(state.header.DatabaseId.isEmpty());
    for (const QString &key : mdlINI::Settings().keys())
        EXPECT_FALSE(key.contains(u'\n'));
}
