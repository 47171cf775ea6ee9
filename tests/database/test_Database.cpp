#include "database/Database.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseState.h"

#include "BuildSettings.h"
#include "common/TestSupport.h"
#include "common/WithoutFileOverride.h"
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
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.random = [] { return 0.5; };
        state.sleep = [this](int) { ++sleeps; };
        state.volumeRoots = [this] { return roots; };
        VbDate::setClock([] { return FixedNow; });
        mdlLocalize::LoadLanguage(0);
    }

    void TearDown() override
    {
        VbDate::setClock({});
    }

    QString path(const QString &name = QStringLiteral("notes.dat")) const { return dir.filePath(name); }

    // Opens through the database layer alone: the read, then, unlocked, the records. The
    // outcome, the damage found and the file lengths the busy text was asked for are kept.
    const OpenOutcome &open(const QString &file, const QString &password, bool testMode = false)
    {
        opened = ReadDatabase(file, password, testMode, [this](qint64 length) { busyLengths.append(length); });
        const LoadedRecords loaded = opened.result == OpenResult::Opened ? LoadRecords(opened) : LoadedRecords();
        damage = loaded.damage;
        damageTold = loaded.tellDamage;
        return opened;
    }
    // Keeps the quick PIN of the database just opened, as application control does.
    void keepQuickPin(int pin)
    {
        state.QuickPin = pin;
        state.QuickPinPassword = opened.password;
        state.QuickPinPath = opened.path;
    }

    // Writes a database with the given records through the real writer.
    QString create(const QStringList &records, const QString &name = QStringLiteral("notes.dat"))
    {
        state.ResetDatabaseState();
        state.list.Records = records;
        const QString written = WriteDatabase(std::nullopt, path(name), Password, false, true).path;
        EXPECT_EQ(written, path(name));
        state.ResetDatabaseState();
        return written;
    }

    QTemporaryDir dir;
    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;
    OpenOutcome opened;
    DatabaseFile::Damage damage;
    bool damageTold = false;
    QList<qint64> busyLengths;
    SettingsStore &settings = ctx->settings;
    TestSupport::FakeDesktop desktop;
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
    ASSERT_EQ(WriteDatabase(QString(), path(), Password, false, true).path, path());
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

    EXPECT_EQ(open(path(), Password).result, OpenResult::Opened);
    EXPECT_TRUE(state.list.Records.isEmpty());
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.header.HeaderField1, QStringLiteral("1"));
    EXPECT_EQ(StoredSortMode(true), 1);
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
    ASSERT_EQ(WriteDatabase(QString()).path, path());
    EXPECT_EQ(QFileInfo(path()).permissions(), shared);
    const QByteArray file = TestSupport::readAll(path());
    ASSERT_EQ(file.size(), 2000);
    EXPECT_EQ(int32At(file, 1996), 940);
    EXPECT_EQ(file.mid(940, 1056), old.mid(940, 1056));

    open(path(), Password);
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
    ASSERT_EQ(WriteDatabase(std::nullopt, path(), Password).path, path());
    const QByteArray file = TestSupport::readAll(path());
    const qint64 payload = file.size() - 4;
    EXPECT_EQ(int32At(file, payload - 4), 24);

    state.ResetDatabaseState();
    EXPECT_EQ(open(path(), QStringLiteral("  ")).result, OpenResult::Locked);
    EXPECT_TRUE(opened.text.isEmpty());
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_TRUE(state.list.Records.isEmpty());
    ASSERT_EQ(state.indexes.Events.size(), 2);
    EXPECT_EQ(state.indexes.Events.at(0).RunDate, 45306.25);
    EXPECT_EQ(state.indexes.Events.at(1).RunDate, 45400.5);
    EXPECT_EQ(state.indexes.Events.at(1).DataId, RecordIndex(0));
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
    ASSERT_EQ(WriteDatabase(std::nullopt, path(), Password).path, path());

    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_EQ(state.list.Records, records);
    EXPECT_EQ(state.list.RecOrder.items(), (QList<RecordIndex>{RecordIndex(3), RecordIndex(0), RecordIndex(2)}));
    EXPECT_TRUE(Database::IndexLists().SiteNames.count() >= 2);
}

