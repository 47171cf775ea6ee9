#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/OpenDatabaseFile.h"
#include "common/TestSupport.h"
#include "common/WithoutFileOverride.h"
#include "database/Recovery.h"
#include "database/DatabaseState.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "platform/TerminationSignal.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>

namespace {

const QString Password = QStringLiteral("Tr0ub4dor&3 staple");
const QString Added = QStringLiteral("Added before the save");

QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45306.25);
}

// The window's lock panel as far as these tests read it: the error line.
class LockPanelView : public TestSupport::NullMainView {
public:
    void setLockError(const QString &text) override { lockError = text; }
    QString lockError;
};

// An unlocked database with records changed since its last save. Its file is much longer than its
// records now are (a long record was shortened), so a write in place of it is longer than a new
// file of the same records: a file-size limit between the two cuts the one but not the other.
// The recovery folders (data, cache, runtime) are the test's own.
class RecoveryTest : public ::testing::Test {
protected:
    static constexpr qint64 Limit = 24 * 1024;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        // The session's runtime folder, private as the system makes it.
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        TestSupport::MakeRepeatable(db);
        main.clock = [] { return 10.0; };
        mdlLocalize::LoadLanguage(0);
        startup.terminate = [this](int code) { log << QStringLiteral("terminate %1").arg(code); };
        startup.sendCommand = [](const QString &, const QString &) {};
        mdlMain::Lifecycle().pause = nullptr;
        mdlMain::Lifecycle().slideEnabled = nullptr;

        db.list.Records = {record(QString(64 * 1024, u'x')), record(QStringLiteral("Mail"))};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path, path());
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(main.Mode, WindowMode::Main);
        db.list.Records[0] = record(QStringLiteral("Short now"));
        db.list.Records.append(record(Added));
        db.list.Modified = true;
        expected = db.list.Records;
        before = TestSupport::readAll(path());
        ASSERT_GT(before.size(), Limit);
    }

    QString folder() const { return dir.filePath(QStringLiteral("shared")); }
    QString path() const { return folder() + QStringLiteral("/notes.dat"); }
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("data/Korvanlet/recovery")); }
    QStringList recoveryFiles() const
    {
        QStringList files;
        for (const QString &name : QDir(recoveryFolder()).entryList(QDir::Files))
            files.append(recoveryFolder() + u'/' + name);
        return files;
    }

    // Runs the real save of the changes in a child, where the database's folder takes no new file
    // (mode 0555, the superuser's override dropped) while the file itself stays writable.
    int saveInAClosedFolder(qint64 limit)
    {
        const QFileDevice::Permissions open = QFile::permissions(folder());
        EXPECT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        const int code = TestSupport::runUnderFileSizeLimit(limit, [] {
            const TestSupport::WithoutFileOverride asUser;
            if (!asUser.dropped())
                return 90;
            static_cast<void>(mdlMain::SaveDatabase());
            return 0;
        });
        EXPECT_TRUE(QFile::setPermissions(folder(), open));
        return code;
    }

    // Opens the file as the user does and returns everything the user was told: the lock panel's
    // error line and the boxes.
    QString openAndListen()
    {
        boxes.shown.clear();
        view.lockError.clear();
        db.ResetDatabaseState();
        main.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, false);
        QString told = view.lockError;
        for (const auto &box : boxes.shown)
            told += u'\n' + box.text;
        return told;
    }

    TestSupport::PrivateUserFolders dir;
    TestSupport::FakeDesktop desktop;
    FakeMessageBoxPresenter &boxes = *desktop.boxes;
    AppContextGuard ctx;
    MainState &main = ctx->main;
    StartupState &startup = ctx->startup;
    DatabaseState &db = ctx->database;
    LockPanelView view;
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view)}};
    QStringList log;
    QStringList expected;
    QByteArray before;
};

// In a forked child: a small file system of its own (tmpfs of size bytes) mounted at where, in a
// mount namespace of the child's own, so that nothing outside sees it. False where the system
// lets the child make none.
bool mountSmallFileSystem(const QString &where, qint64 size)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(::geteuid());
        const QByteArray gid = QByteArray::number(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !TestSupport::writeAll(QStringLiteral("/proc/self/setgroups"), "deny")
            || !TestSupport::writeAll(QStringLiteral("/proc/self/uid_map"), uid + ' ' + uid + " 1")
            || !TestSupport::writeAll(QStringLiteral("/proc/self/gid_map"), gid + ' ' + gid + " 1"))
            return false;
    }
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Writes into folder until its file system takes no more.
void fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray chunk(4096, 'f');
    while (::write(filler.handle(), chunk.constData(), size_t(chunk.size())) > 0) {
    }
}

// The box that tells of an unfinished write in place, among the boxes shown.
int unfinishedWriteBox(const FakeMessageBoxPresenter &boxes)
{
    for (qsizetype i = 0; i < boxes.shown.size(); ++i) {
        if (boxes.shown.at(i).text.contains(mdlLocalize::Translate(Msg::OpenCopyInstead)))
            return int(i);
    }
    return -1;
}

// A save in place killed part-way (the file-size limit ends the process in the middle of the
// write): the copy it made first is marked as that of an unfinished write and is no plain recovery
// file. Where the kill left the file's records as they were (here: cut before its first byte),
// the next unlock says so before anything can be saved over the file; No opens the file as it is,
// keeps the copy and asks again at the next unlock; Yes opens the copy with every record.
TEST_F(RecoveryTest, AWriteInPlaceCutPartWayIsToldAtTheNextOpenWithItsCopy)
{
    ASSERT_EQ(saveInAClosedFolder(Limit), TestSupport::EndedBySignal + SIGXFSZ);
    ASSERT_NE(TestSupport::readAll(path()), before) << "the kill did not cut the write in place";
    const QStringList copies = recoveryFiles();
    ASSERT_EQ(copies.size(), 1) << "no copy of the new database was kept";
    const QString copy = copies.first();
    EXPECT_TRUE(Database::IsUnfinishedWriteCopy(copy));
    EXPECT_EQ(Database::UnfinishedWriteCopiesOf(path()), copies);
    EXPECT_FALSE(Database::RecoveryFiles().contains(copy)) << "told as changes that could not be saved";
    ASSERT_TRUE(TestSupport::writeAll(path(), before));

    int reached = 0;
    for (const int answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        SCOPED_TRACE(answer);
        boxes.answers = {answer};
        const QString told = openAndListen();
        const int box = unfinishedWriteBox(boxes);
        ASSERT_GE(box, 0) << told.toStdString();
        EXPECT_TRUE(boxes.shown.at(box).text.contains(copy));
        EXPECT_TRUE(boxes.shown.at(box).style & MessageBoxStyle::NoTypedAheadKeys);
        for (const auto &shown : boxes.shown)
            EXPECT_FALSE(shown.text.contains(mdlLocalize::Translate(Msg::ChangesKeptInRecoveryFile)));
        EXPECT_TRUE(QFileInfo::exists(copy));
        ++reached;
    }
    EXPECT_EQ(reached, 2);
    ASSERT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(db.DatabasePath, copy);
    EXPECT_EQ(db.list.Records, expected);
    // Unlocked, the copy is dealt with: the database's next open no longer names it.
    EXPECT_FALSE(Database::IsUnfinishedWriteCopy(copy));
    boxes.answers.clear();
    static_cast<void>(openAndListen());
    EXPECT_EQ(unfinishedWriteBox(boxes), -1);
}