// An open builds the lists afterwards from the record strings, shared rather than copied; once
// the lists are complete nothing but the open database holds the strings.
TEST_F(DatabaseTest, CompleteListsLetGoOfTheRecordStrings)
{
    state.list.Records = {record(QStringLiteral("Shop\r\nTags: food")), record(QStringLiteral("Bank\r\nLogin: jane"))};
    ASSERT_EQ(WriteDatabase(std::nullopt, path(), Password).path, path());
    state.ResetDatabaseState();
    open(path(), Password);
    ASSERT_TRUE(state.indexes.ListsPending());
    EXPECT_FALSE(state.list.Records.isDetached());
    const RecordIndexes &lists = Database::IndexLists();
    EXPECT_FALSE(lists.ListsPending());
    EXPECT_EQ(lists.SiteNames.items().toList(), (QList<QString>{QStringLiteral("Bank"), QStringLiteral("Shop")}));
    EXPECT_TRUE(lists.ParamExists(QStringLiteral("login")));
    EXPECT_TRUE(state.list.Records.isDetached());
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
    ASSERT_EQ(WriteDatabase(std::nullopt, path(), Password).path, path());
    const SaveOutcome compacting = WriteDatabase(std::nullopt, QString(), std::nullopt, true);
    ASSERT_EQ(compacting.path, path());
    EXPECT_TRUE(compacting.compacted);
    EXPECT_FALSE(QFile::exists(SafetyCopyPath(path())));
    EXPECT_EQ(state.list.Records, (QStringList{r(0), r(2), r(3)}));
    EXPECT_EQ(state.list.RecOrder.items(), idx({2, 0}));
    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_EQ(state.list.Records, (QStringList{r(0), r(2), r(3)}));
}