// Files torn where a write in place may be cut, for edits of every kind: the unlock through the
// real open either finds the database whole, or says that the last save did not finish and opens
// the copy, which holds every record of the save.
TEST_F(RecoveryTest, ATornFileOpensWholeOrOffersTheCompleteCopy)
{
    const QStringList base{record(QStringLiteral("Bank: PasswordBank=Kx9-Qm2!zT")), record(QString(3000, u'm')),
                           record(QStringLiteral("Mail\r\nuser@example.org")), record(QStringLiteral("Last one"))};
    const struct {
        const char *name;
        std::function<void(QStringList &)> edit;
    } edits[] = {
        {"same-length rewrite", [](QStringList &r) {
             for (QString &text : r) {
                 for (qsizetype i = 0; i + 8 < text.size(); ++i)
                     text[i] = QChar(char16_t(u'A' + (text[i].unicode() + i) % 26));
             }
         }},
        {"one changed character", [](QStringList &r) { r[1][1500] = u'n'; }},
        {"grow", [](QStringList &r) { r[2] = record(QString(6000, u'g')); }},
        {"shrink", [](QStringList &r) { r[1] = record(QStringLiteral("short")); }},
        {"add", [](QStringList &r) { r.append(record(QStringLiteral("Added: PasswordNew=Zz8"))); }},
        {"delete", [](QStringList &r) { r.removeAt(1); }},
    };
    QRandomGenerator random(49);
    int whole = 0;
    int told = 0;
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.name);
        db.ResetDatabaseState();
        db.list.Records = base;
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path, path());
        const QByteArray old = TestSupport::readAll(path());
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path(), Password, false);
        ASSERT_EQ(main.Mode, WindowMode::Main);
        edit.edit(db.list.Records);
        db.list.RecOrder.clear();
        db.list.Modified = true;
        const QStringList saved = db.list.Records;
        const QString scratch = dir.filePath(QStringLiteral("image.dat"));
        ASSERT_EQ(Database::WriteDatabaseCopy(scratch).result, Database::SaveResult::Saved);
        const QByteArray image = TestSupport::readAll(scratch);
        ASSERT_TRUE(QFile::remove(scratch));
        ASSERT_TRUE(QDir(recoveryFolder()).removeRecursively());
        ASSERT_EQ(saveInAClosedFolder(1 << 30), 0);
        const QByteArray written = TestSupport::readAll(path());
        ASSERT_NE(written, old);
        ASSERT_GE(written.size(), old.size());
        ASSERT_TRUE(QDir(recoveryFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "a finished write left its copy";

        constexpr qsizetype Block = 8;
        QList<qsizetype> cuts{0, Block, written.size() / 2, written.size() - Block, written.size()};
        for (int i = 0; i < 4; ++i)
            cuts.append(qsizetype(random.bounded(qint64(written.size()))));
        for (const qsizetype cut : cuts) {
            SCOPED_TRACE(cut);
            ASSERT_TRUE(TestSupport::writeAll(path(), written.left(cut) + old.mid(cut)));
            ASSERT_TRUE(QDir(recoveryFolder()).removeRecursively());
            const Database::RecoveryWrite copy = Database::WriteUnfinishedWriteCopy(path(), image);
            ASSERT_FALSE(copy.path.isEmpty());
            boxes.answers = {MessageBoxAnswer::Yes};
            static_cast<void>(openAndListen());
            ASSERT_EQ(main.Mode, WindowMode::Main);
            EXPECT_EQ(db.list.Records, saved);
            if (unfinishedWriteBox(boxes) < 0) {
                // Only a file the cut left whole opens without the notice; the copy of a write
                // that did finish goes.
                EXPECT_EQ(db.DatabasePath, path());
                EXPECT_FALSE(QFileInfo::exists(copy.path));
                ++whole;
            } else {
                EXPECT_EQ(db.DatabasePath, copy.path);
                EXPECT_NE(TestSupport::readAll(path()), written);
                ++told;
            }
        }
    }
    // Every edit's cut at 0 is told, and every whole file opens quietly.
    EXPECT_GE(told, 6);
    EXPECT_GE(whole, 6);
    EXPECT_EQ(told + whole, 6 * 9);
}