// The plan of a save decides the key, the records text and a compaction without changing the
// state or touching the disk; its payload is what the file holds before the trailer.
TEST_F(DatabaseTest, SavePlanChangesNothing)
{
    const QStringList records = {record(QStringLiteral("a")), deleted(QStringLiteral("b")), record(QStringLiteral("c"))};
    state.list.Records = records;
    state.list.RecOrder.add(RecordIndex(2));
    state.list.RecOrder.add(RecordIndex(1));
    state.MasterPassword = QStringLiteral("  ") + Password + QStringLiteral(" ");
    state.header.DatabaseId = QStringLiteral("{0d1f8e2a-6f0b-4c39-9d55-0a8c1b2e3f40}");
    const struct {
        const char *name;
        std::optional<QString> recordsText;
        std::optional<QString> password;
        bool compact;
        bool planned;
        QStringList written;
        bool compacted;
    } cases[] = {
        {"locked", std::nullopt, QStringLiteral("  "), false, false, {}, false},
        {"records", std::nullopt, std::nullopt, false, true, records, false},
        {"given text", QString(), Password, false, true, {}, false},
        {"compact", std::nullopt, std::nullopt, true, true, {records[0], records[2]}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SavePlan> plan = PlanSave(state, c.recordsText, path(), c.password, c.compact);
        ASSERT_EQ(plan.has_value(), c.planned);
        EXPECT_EQ(state.list.Records, records);
        EXPECT_EQ(state.list.RecOrder.items(), (QList<RecordIndex>{RecordIndex(2), RecordIndex(1)}));
        if (!plan)
            continue;
        EXPECT_EQ(plan->key, Password);
        EXPECT_TRUE(plan->creating);
        EXPECT_EQ(plan->recordsText, DatabaseFile::joinRecords(c.written));
        EXPECT_EQ(plan->compacted.has_value(), c.compacted);
        EXPECT_EQ(plan->compacted.value_or(CompactedRecords()).order,
                  c.compacted ? QList<RecordIndex>{RecordIndex(1)} : QList<RecordIndex>());
    }
    const std::optional<SavePlan> plan = PlanSave(state, std::nullopt, path(), std::nullopt, false);
    ASSERT_TRUE(plan);
    QString cipherError;
    const std::optional<QByteArray> payload = BuildPayload(state, *plan, cipherError);
    ASSERT_TRUE(payload);
    EXPECT_EQ(cipherError, QString());
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_EQ(WriteDatabase(std::nullopt, path()).path, path());
    EXPECT_EQ(TestSupport::readAll(path()).left(payload->size()), *payload);
}

// Nothing is written without a password or a path; TouchDate alone moves the change date.
TEST_F(DatabaseTest, SaveGuardsAndTouchDate)
{
    state.list.Records = {record(QStringLiteral("a"))};
    EXPECT_TRUE(WriteDatabase(std::nullopt, path(), QStringLiteral("   ")).path.isEmpty());
    EXPECT_TRUE(WriteDatabase(std::nullopt, QString(), Password).path.isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    const SaveOutcome unreachable = WriteDatabase(std::nullopt, dir.filePath(QStringLiteral("missing/folder/x.dat")), Password);
    EXPECT_EQ(unreachable.result, SaveResult::Failed);
    EXPECT_TRUE(unreachable.path.isEmpty());
    EXPECT_EQ(unreachable.message, Msg::CannotCreateDatabase);
    EXPECT_EQ(unreachable.text,
              mdlLocalize::Translate(Msg::CannotCreateDatabase, api::CompactPath(dir.filePath(QStringLiteral("missing/folder/x.dat")), true)));
    EXPECT_TRUE(state.list.Modified);

    state.header.LastChangeDate = 40000.0;
    ASSERT_FALSE(WriteDatabase(std::nullopt, path(), Password, false, false).path.isEmpty());
    EXPECT_EQ(state.header.LastChangeDate, 40000.0);
    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_EQ(state.header.LastChangeDate, 40000.0);
    ASSERT_FALSE(WriteDatabase(std::nullopt, path(), Password, false, true).path.isEmpty());
    EXPECT_EQ(state.header.LastChangeDate, VbDate::Now());
}

// Opening outcomes: wrong password, damaged and short files, a missing file, a future cut-off.
TEST_F(DatabaseTest, OpenOutcomes)
{
    create({record(QStringLiteral("Login: jane"))});
    open(path(), QStringLiteral("wrong"));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_EQ(opened.result, OpenResult::WrongPassword);
    EXPECT_EQ(opened.text, mdlLocalize::Translate(Msg::WrongPassword));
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
        open(path(QStringLiteral("bad.dat")), Password);
        EXPECT_EQ(opened.text, f.message) << f.name;
        EXPECT_TRUE(state.MasterPassword.isEmpty()) << f.name;
    }

    open(path(QStringLiteral("gone.dat")), Password);
    EXPECT_EQ(opened.result, OpenResult::FileMissing);
    EXPECT_EQ(opened.text, mdlLocalize::Translate(Msg::FileNotFound, api::CompactPath(path(QStringLiteral("gone.dat")), true)));
    EXPECT_EQ(opened.path, path(QStringLiteral("gone.dat")));
    EXPECT_TRUE(state.DatabasePath.isEmpty());

    open(path(), Password);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(opened.result, OpenResult::Opened);
    EXPECT_EQ(state.RecentFiles.first(), path());
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("Database")), path());
    EXPECT_EQ(Database::IndexLists().ParamNames.count(), 1);
    EXPECT_GE(sleeps, 1); // opens in the same second wait
}

// An open less than a second after the previous one waits what is left of that second, measured
// from the previous open's instant rather than by clock seconds.
TEST_F(DatabaseTest, ReopenWaitsTheRestOfTheSecond)
{
    create({record(QStringLiteral("a"))});
    const auto at = [](int day, double seconds) {
        return FixedNow.addDays(day).addSecs(-12 * 3600).addMSecs(std::llround(seconds * 1000));
    };
    struct Case {
        QDateTime previous;
        QDateTime next;
        std::vector<int> waits;
    };
    const QList<Case> cases{
        {at(0, 10.95), at(0, 11.05), {900}},
        {at(0, 10.05), at(0, 10.95), {100}},
        {at(0, 10.5), at(0, 10.5), {1000}},
        {at(0, 10.0), at(0, 11.0), {}},
        {at(0, 10.2), at(0, 13.0), {}},
        {at(0, 86399.95), at(1, 0.05), {900}},
        {at(0, 10.95), at(0, 10.9), {1000}},
    };
    QDateTime now;
    VbDate::setClock([&now] { return now; });
    std::vector<int> waits;
    state.sleep = [&](int milliseconds) {
        waits.push_back(milliseconds);
        now = now.addMSecs(milliseconds);
    };
    for (const Case &c : cases) {
        state.LastOpenTime.reset();
        now = c.previous;
        open(path(), Password);
        now = c.next;
        waits.clear();
        open(path(), Password);
        EXPECT_EQ(waits, c.waits) << c.previous.toString(Qt::ISODateWithMs).toStdString() << " -> "
                                  << c.next.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(state.LastOpenTime, now);
        EXPECT_EQ(opened.result, OpenResult::Opened);
    }
}

// The program's own wait lets timers and painting run while it lasts.
TEST(DatabaseStateTest, ReopenWaitKeepsEventsRunning)
{
    const DatabaseState fresh;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    fresh.sleep(30);
    EXPECT_GT(ticks, 0);
}

// The quick PIN stands for the kept password of its own database only.
TEST_F(DatabaseTest, QuickPin)
{
    create({record(QStringLiteral("a"))});
    open(path(), Password);
    keepQuickPin(1234);

    open(path(), QStringLiteral("1234"));
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_FALSE(opened.quickPinRejected);

    // Numbers as the runtime reads them are no PIN: four ASCII digits only.
    for (const QString &entry : {QStringLiteral("12.0"), QStringLiteral(" 012"), QStringLiteral("1e01")}) {
        open(path(), Password);
        keepQuickPin(12);
        open(path(), entry);
        EXPECT_TRUE(state.MasterPassword.isEmpty()) << qPrintable(entry);
    }
    open(path(), Password);
    keepQuickPin(1234);

    // Another database does not take this PIN.
    create({record(QStringLiteral("b"))}, QStringLiteral("other.dat"));
    open(path(QStringLiteral("other.dat")), QStringLiteral("1234"));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_TRUE(opened.quickPinRejected); // the wrong password costs the PIN

    open(path(), Password);
    keepQuickPin(1234);
    open(path(), QStringLiteral("9999"));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    EXPECT_TRUE(opened.quickPinRejected);

    open(path(), Password);
    keepQuickPin(1234);
    mdlINI::Settings().set(QStringLiteral("disallowquickpin"), true);
    open(path(), QStringLiteral("1234"));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
}

// In test mode the test database opens with the test password.
TEST_F(DatabaseTest, TestShortcut)
{
    state.list.Records = {record(QStringLiteral("t"))};
    ASSERT_FALSE(WriteDatabase(std::nullopt, path(QStringLiteral("tavik.dat")),
                              QString::fromUtf8(BuildSettings::TestPassword)).path
                     .isEmpty());
    state.ResetDatabaseState();
    open(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    open(path(QStringLiteral("tavik.dat")), QStringLiteral("anything"), true);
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

    open(QStringLiteral("/media/jane/STICK1/notes/db.dat"), Password);
    EXPECT_EQ(state.DatabasePath, other + QStringLiteral("/notes/db.dat"));
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.RecentFiles.first(), other + QStringLiteral("/notes/db.dat"));
}

// While an open runs, nothing is written: the save is refused and the next one retries it.
TEST_F(DatabaseTest, NothingIsWrittenWhileAnOpenRuns)
{
    create({record(QStringLiteral("a")), record(QStringLiteral("b"))});
    const QByteArray before = TestSupport::readAll(path());
    open(path(), Password);
    {
        const OpenGuard opening(state);
        EXPECT_TRUE(state.OpenInProgress);
        EXPECT_EQ(WriteDatabase().result, SaveResult::NotWritten);
    }
    EXPECT_FALSE(state.OpenInProgress);
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_TRUE(state.list.Modified);
    EXPECT_EQ(WriteDatabase().path, path());
    EXPECT_FALSE(state.list.Modified);
}