// Where no recovery folder takes the copy, nothing is written in place: the save fails, the file
// keeps every byte and the changes stay marked; with the copy, the file is written in place and
// the copy goes once the write is synced.
TEST_F(RecoveryTest, AWriteInPlaceWaitsForItsCopy)
{
    const struct {
        const char *name;
        bool copyPossible;
    } cases[] = {{"copy written", true}, {"no folder takes the copy", false}};
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSupport::writeAll(path(), before));
        // A file where each recovery folder would be made.
        const QStringList places{dir.filePath(QStringLiteral("data/Korvanlet")), dir.filePath(QStringLiteral("cache/Korvanlet")),
                                 dir.filePath(QStringLiteral("run/Korvanlet-recovery"))};
        for (const QString &place : places) {
            ASSERT_TRUE(QDir(place).removeRecursively() && QDir().mkpath(QFileInfo(place).absolutePath()));
            if (!c.copyPossible) {
                ASSERT_TRUE(TestSupport::writeAll(place, "in the way"));
            }
        }
        const int code = TestSupport::runUnderFileSizeLimit(1 << 30, [this] {
            const QFileDevice::Permissions open = QFile::permissions(folder());
            static_cast<void>(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
            const TestSupport::WithoutFileOverride asUser;
            if (!asUser.dropped())
                return 90;
            const Database::SaveOutcome outcome = Database::WriteDatabase();
            static_cast<void>(QFile::setPermissions(folder(), open));
            return (outcome.result == Database::SaveResult::Saved ? 1 : 0) + (db.list.Modified ? 2 : 0);
        });
        EXPECT_EQ(code, c.copyPossible ? 1 : 2);
        EXPECT_EQ(TestSupport::readAll(path()) == before, !c.copyPossible);
        EXPECT_TRUE(recoveryFiles().isEmpty());
        for (const QString &place : places)
            ASSERT_TRUE(QFile::remove(place) || QDir(place).removeRecursively());
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// The reasons a failed write in place gives. A write the system cuts (here at the file-size limit,
// its signal ignored, as a full disk refuses a write) names the system's reason, never "Unknown
// error", and says that the file may be cut. A copy that no recovery folder takes names that folder
// and its reason; the database's own file, untouched, gets no reason of the folder's.
TEST_F(RecoveryTest, AFailedWriteInPlaceGivesItsRealReason)
{
    const QString tooLarge = qt_error_string(EFBIG);
    const QString lastFolder = dir.filePath(QStringLiteral("run/Korvanlet-recovery"));
    const struct {
        const char *name;
        qint64 limit;
        bool copyKept;
    } cases[] = {{"write in place cut", Limit, true}, {"copy refused", 512, false}};
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSupport::writeAll(path(), before));
        for (const QString &folder : Database::RecoveryFolders())
            ASSERT_TRUE(QDir(folder).removeRecursively());
        QString text;
        QString kept;
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        const int code = TestSupport::runUnderFileSizeLimit(c.limit, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const QFileDevice::Permissions open = QFile::permissions(folder());
            static_cast<void>(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
            const TestSupport::WithoutFileOverride asUser;
            if (!asUser.dropped())
                return 90;
            const Database::SaveOutcome outcome = Database::WriteDatabase();
            static_cast<void>(QFile::setPermissions(folder(), open));
            // The report is short: it fits under every limit here.
            return TestSupport::writeAll(report, (outcome.text + QChar(0) + outcome.recoveryCopy).toUtf8()) ? 0 : 91;
        });
        ASSERT_EQ(code, 0);
        const QString told = QString::fromUtf8(TestSupport::readAll(report));
        text = told.section(QChar(0), 0, 0);
        kept = told.section(QChar(0), 1);
        EXPECT_FALSE(text.contains(QStringLiteral("Unknown error"))) << text.toStdString();
        EXPECT_TRUE(text.contains(u'(' + tooLarge + u')')) << text.toStdString();
        const QString databaseLine = mdlLocalize::Translate(Msg::CannotWriteDatabase, api::CompactPath(path(), true));
        if (c.copyKept) {
            EXPECT_TRUE(text.startsWith(databaseLine + QStringLiteral(" (") + tooLarge + u')')) << text.toStdString();
            EXPECT_TRUE(text.contains(mdlLocalize::Translate(Msg::InPlaceWriteCut)));
            EXPECT_FALSE(kept.isEmpty());
            EXPECT_TRUE(text.endsWith(kept));
        } else {
            EXPECT_TRUE(text.startsWith(databaseLine + QStringLiteral("\r\n\r\n"))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(mdlLocalize::Translate(Msg::NoRecoveryFolderTookCopy, lastFolder) + QStringLiteral(" (")
                                      + tooLarge + u')'))
                << text.toStdString();
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_EQ(TestSupport::readAll(path()), before);
        }
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// A write in place that failed part-way (a full disk) keeps its copy marked as unfinished; once a
// later save of the same records finishes, the file holds them whole and the copy is a plain
// recovery file: the database's unlock no longer offers it, the box of recovery files names it.
TEST_F(RecoveryTest, ALaterFinishedWriteMakesTheCopyAPlainRecoveryFile)
{
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    const int code = TestSupport::runUnderFileSizeLimit(Limit, [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const QFileDevice::Permissions open = QFile::permissions(folder());
        static_cast<void>(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        const TestSupport::WithoutFileOverride asUser;
        if (!asUser.dropped())
            return 90;
        const Database::SaveOutcome failed = Database::WriteDatabase();
        const bool marked = !failed.recoveryCopy.isEmpty() && Database::IsUnfinishedWriteCopy(failed.recoveryCopy);
        // Room again: the file, emptied, takes the records within the limit.
        static_cast<void>(QFile::resize(path(), 0));
        const Database::SaveOutcome saved = Database::WriteDatabase();
        static_cast<void>(QFile::setPermissions(folder(), open));
        if (!TestSupport::writeAll(report, failed.recoveryCopy.toUtf8()))
            return 91;
        return (marked ? 0 : 1) + (saved.result == Database::SaveResult::Saved ? 0 : 2)
               + (Database::IsUnfinishedWriteCopy(failed.recoveryCopy) ? 4 : 0);
    });
    ASSERT_EQ(code, 0);
    const QString copy = QString::fromUtf8(TestSupport::readAll(report));
    ASSERT_TRUE(QFileInfo::exists(copy));
    boxes.answers = {MessageBoxAnswer::No};
    static_cast<void>(openAndListen());
    ASSERT_EQ(main.Mode, WindowMode::Main);
    EXPECT_EQ(db.list.Records, expected);
    EXPECT_EQ(unfinishedWriteBox(boxes), -1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(copy));
}

// What cut writes leave in the recovery folders is no recovery file: a temporary file of a
// recovery file's own safe write is never told, and goes once it is old enough to belong to no
// write still running; a record whose copy is gone goes too. A link is never followed or removed.
TEST_F(RecoveryTest, LeftoversOfCutWritesAreNeitherToldNorKept)
{
    const QString recovery = mdlMain::WriteRecoveryFile();
    ASSERT_FALSE(recovery.isEmpty());
    ASSERT_TRUE(mdlMain::SaveBeforeLeaving(true));
    const QString folder = recoveryFolder();
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const auto write = [](const QString &file, const QByteArray &bytes, const QDateTime &time) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush() && (!time.isValid() || out.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QString stale = recovery + QStringLiteral(".korvanlet-Ab12Cd");
    const QString fresh = folder + QStringLiteral("/notes-20261214-050000.dat.korvanlet-Zx98Yw");
    const QString orphan = folder + QStringLiteral("/.notes-20261214-040000.dat.unfinished-write");
    const QString target = dir.filePath(QStringLiteral("outside.dat"));
    const QString link = folder + QStringLiteral("/outside.dat.korvanlet-Qq11Ww");
    ASSERT_TRUE(write(stale, TestSupport::readAll(recovery).left(100), hourAgo));
    ASSERT_TRUE(write(fresh, TestSupport::readAll(recovery).left(100), QDateTime()));
    ASSERT_TRUE(write(orphan, "Korvanlet: copy of a database written in place\n" + QFile::encodeName(path()) + '\n', hourAgo));
    ASSERT_TRUE(write(target, "not ours", hourAgo));
    ASSERT_TRUE(QFile::link(target, link));

    boxes.answers = {MessageBoxAnswer::No};
    static_cast<void>(openAndListen());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(recovery));
    EXPECT_FALSE(boxes.shown.first().text.contains(QStringLiteral(".korvanlet-"))) << boxes.shown.first().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(recovery));
}

// The end of the session with the database and the data folder on a full file system: the
// changes go to a recovery file in the next place that takes it (the cache folder, then the
// runtime folder); where none does and the session lets the program ask, the user is asked and No
// keeps the program and its changes. Without leave to ask the program ends: the changes are lost.
TEST_F(RecoveryTest, ASessionEndOnAFullHomeDiskKeepsTheChangesElsewhere)
{
    constexpr int NoMount = 77;
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const struct {
        const char *name;
        bool cacheOnHome;
        bool runtimeOnHome;
        bool mayAsk;
        QString kept; // the folder of the recovery file; empty: none
        bool ends;
    } cases[] = {
        {"cache folder", false, false, false, dir.filePath(QStringLiteral("cache/Korvanlet/recovery")), true},
        {"runtime folder", true, false, false, dir.filePath(QStringLiteral("run/Korvanlet-recovery")), true},
        {"nowhere, asked, No", true, true, true, QString(), false},
        {"nowhere, not asked", true, true, false, QString(), true},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("cache"))).removeRecursively());
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("run/Korvanlet-recovery"))).removeRecursively());
        const int code = TestSupport::runUnderFileSizeLimit(1 << 30, [&] {
            const QByteArray file = TestSupport::readAll(path());
            if (!mountSmallFileSystem(home, 512 * 1024))
                return NoMount;
            db.DatabasePath = home + QStringLiteral("/notes.dat");
            QDir().mkdir(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (!TestSupport::writeAll(db.DatabasePath, file))
                return 91;
            qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
            if (c.cacheOnHome)
                qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
            if (c.runtimeOnHome)
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/run")));
            fill(home);
            boxes.answers = {MessageBoxAnswer::No};
            const bool ended = mdlMain::EndSession(c.mayAsk ? std::function<bool()>([] { return true; }) : std::function<bool()>());
            const bool kept = db.MasterPassword == Password && db.list.Modified && db.list.Records == expected;
            const int shown = int(boxes.shown.size());
            return (ended == c.ends ? 0 : 1) + (log.contains(QStringLiteral("terminate 0")) == c.ends ? 0 : 2)
                   + (c.ends || kept ? 0 : 4) + (shown == (c.mayAsk ? 1 : 0) ? 0 : 8);
        });
        if (code == NoMount) {
            GTEST_SKIP() << "this system lets no process mount a small file system";
        }
        EXPECT_EQ(code, 0);
        QStringList files;
        for (const QString &place : {dir.filePath(QStringLiteral("cache/Korvanlet/recovery")), dir.filePath(QStringLiteral("run/Korvanlet-recovery"))}) {
            for (const QString &name : QDir(place).entryList(QDir::Files))
                files.append(place + u'/' + name);
        }
        ASSERT_EQ(files.size(), c.kept.isEmpty() ? 0 : 1) << files.join(u' ').toStdString();
        if (!c.kept.isEmpty()) {
            EXPECT_EQ(QFileInfo(files.first()).absolutePath(), c.kept);
            AppContextGuard fresh;
            TestSupport::MakeRepeatable(fresh->database);
            ASSERT_EQ(TestSupport::OpenDatabaseFile(files.first(), Password).result, Database::OpenResult::Opened);
            EXPECT_EQ(fresh->database.list.Records, expected);
        }
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

// Creating a database over a path that cannot be written (Yes to replace) names the reason and
// leaves the open database as it was: unlocked, its records and its quick PIN kept.
TEST_F(RecoveryTest, AFailedCreationLeavesTheOpenDatabaseOpen)
{
    ASSERT_TRUE(mdlMain::SaveBeforeLeaving(true));
    db.QuickPin = 2468;
    db.QuickPinPassword = Password;
    db.QuickPinPath = path();
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    const QString folderPath = dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    ASSERT_TRUE(QDir().mkdir(folderPath));
    const struct {
        const char *name;
        QString path;
        QString reason;
    } cases[] = {{"FIFO", fifo, QStringLiteral("Not a regular file")}, {"folder", folderPath, qt_error_string(EISDIR)}};
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        EXPECT_EQ(mdlMain::CreateDatabase(c.path, QStringLiteral("a new long password 7"), QStringLiteral("a new long password 7"), true),
                  mdlMain::DatabaseCreation::NotSaved);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().text.endsWith(QStringLiteral(" (") + c.reason + u')')) << boxes.shown.first().text.toStdString();
        EXPECT_EQ(db.DatabasePath, path());
        EXPECT_EQ(db.MasterPassword, Password);
        EXPECT_EQ(db.list.Records, expected);
        EXPECT_EQ(db.QuickPin, 2468);
        EXPECT_EQ(main.Mode, WindowMode::Main);
        EXPECT_TRUE(QFileInfo(c.path).exists() && !QFileInfo(c.path).isFile());
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// A recovery file is told by name at every unlock until the user has dealt with it, whatever its
// time (here older than the mark of an earlier telling); the box offers to open it, Yes shows its
// lock panel, and once unlocked it is no longer told. It is never deleted.
TEST_F(RecoveryTest, RecoveryFilesAreToldByNameUntilDealtWith)
{
    const QString recovery = mdlMain::WriteRecoveryFile();
    ASSERT_FALSE(recovery.isEmpty());
    ASSERT_TRUE(mdlMain::SaveBeforeLeaving(true));
    const QDateTime past(QDate(2001, 2, 3), QTime(4, 5));
    {
        QFile file(recovery);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(TestSupport::writeAll(recoveryFolder() + QStringLiteral("/.told"), ""));

    const auto toldAtUnlock = [this](int answer) {
        boxes.answers = {answer};
        static_cast<void>(openAndListen());
        return boxes.shown;
    };
    int told = 0;
    for (int unlock = 0; unlock < 2; ++unlock) {
        const auto shown = toldAtUnlock(MessageBoxAnswer::No);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().text.contains(recovery));
        EXPECT_TRUE(shown.first().text.endsWith(mdlLocalize::Translate(Msg::OpenRecoveryFileNow, recovery)));
        EXPECT_EQ(shown.first().style & MessageBoxStyle::YesNo, MessageBoxStyle::YesNo);
        EXPECT_EQ(db.DatabasePath, path());
        ++told;
    }
    EXPECT_EQ(told, 2);

    EXPECT_EQ(toldAtUnlock(MessageBoxAnswer::Yes).size(), 1);
    EXPECT_EQ(db.DatabasePath, recovery);
    EXPECT_EQ(main.Mode, WindowMode::Lock);
    mdlMain::OpenDatabase(recovery, Password, false);
    ASSERT_EQ(main.Mode, WindowMode::Main);
    EXPECT_TRUE(db.list.Records.contains(record(Added)));

    EXPECT_TRUE(toldAtUnlock(MessageBoxAnswer::No).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(recovery));
}

} // namespace