// A write that fails midway leaves the old file whole, reports it and keeps Modified.
TEST_F(DatabaseTest, FailedWriteKeepsOldFile)
{
    const QStringList records = numberedRecords(200);
    create(records);
    const QByteArray before = TestSupport::readAll(path());
    open(path(), Password);
    state.list.Records.append(record(QStringLiteral("new")));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit small = original;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveOutcome written = WriteDatabase();
    const SaveOutcome compacted = WriteDatabase(std::nullopt, QString(), std::nullopt, true);
    const SaveOutcome created = WriteDatabase(std::nullopt, path(QStringLiteral("new.dat")));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    for (const SaveOutcome *outcome : {&written, &compacted, &created}) {
        EXPECT_EQ(outcome->result, SaveResult::Failed);
        EXPECT_TRUE(outcome->path.isEmpty());
        EXPECT_EQ(outcome->reason, qt_error_string(EFBIG));
    }
    EXPECT_TRUE(state.list.Modified);
    // Each message names the system's reason.
    const QString tooLarge = QStringLiteral(" (") + qt_error_string(EFBIG) + QLatin1Char(')');
    EXPECT_EQ(written.text,
              mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true)) + tooLarge);
    EXPECT_EQ(created.text,
              mdlLocalize::Translate(Msg::CannotCreateDatabase, api::CompactPath(path(QStringLiteral("new.dat")), true))
                  + tooLarge);
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A folder the user may not write takes no temporary file: a database the user may write there
// is written in place and reads back with the change; a read-only one keeps its old bytes, the
// save names the system's reason and the changes stay marked for the next save.
TEST_F(DatabaseTest, SaveIntoAReadOnlyFolder)
{
    // The copy that a write in place makes first goes to recovery folders of the test's own.
    const QTemporaryDir home;
    const TestSupport::ScopedEnvironment dataHome{"XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data")))};
    const TestSupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache")))};
    const QFileDevice::Permissions writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        const char *name;
        QFileDevice::Permissions file;
        SaveResult result;
    } cases[] = {
        {"writable file", writable, SaveResult::Saved},
        {"read-only file", QFileDevice::ReadOwner, SaveResult::Failed},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList records = numberedRecords(3);
        create(records);
        const QByteArray before = TestSupport::readAll(path());
        open(path(), Password);
        state.list.Records.append(record(QStringLiteral("new")));
        ASSERT_TRUE(QFile::setPermissions(path(), c.file));
        const QFileDevice::Permissions rights = QFile::permissions(dir.path());
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SaveOutcome written;
        {
            const TestSupport::WithoutFileOverride asUser;
            if (!asUser.dropped()) {
                ASSERT_TRUE(QFile::setPermissions(dir.path(), rights));
                GTEST_SKIP() << "the superuser's right to write into any folder cannot be taken from this thread";
            }
            written = WriteDatabase();
        }
        ASSERT_TRUE(QFile::setPermissions(dir.path(), rights));
        ASSERT_TRUE(QFile::setPermissions(path(), writable));
        ++reached;

        EXPECT_EQ(written.result, c.result);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
        if (c.result == SaveResult::Saved) {
            EXPECT_FALSE(state.list.Modified);
            state.ResetDatabaseState();
            open(path(), Password);
            EXPECT_EQ(state.list.Records, records + QStringList{record(QStringLiteral("new"))});
        } else {
            EXPECT_TRUE(state.list.Modified);
            EXPECT_EQ(written.reason, qt_error_string(EACCES));
            EXPECT_EQ(written.text, mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true))
                                        + QStringLiteral(" (") + qt_error_string(EACCES) + QLatin1Char(')'));
            EXPECT_EQ(TestSupport::readAll(path()), before);
        }
    }
    EXPECT_EQ(reached, 2);
}

// A process killed in the middle of a save leaves the previous file readable with every record.
TEST_F(DatabaseTest, CrashDuringSaveKeepsOldFile)
{
    const QStringList records = numberedRecords(300);
    create(records);
    open(path(), Password);
    state.list.Records.append(record(QStringLiteral("new")));

    // The kernel kills the process with SIGXFSZ at the first byte past the limit.
    const int end = TestSupport::runUnderFileSizeLimit(8192, [&] {
        static_cast<void>(WriteDatabase().path);
        return 0;
    });
    ASSERT_EQ(end, TestSupport::EndedBySignal + SIGXFSZ);

    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_EQ(state.MasterPassword, Password);
    EXPECT_EQ(state.list.Records, records);

    // Where the file system has no unnamed temporary files, the killed save left a named one;
    // the next save removes it. Either way nothing but the database stays.
    EXPECT_LE(api::LeftoverTemporaryFiles(path()).size(), 1);
    state.list.Records.append(record(QStringLiteral("after")));
    ASSERT_EQ(WriteDatabase().path, path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A save removes the temporary files that saves of earlier runs left beside the database, and
// nothing else: not another database's, not a user's own copies, not a "<file>.bac" that no
// compaction of this save made.
TEST_F(DatabaseTest, SaveRemovesLeftoversOfEarlierSaves)
{
    create({record(QStringLiteral("a"))});
    open(path(), Password);
    const QStringList leftovers{QStringLiteral("notes.dat.korvanlet-Ab12Cd"), QStringLiteral("notes.dat.korvanlet-zzzzzz")};
    const QStringList kept{QStringLiteral("notes.dat"),
                           QStringLiteral("notes.dat.bac"),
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
    ASSERT_EQ(WriteDatabase().path, path());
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
    open(path(), Password);
    state.list.Records.append(record(QStringLiteral("new")));

    const int end = TestSupport::runUnderFileSizeLimit(8192, [&] {
        IgnoreFileSizeSignal();
        const SaveOutcome written = WriteDatabase();
        const bool failed = written.result == SaveResult::Failed && written.path.isEmpty();
        const bool reported = written.text
                              == mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true))
                                            + QStringLiteral(" (") + qt_error_string(EFBIG) + QLatin1Char(')');
        return failed && reported && state.list.Modified ? 0 : 1;
    });
    EXPECT_EQ(end, 0) << "1: the save did not fail as reported; over " << TestSupport::EndedBySignal
                      << ": ended by that signal";
    EXPECT_EQ(TestSupport::readAll(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.dat")});
}

// A FIFO named as the database (command line, relay, recent list, last database) is not a
// database: its lock panel says so at once, with or without a password, and nothing is written
// into it; the failed save names the reason.
TEST_F(DatabaseTest, FifoIsNotADatabase)
{
    const QString fifo = path(QStringLiteral("pipe.dat"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    for (const QString &password : {QString(), Password}) {
        open(fifo, password);
        EXPECT_EQ(opened.text, mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("pipe.dat")));
        EXPECT_EQ(opened.result, OpenResult::TooShort);
        EXPECT_TRUE(state.MasterPassword.isEmpty());
    }

    state.list.Records = {record(QStringLiteral("a"))};
    const SaveOutcome written = WriteDatabase(std::nullopt, fifo, Password);
    EXPECT_EQ(written.result, SaveResult::Failed);
    EXPECT_EQ(written.text, mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(fifo, true))
                                + QStringLiteral(" (Not a regular file)"));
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
    EXPECT_EQ(open(big, QString()).result, OpenResult::Locked);
    EXPECT_TRUE(opened.text.isEmpty());
    EXPECT_EQ(open(big, Password).result, OpenResult::WrongPassword);
    EXPECT_EQ(opened.text, mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_LT(bytesReadByThisProcess() - before, qint64(1) << 20);
}

namespace {

QByteArray withBitFlipped(QByteArray bytes, qint64 offset)
{
    bytes[offset] = char(bytes.at(offset) ^ 0x10);
    return bytes;
}

// Where one flipped byte of the image lands for records text that the open database would save:
// the first separator, the TAB of the last record and the order table.
struct DamageOffsets {
    qint64 firstSeparator;
    qint64 lastTab;
    qint64 orderTable;
};
DamageOffsets damageOffsets(const DatabaseFile::Header &header, const QStringList &records)
{
    const qint64 recordsAt = DatabaseFile::SectionTableBytes + 2 * DatabaseFile::buildHeaderText(header).size();
    const QString recordsText = DatabaseFile::joinRecords(records);
    return {recordsAt + 2 * records.at(0).size(), recordsAt + 2 * (recordsText.size() - 5),
            recordsAt + 2 * recordsText.size() + DatabaseFile::CutoffBytes};
}

} // namespace

// One damaged byte in the records or the order table is told to the user, naming what is
// affected, and the file as it was found is kept beside it. The same damage is told once and
// copied once, at every later open and after saves that keep the damaged record; a different
// damage is told again and its file replaces the one copy.
TEST_F(DatabaseTest, DamageIsToldOnceAndKeptInOneCopy)
{
    const QStringList records{record(QStringLiteral("Bank\r\nLogin: jane")), record(QStringLiteral("Mail\r\nPassword: x")),
                              record(QStringLiteral("Shop\r\nPin: 1234"))};
    create(records);
    open(path(), Password);
    ASSERT_EQ(state.list.Records, records);
    ASSERT_FALSE(damage.any());
    const DamageOffsets at = damageOffsets(state.header, records);
    const QByteArray sound = TestSupport::readAll(path());
    const QString copy = path(QStringLiteral("notes.dat.damaged"));
    const QStringList oneCopy{QStringLiteral("notes.dat"), QStringLiteral("notes.dat.damaged")};
    const auto files = [this] { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); };
    EXPECT_EQ(files(), QStringList{QStringLiteral("notes.dat")});
    state.ResetDatabaseState();

    const struct {
        const char *name;
        qint64 offset;
        QString affected;
    } cases[] = {
        {"separator", at.firstSeparator, mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("1"))},
        {"end of the last record", at.lastTab, mdlLocalize::Translate(Msg::DamagedRecords, QStringLiteral("3"))},
        // The garbled block takes two or three entries with it.
        {"order table", at.orderTable, mdlLocalize::Translate(Msg::DamagedOrderTable, 1).section(u' ', 0, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = withBitFlipped(sound, c.offset);
        ASSERT_TRUE(TestSupport::writeAll(path(), damaged));
        open(path(), Password);
        ASSERT_EQ(state.MasterPassword, Password) << "a damaged file still unlocks";
        ASSERT_TRUE(damage.any());
        EXPECT_TRUE(damageTold);
        const QString told = DamageMessage(damage);
        EXPECT_TRUE(told.startsWith(mdlLocalize::Translate(Msg::DatabaseDamagedCopyKept, QString()).section(u':', 0, 0)));
        EXPECT_TRUE(told.contains(c.affected)) << told.toStdString();
        EXPECT_EQ(TestSupport::readAll(copy), damaged);
        EXPECT_TRUE(state.DamagedFile.isEmpty()) << "copied at the open, nothing left for the first save";

        // The same damage again, as at the next unlock or session: silent, no further copy.
        state.ResetDatabaseState();
        open(path(), Password);
        EXPECT_TRUE(damage.any());
        EXPECT_FALSE(damageTold);
        EXPECT_EQ(TestSupport::readAll(copy), damaged);
        EXPECT_EQ(files(), oneCopy);
        state.ResetDatabaseState();
    }

    // Saves keep the damaged record as it was read: opens after them stay silent.
    const QByteArray runTogether = withBitFlipped(sound, at.firstSeparator);
    ASSERT_TRUE(TestSupport::writeAll(path(), runTogether));
    open(path(), Password);
    ASSERT_TRUE(damageTold);
    state.list.Records.append(record(QStringLiteral("new")));
    ASSERT_EQ(WriteDatabase().path, path());
    const DamageOffsets saved = damageOffsets(state.header, state.list.Records);
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        state.ResetDatabaseState();
        open(path(), Password);
        EXPECT_EQ(damage.brokenRecords, QList<int>{0});
        EXPECT_FALSE(damageTold);
        ASSERT_EQ(WriteDatabase().path, path());
    }
    EXPECT_EQ(TestSupport::readAll(copy), runTogether);
    EXPECT_EQ(files(), oneCopy);

    // A different damage of the saved file is told again and replaces the copy.
    const QByteArray twiceDamaged = withBitFlipped(TestSupport::readAll(path()), saved.lastTab);
    ASSERT_TRUE(TestSupport::writeAll(path(), twiceDamaged));
    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_EQ(damage.brokenRecords, (QList<int>{0, 2}));
    EXPECT_TRUE(damageTold);
    EXPECT_EQ(TestSupport::readAll(copy), twiceDamaged);
    EXPECT_EQ(files(), oneCopy);
    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_FALSE(damageTold);
}

// Where no copy can be made at the open, the damage is told and nothing is written over the
// damaged file until the copy can be made.
TEST_F(DatabaseTest, DamagedFileIsNotWrittenOverWithoutItsCopy)
{
    const QStringList records{record(QStringLiteral("Bank")), record(QStringLiteral("Mail"))};
    create(records);
    open(path(), Password);
    const DamageOffsets at = damageOffsets(state.header, records);
    const QByteArray damaged = withBitFlipped(TestSupport::readAll(path()), at.firstSeparator);
    ASSERT_TRUE(TestSupport::writeAll(path(), damaged));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes.dat.damaged")));
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        state.ResetDatabaseState();
        open(path(), Password);
        EXPECT_TRUE(damageTold) << "without its copy the damage is told at every open";
        EXPECT_EQ(state.DamagedFile, path());
        state.list.Records.append(record(QStringLiteral("new")));
        const SaveOutcome written = WriteDatabase();
        EXPECT_EQ(written.result, SaveResult::Failed);
        EXPECT_TRUE(state.list.Modified);
        EXPECT_EQ(TestSupport::readAll(path()), damaged);
    }

    // Once the name is free, the first save copies the file as it was, then writes.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("notes.dat.damaged")));
    ASSERT_EQ(WriteDatabase().path, path());
    EXPECT_EQ(TestSupport::readAll(path(QStringLiteral("notes.dat.damaged"))), damaged);
    EXPECT_TRUE(state.DamagedFile.isEmpty());
}

// A bit flipped in any cipher block of a small database never loses a record without a word:
// the file no longer opens and the lock panel says why, or the damage is told, or every record
// is still there. Text altered inside a record cannot be told (the format has no check value):
// the garbled block touches at most two records.
TEST_F(DatabaseTest, NoRecordVanishesSilently)
{
    QStringList records;
    for (int i = 0; i < 6; ++i)
        records.append(record(QStringLiteral("Record %1\r\nLogin: user%1").arg(i)));
    create(records);
    const QByteArray sound = TestSupport::readAll(path());
    int refused = 0;
    int told = 0;
    int whole = 0;
    const qint64 blocks = sound.size() / 8;
    for (qint64 block = 0; block < blocks; ++block) {
        const qint64 offset = 8 * block + block % 8;
        SCOPED_TRACE(offset);
        ASSERT_TRUE(TestSupport::writeAll(path(), withBitFlipped(sound, offset)));
        QFile::remove(path(QStringLiteral("notes.dat.damaged")));
        state.ResetDatabaseState();
        open(path(), Password);
        if (opened.result != OpenResult::Opened) {
            ++refused;
            EXPECT_FALSE(opened.text.isEmpty());
        } else if (damage.any()) {
            ++told;
            EXPECT_TRUE(damageTold);
        } else {
            ++whole;
            ASSERT_EQ(state.list.Records.size(), records.size());
            qsizetype altered = 0;
            for (qsizetype i = 0; i < records.size(); ++i)
                altered += state.list.Records.at(i) != records.at(i) ? 1 : 0;
            EXPECT_LE(altered, 2);
        }
    }
    EXPECT_EQ(refused + told + whole, blocks);
    // The sweep reaches each outcome: the section table and the magic refuse, separators and
    // order entries are told, text inside a record goes unnoticed.
    EXPECT_GT(refused, 0);
    EXPECT_GT(told, 0);
    EXPECT_GT(whole, 0);
}

// A large database asks for its busy text before its long decryption; a small one and the
// locked open do not.
TEST_F(DatabaseTest, LongOpenShowsTheBusyText)
{
    QStringList records;
    for (int i = 0; i < 64; ++i)
        records.append(record(QStringLiteral("Note %1\r\n").arg(i) + QString(33000, QChar(u'a' + i % 26))));
    create(records);
    const qint64 length = QFileInfo(path()).size();
    ASSERT_GT(length, qint64(4) << 20);
    const QString busy = mdlLocalize::Translate(Msg::DatabaseCaption, QStringLiteral("(%1 KB) ...").arg(std::lround(double(length) / 1000.0)));

    open(path(), QString());
    EXPECT_TRUE(busyLengths.isEmpty());
    open(path(), Password);
    EXPECT_EQ(state.list.Records, records);
    ASSERT_EQ(busyLengths, QList<qint64>{length});
    EXPECT_EQ(LoadingText(length), busy);

    create({record(QStringLiteral("small"))});
    busyLengths.clear();
    open(path(), Password);
    EXPECT_TRUE(busyLengths.isEmpty());
}

// A header id that could break a settings key is not used.
TEST_F(DatabaseTest, UnusableDatabaseIdIsIgnored)
{
    state.list.Records = {record(QStringLiteral("a"))};
    state.header.DatabaseId = QStringLiteral("x\r\nDatabase=/tmp/evil");
    ASSERT_FALSE(WriteDatabase(std::nullopt, path(), Password).path.isEmpty());
    state.ResetDatabaseState();
    open(path(), Password);
    EXPECT_TRUE(state.header.DatabaseId.isEmpty());
    for (const QString &key : mdlINI::Settings().keys())
        EXPECT_FALSE(key.contains(u'\n'));
}
