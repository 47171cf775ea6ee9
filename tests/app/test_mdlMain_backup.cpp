/*
 * Tests of the database backup. mdlMain builds an upload address from a hashed e-mail address and
 * machine number, reads the server's tab-separated answer, writes the result into the database
 * header, and reports it through tray balloons, the status line and the backup icon. BackupTest
 * writes a real database into a temporary folder, fixes VbDate's clock, and points UploadUrl at a
 * loopback TLS server. It also routes the window and the tray to recorders. An upload runs
 * asynchronously, so tests either wait until UploadPending clears or feed UploadComplete directly
 * through answer(). Dialog tests click frmBackup's OK button, then check the desktop's message
 * boxes, the file's bytes and the server's requests.
 */
#include "app/mdlMain_backup.h"

#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlIcon.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "common/FakeDesktop.h"
#include "common/LoopbackHttpServer.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsDownload.h"
#include "tools/frmBackup.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::LoopbackHttpServer;

namespace {

// SetUp pins VbDate's clock to this instant. FixedNow is the same instant as a VbDate number, so
// header times written during a test compare exactly.
const QDateTime FixedClock(QDate(2025, 12, 8), QTime(6, 0));
const double FixedNow = VbDate::fromDateTime(FixedClock);

struct Balloon {
    QString title;
    QString body;
    BalloonIcon icon;
};

// trayShown decides whether a result goes to a balloon or to the status line. The tests switch it
// through `shown`.
class RecordingTray : public TrayHost {
public:
    bool trayShown() const override { return shown; }
    void showBalloon(const QString &title, const QString &body, BalloonIcon icon) override
    {
        balloons.append({title, body, icon});
    }
    bool windowShown() const override { return true; }
    QList<Balloon> balloons;
    bool shown = true;
};

// An open, unlocked database in a private folder, the window as a recording view, the tray as a
// recording host, and the backup server on a loopback HTTPS server.
class BackupTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any fixture starts its TLS server.
    static void SetUpTestSuite() { LoopbackHttpServer::trustTestAuthority(); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start());
        VbDate::setClock([] { return FixedClock; });
        // The status line's clock stands still at 10 seconds unless a test replaces it with a
        // running one.
        main.clock = [] { return 10.0; };
        main.Mode = WindowMode::Main;
        mdlLocalize::LoadLanguage(0);
        backup.UploadUrl = server.url(QStringLiteral("/upload.php")).toString();
        // The database needs one record to write. WriteDatabase must return a path, or the file
        // was not written.
        db.list.Records = {QStringLiteral("Site: example\t") + VbDate::DateToStamp(45000.5)};
        ASSERT_FALSE(Database::WriteDatabase(std::nullopt, path(), QStringLiteral("pw"), false, true).path.isEmpty());
        // Path and password together make the app treat the database as open and unlocked.
        db.DatabasePath = path();
        db.MasterPassword = QStringLiteral("pw");
        db.header.BackupEnabled = 1;
        // Spaces and mixed case exercise the trimming and lower-casing done when the address is
        // built.
        db.header.BackupEmail = QStringLiteral(" Jane@Example.COM ");
    }
    void TearDown() override
    {
        // backup.dialog is compared with nullptr and read through data(); deleting it when the
        // dialog is already gone deletes null, which does nothing.
        delete backup.dialog.data();
        VbDate::setClock({});
    }

    QString path() const { return dir.filePath(QStringLiteral("my.notes.db")); }

    // An answer as the client hands it over.
    void answer(const QString &text, bool failed = false, const QString &error = QString())
    {
        // Sets the same state UploadDatabase leaves before its request: pending, for the open
        // file. UploadComplete checks that path before touching the header.
        backup.UploadPending = true;
        backup.uploadedPath = path();
        HttpData data;
        data.text = text;
        mdlMain::UploadComplete(data, failed, error);
    }

    // The standard no_proxy variable makes HTTP clients connect to the loopback server directly,
    // not through a proxy from the environment.
    TestSupport::ScopedEnvironment noProxy{"no_proxy", "127.0.0.1,localhost"};
    TestSupport::FakeDesktop desktop;
    QTemporaryDir dir;
    LoopbackHttpServer server{LoopbackHttpServer::Kind::Tls};
    AppContextGuard ctx;
    MainState &main = ctx->main;
    TestSupport::NullMainView view;
    BackupState &backup = ctx->backup;
    IconState &icons = ctx->icon;
    RecordingTray tray;
    // view and tray are declared above the guard, so both exist when it is built.
    const WindowSideGuard side{WindowSide{.views = MainWindowViews::of(view), .host = &tray}};
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
};

TEST(BackupStatus, IconAndTipByState)
{
    mdlLocalize::LoadLanguage(0);
    DatabaseFile::Header off;
    DatabaseFile::Header done;
    done.BackupEnabled = 1;
    done.LastUploadDone = done.LastUploadStart = 45000.5;
    DatabaseFile::Header failed = done;
    failed.LastUploadStart = 45001.5;
    failed.UploadStatus = QStringLiteral("quota");
    DatabaseFile::Header never;
    never.BackupEnabled = 1;
    const struct {
        const char *name;
        bool hasPath;
        const DatabaseFile::Header &header;
        bool pending;
        BackupIcon expected;
    } cases[] = {
        {"no database", false, done, false, {}},
        {"backup off", true, off, true, {BackupIconKind::Due, mdlLocalize::Translate(Msg::BackupOffTip)}},
        {"pending", true, done, true, {BackupIconKind::Sending, mdlLocalize::Translate(Msg::SendingBackupTip)}},
        {"last reply ok", true, done, false, {BackupIconKind::Done, mdlLocalize::Translate(Msg::BackupOnTip, VbDate::GeneralDateText(45001.5))}},
        {"last reply failed", true, failed, false, {BackupIconKind::Due, mdlLocalize::Translate(Msg::BackupFailedReason, QStringLiteral("quota"))}},
        {"never sent", true, never, false, {BackupIconKind::Due, mdlLocalize::Translate(Msg::BackupFailedReason, QString())}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mdlMain::BackupStatusFor(c.hasPath, c.header, c.pending), c.expected);
    }
}

TEST(BackupRequest, AddressHashesTheTrimmedLowerCaseEmailAndTheMachine)
{
    const QString salt = QString::fromUtf8(BuildSettings::UploadHashSalt);
    // Checks only the salt's length, which catches a changed build setting.
    ASSERT_EQ(salt.size(), 153);
    // The e-mail hash is MD5 of the salt followed by the trimmed, lower-cased address. The machine
    // hash is MD5 of the number's decimal text, "-1234". Both are upper-case hex.
    const QString expected = QStringLiteral("https://h/upload.php?emailhash=%1&hardwareidhash=%2")
                                 .arg(Crypto::MD5Hex(salt + QStringLiteral("jane@example.com")),
                                      Crypto::MD5Hex(QStringLiteral("-1234")));
    // The padded mixed-case form and the plain form must give the same address.
    EXPECT_EQ(mdlMain::UploadAddress(QStringLiteral("https://h/upload.php"), QStringLiteral("  Jane@Example.COM "), -1234),
              expected);
    EXPECT_EQ(mdlMain::UploadAddress(QStringLiteral("https://h/upload.php"), QStringLiteral("jane@example.com"), -1234),
              expected);
    EXPECT_TRUE(expected.contains(QRegularExpression(QStringLiteral("emailhash=[0-9A-F]{32}&hardwareidhash=[0-9A-F]{32}$"))));
}

TEST(BackupRequest, AcceptableAddresses)
{
    for (const char *good : {"a@b.c", "jane.doe@mail.example.com"})
        EXPECT_TRUE(mdlMain::EmailAcceptable(QString::fromLatin1(good))) << good;
    // Refused: empty, no dot after the @, nothing before the @, and nothing after the last dot.
    for (const char *bad : {"", "a@bc", "@b.c", "a@b.", "abc"})
        EXPECT_FALSE(mdlMain::EmailAcceptable(QString::fromLatin1(bad))) << bad;
}

TEST(BackupRequest, ReplyReading)
{
    const struct {
        const char *name;
        QString answer;
        bool failed;
        UploadReply expected;
    } cases[] = {
        {"ok with id and empty text", QStringLiteral("ok\t17\t"), false, {true, {}, QStringLiteral("17"), true, {}}},
        {"ok with text", QStringLiteral("ok\t18\tSee you"), false,
         {true, {}, QStringLiteral("18"), true, QStringLiteral("See you")}},
        {"ok alone keeps the id", QStringLiteral("ok"), false, {true, {}, {}, false, {}}},
        {"upper case is no ok", QStringLiteral("OK"), false, {false, QStringLiteral("OK"), {}, false, {}}},
        {"error text", QStringLiteral("Quota exceeded\tx"), false, {false, QStringLiteral("Quota exceeded"), {}, false, {}}},
        {"transport error", QString(), true, {false, QStringLiteral("Connection refused"), {}, false, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mdlMain::ReadUploadReply(c.answer, c.failed, QStringLiteral("Connection refused")), c.expected);
    }
}

TEST_F(BackupTest, UploadSendsTheFileOnceAndRecordsTheAnswer)
{
    LoopbackHttpServer::Route route;
    route.body = "ok\t17\tThank you";
    server.setRoute("/upload.php", route);
    // Read before the upload, because the header written after the answer changes the file.
    const QByteArray sent = TestSupport::readAll(path());

    mdlMain::UploadDatabase();
    EXPECT_TRUE(backup.UploadPending);
    EXPECT_EQ(view.backupIcon, BackupIconKind::Sending);
    EXPECT_EQ(view.lastStatus(), api::Capitalize(mdlLocalize::Translate(Msg::SendingBackup)));
    // Sent while the first is still out, so it must add no request.
    mdlMain::UploadDatabase();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !backup.UploadPending; }));

    ASSERT_EQ(server.requests.size(), 1) << "a second call while the first is out sends nothing";
    const LoopbackHttpServer::Request &request = server.requests.first();
    // The route is relative, so the server sees only the path and query; the expected target is
    // built from the same relative form.
    EXPECT_EQ(request.target, QUrl(mdlMain::UploadAddress(QStringLiteral("/upload.php"), db.header.BackupEmail,
                                                          api::MachineSerial()))
                                  .toEncoded());
    EXPECT_EQ(request.body, clsDownload::MultipartBody({QStringLiteral("my.notes.db")}, {sent}));
    // In the form field's name the dots of the file name appear as asterisks, and the header line
    // ends with a space before CRLF.
    EXPECT_TRUE(request.body.contains("name=\"my*notes*db\"; filename=\"my.notes.db\" \r\n"));

    EXPECT_EQ(db.header.UploadId, QStringLiteral("17"));
    EXPECT_TRUE(db.header.UploadStatus.isEmpty());
    EXPECT_EQ(db.header.LastUploadStart, FixedNow);
    EXPECT_EQ(db.header.LastUploadDone, FixedNow);
    EXPECT_EQ(view.backupIcon, BackupIconKind::Done);
    // The file's bytes differ from what was sent, because the answer was saved into the header.
    EXPECT_NE(TestSupport::readAll(path()), sent) << "the answer is saved in the database file";
    ASSERT_EQ(tray.balloons.size(), 1);
    EXPECT_EQ(tray.balloons.first().title, mdlLocalize::Translate(Msg::BackupDone));
    // The server's text stands between blank lines in the balloon.
    EXPECT_TRUE(tray.balloons.first().body.contains(QStringLiteral("\r\n\r\nThank you\r\n\r\n")));
}

TEST_F(BackupTest, RepliesChangeTheHeaderAndTellTheUser)
{
    // The next backup is announced one VbDate day after the fixed instant.
    const QString next = mdlLocalize::Translate(Msg::NextBackup, VbDate::GeneralDateText(FixedNow + 1));
    const struct {
        const char *name;
        QString answer;
        bool failed;
        QString id;
        QString status;
        double done;
        QString balloonTitle;
        QString balloonBody;
        BalloonIcon icon;
        QString statusLine;
        BackupIconKind backupIcon;
    } cases[] = {
        {"ok with an id", QStringLiteral("ok\t17\t"), false, QStringLiteral("17"), QString(), FixedNow,
         mdlLocalize::Translate(Msg::BackupDone), mdlLocalize::Translate(Msg::BackupSentToServer).trimmed() + QLatin1Char(' ') + next, BalloonIcon::Information,
         mdlLocalize::Translate(Msg::BackupDone), BackupIconKind::Done},
        {"ok alone", QStringLiteral("ok"), false, QStringLiteral("old"), QString(), FixedNow, mdlLocalize::Translate(Msg::BackupDone),
         mdlLocalize::Translate(Msg::BackupSentToServer).trimmed() + QLatin1Char(' ') + next, BalloonIcon::Information, mdlLocalize::Translate(Msg::BackupDone), BackupIconKind::Done},
        {"upper-case OK", QStringLiteral("OK"), false, QStringLiteral("old"), QStringLiteral("OK"), 5.0,
         mdlLocalize::Translate(Msg::BackupFailed), QStringLiteral("OK\r\n") + next, BalloonIcon::Warning, mdlLocalize::Translate(Msg::BackupFailed), BackupIconKind::Due},
        {"error text", QStringLiteral("Quota exceeded"), false, QStringLiteral("old"), QStringLiteral("Quota exceeded"),
         5.0, mdlLocalize::Translate(Msg::BackupFailed), QStringLiteral("Quota exceeded\r\n") + next, BalloonIcon::Warning,
         mdlLocalize::Translate(Msg::BackupFailed), BackupIconKind::Due},
        {"transport error", QString(), true, QStringLiteral("old"), QStringLiteral("Host not found"), 5.0,
         mdlLocalize::Translate(Msg::BackupFailed), QStringLiteral("Host not found\r\n") + next, BalloonIcon::Warning,
         mdlLocalize::Translate(Msg::BackupFailed), BackupIconKind::Due},
    };
    // The status line's clock runs: each result comes while the one before still holds the line,
    // as quick answers do after the held "sending" notice.
    QElapsedTimer running;
    running.start();
    // A running clock lets the hold on each notice expire, so the next one is shown, not dropped.
    main.clock = [&running] { return 10.0 + double(running.elapsed()) / 1000.0; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Known old values show what each answer changed: "old" and 5.0 survive only where the
        // answer leaves them.
        db.header.UploadId = QStringLiteral("old");
        db.header.LastUploadDone = 5.0;
        db.header.UploadStatus = QStringLiteral("before");
        tray.balloons.clear();
        // Counted before the answer, so exactly one new line proves the result is shown once.
        const qsizetype shown = view.status.size();
        answer(c.answer, c.failed, QStringLiteral("Host not found"));
        EXPECT_FALSE(backup.UploadPending);
        EXPECT_EQ(db.header.UploadId, c.id);
        EXPECT_EQ(db.header.UploadStatus, c.status);
        EXPECT_EQ(db.header.LastUploadStart, FixedNow);
        // A failure leaves the last finish at 5.0 while the start moves to FixedNow, which
        // BackupStatusFor reads as a failure.
        EXPECT_EQ(db.header.LastUploadDone, c.done);
        ASSERT_EQ(tray.balloons.size(), 1);
        EXPECT_EQ(tray.balloons.first().title, c.balloonTitle);
        EXPECT_EQ(tray.balloons.first().body, c.balloonBody);
        EXPECT_EQ(tray.balloons.first().icon, c.icon);
        // Shown once the hold is over, never dropped.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return view.status.size() > shown; }, 3000));
        EXPECT_EQ(view.status.size(), shown + 1);
        EXPECT_EQ(view.lastStatus(), api::Capitalize(c.statusLine));
        EXPECT_EQ(view.backupIcon, c.backupIcon);
    }
}

// Every line of the result's balloon starts with its text; without a tray the status line shows
// the result, the reason and the next backup as a sentence each.
TEST_F(BackupTest, TheResultReadsAsLinesInTheBalloonAndAsSentencesInTheStatusLine)
{
    const QString next = mdlLocalize::Translate(Msg::NextBackup, VbDate::GeneralDateText(FixedNow + 1));
    const QString sent = mdlLocalize::Translate(Msg::BackupSentToServer).trimmed();
    const struct {
        const char *name;
        QString answer;
        bool failed;
        QString statusLine;
    } cases[] = {
        {"done, with the server's words", QStringLiteral("ok\t17\tThank you"), false,
         mdlLocalize::Translate(Msg::BackupDone) + QStringLiteral(". ") + sent + QStringLiteral(" Thank you. ") + next},
        {"done", QStringLiteral("ok"), false,
         mdlLocalize::Translate(Msg::BackupDone) + QStringLiteral(". ") + sent + QLatin1Char(' ') + next},
        {"failed", QString(), true,
         mdlLocalize::Translate(Msg::BackupFailed) + QStringLiteral(". Host korvanlet.example not found. ") + next},
    };
    // The status line's clock runs: each notice waits for the one before to have been seen.
    QElapsedTimer running;
    running.start();
    main.clock = [&running] { return 10.0 + double(running.elapsed()) / 1000.0; };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same answer goes first to the balloon with the tray shown, then to the status line
        // with the tray hidden.
        tray.shown = true;
        tray.balloons.clear();
        answer(c.answer, c.failed, QStringLiteral("Host korvanlet.example not found"));
        ASSERT_EQ(tray.balloons.size(), 1);
        // The balloon's lines are split on CRLF; none may start with a space.
        for (const QString &line : tray.balloons.first().body.split(QStringLiteral("\r\n")))
            EXPECT_FALSE(line.startsWith(u' ')) << line.toStdString();

        tray.shown = false;
        answer(c.answer, c.failed, QStringLiteral("Host korvanlet.example not found"));
        // The line joins result, server text and next backup as sentences: for the first case that
        // is the done message, ". ", the sent message, " Thank you. ", and then the next-backup
        // text.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return view.lastStatus() == c.statusLine; }, 5000))
            << view.lastStatus().toStdString();
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

TEST_F(BackupTest, AnswerForAnotherDatabaseLeavesTheOpenOneAlone)
{
    backup.UploadPending = true;
    backup.uploadedPath = dir.filePath(QStringLiteral("other.db"));
    HttpData data;
    data.text = QStringLiteral("ok\t99\t");
    // The upload was for other.db, so only the pending flag is cleared and the open header stays
    // untouched.
    mdlMain::UploadComplete(data, false, QString());
    EXPECT_FALSE(backup.UploadPending);
    EXPECT_TRUE(db.header.UploadId.isEmpty());
    EXPECT_EQ(db.header.LastUploadStart, 0.0);
}

TEST_F(BackupTest, BackupOffOrABadAddressOpensTheDialogInstead)
{
    // Backup off with a good address, then backup on with an address lacking a dot after the @.
    // Both open the dialog, filled with the stored address, instead of sending.
    for (const auto &[enabled, email] : {std::pair<int, const char *>{0, "a@b.c"}, {1, "a@bc"}}) {
        db.header.BackupEnabled = quint8(enabled);
        db.header.BackupEmail = QString::fromLatin1(email);
        mdlMain::UploadDatabase();
        EXPECT_FALSE(backup.UploadPending);
        ASSERT_NE(backup.dialog, nullptr);
        EXPECT_TRUE(backup.dialog->isVisible());
        EXPECT_EQ(backup.dialog->txtEmail->text(), QString::fromLatin1(email));
    }
    // Gives any stray request 100 ms to reach the server before checking that none came.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(BackupTest, TimerSendsOnlyAChangedUnlockedDatabaseOnceADay)
{
    LoopbackHttpServer::Route route;
    route.body = "ok\t1\t";
    server.setRoute("/upload.php", route);
    // Changed half a day ago and last uploaded two days ago, so an upload is due.
    db.header.LastChangeDate = FixedNow - 0.5;
    db.header.LastUploadDone = db.header.LastUploadStart = FixedNow - 2;

    // Locked, with no password, the timer sends nothing even though an upload is due.
    db.MasterPassword.clear();
    mdlMain::tmrBackup_Timer();
    EXPECT_FALSE(backup.UploadPending) << "locked: nothing is sent";

    db.MasterPassword = QStringLiteral("pw");
    mdlMain::tmrBackup_Timer();
    EXPECT_TRUE(backup.UploadPending);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !backup.UploadPending; }));
    EXPECT_EQ(db.header.LastUploadDone, FixedNow);

    // Changed since, but not a day later: the next tick waits.
    db.header.LastChangeDate = FixedNow + 0.1;
    mdlMain::tmrBackup_Timer();
    EXPECT_FALSE(backup.UploadPending);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(BackupTest, MissingFileFailsWithoutSending)
{
    // With the file gone, the upload finishes without a request. It records a reason, leaves the
    // finish time at 0 and shows the icon as due.
    ASSERT_TRUE(QFile::remove(path()));
    mdlMain::UploadDatabase();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !backup.UploadPending; }));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(db.header.UploadStatus.isEmpty());
    EXPECT_EQ(db.header.LastUploadDone, 0.0);
    EXPECT_EQ(view.backupIcon, BackupIconKind::Due);
}

// OK with an address that suits the check box stores both values as typed, saves, closes and,
// with the backup on, sends; any other address is refused over the dialog and nothing changes.
TEST_F(BackupTest, DialogAddressTable)
{
    LoopbackHttpServer::Route route;
    route.body = "ok\t17\t";
    server.setRoute("/upload.php", route);
    const struct {
        bool ticked;
        const char *email;
        bool accepted;
    } cases[] = {
        {false, "", true},       {true, "", false},     {true, "a@b.c", true}, {true, "a@bc", false},
        {true, "@b.c", false},   {false, "abc", false}, {false, " a@b.c ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ticked ? "on " : "off ") + c.email);
        db.header.BackupEnabled = 1;
        db.header.BackupEmail = QStringLiteral("before@example.com");
        // Saves first, so a later save by the dialog shows as changed bytes.
        ASSERT_FALSE(mdlMain::SaveDatabase().isEmpty());
        const QByteArray before = TestSupport::readAll(path());
        desktop.boxes->shown.clear();
        server.requests.clear();
        mdlMain::ShowBackupDialog();
        ASSERT_NE(backup.dialog, nullptr);
        backup.dialog->chkBackup->setChecked(c.ticked);
        backup.dialog->txtEmail->setText(QString::fromLatin1(c.email));
        backup.dialog->cmdOK->click();
        // Returns early once an upload finished and reached the server. Otherwise it times out
        // after 300 ms, which also covers the cases that send nothing.
        TestSupport::waitUntil([this] { return !backup.UploadPending && !server.requests.isEmpty(); }, 300);
        if (c.accepted) {
            EXPECT_TRUE(desktop.boxes->shown.isEmpty());
            EXPECT_FALSE(backup.dialog != nullptr && backup.dialog->isVisible());
            EXPECT_EQ(db.header.BackupEnabled, c.ticked ? 1 : 0);
            EXPECT_EQ(db.header.BackupEmail, QString::fromLatin1(c.email)) << "stored as typed";
            EXPECT_NE(TestSupport::readAll(path()), before) << "saved";
            EXPECT_EQ(server.requests.size(), c.ticked ? 1 : 0);
        } else {
            ASSERT_EQ(desktop.boxes->shown.size(), 1);
            EXPECT_EQ(desktop.boxes->shown.first().text, mdlLocalize::Translate(Msg::EnterValidEmail));
            // The refusal box is owned by the dialog, so it stands over it.
            EXPECT_EQ(desktop.boxes->shown.first().owner, backup.dialog.data()) << "the box stands over the dialog";
            ASSERT_NE(backup.dialog, nullptr);
            EXPECT_TRUE(backup.dialog->isVisible());
            EXPECT_EQ(db.header.BackupEmail, QStringLiteral("before@example.com"));
            EXPECT_EQ(TestSupport::readAll(path()), before) << "nothing saved";
            EXPECT_TRUE(server.requests.isEmpty());
        }
        delete backup.dialog.data();
    }
}

// The dialog's values go to the database it was opened for, and only while that one is open and
// unlocked; otherwise the user is told over the dialog and nothing is stored, saved or sent.
TEST_F(BackupTest, DialogActsOnlyOnTheUnlockedDatabaseItWasOpenedFor)
{
    LoopbackHttpServer::Route route;
    route.body = "ok\t17\t";
    server.setRoute("/upload.php", route);
    // Replaced with a call that returns at once, so the database code does not pause the test
    // through it.
    db.sleep = [](int) {};
    ASSERT_FALSE(mdlMain::SaveDatabase().isEmpty());
    const DatabaseFile::Header first = db.header;
    // Another database, with an id and backup values of its own.
    const QString otherPath = dir.filePath(QStringLiteral("other.db"));
    // Writes a second database with a fresh header and its own address, then puts back the first
    // header.
    db.header = DatabaseFile::Header();
    db.header.BackupEmail = QStringLiteral("other@example.org");
    ASSERT_FALSE(Database::WriteDatabase(std::nullopt, otherPath, QStringLiteral("pw2"), false, true).path.isEmpty());
    db.header = first;

    const struct {
        const char *name;
        std::function<void()> meanwhile;
        QString refusal; // empty: applied
    } cases[] = {
        {"locked meanwhile", [this] { mdlMain::OpenDatabase(path(), QString(), false); },
         mdlLocalize::Translate(Msg::BackupNeedsUnlockedDatabase)},
        {"another database opened meanwhile", [&] { mdlMain::OpenDatabase(otherPath, QStringLiteral("pw2"), false); },
         mdlLocalize::Translate(Msg::BackupForAnotherDatabase, QStringLiteral("my.notes.db"))},
        {"another database opened and locked", [&] { mdlMain::OpenDatabase(otherPath, QString(), false); },
         mdlLocalize::Translate(Msg::BackupForAnotherDatabase, QStringLiteral("my.notes.db"))},
        {"locked and unlocked again",
         [this] {
             mdlMain::OpenDatabase(path(), QString(), false);
             mdlMain::OpenDatabase(path(), QStringLiteral("pw"), false);
         },
         QString()},
    };
    int refused = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the first database unlocked, confirmed by its id.
        mdlMain::OpenDatabase(path(), QStringLiteral("pw"), false);
        ASSERT_FALSE(mdlMain::NoDatabase());
        ASSERT_EQ(db.header.DatabaseId, first.DatabaseId);
        desktop.boxes->shown.clear();
        server.requests.clear();
        mdlMain::ShowBackupDialog();
        ASSERT_NE(backup.dialog, nullptr);
        backup.dialog->chkBackup->setChecked(true);
        backup.dialog->txtEmail->setText(QStringLiteral("new@example.org"));
        c.meanwhile();
        // Snapshots taken after the intervening action, so a refusal must leave these bytes and
        // header values as they are.
        const QByteArray firstFile = TestSupport::readAll(path());
        const QByteArray otherFile = TestSupport::readAll(otherPath);
        const DatabaseFile::Header openHeader = db.header;
        backup.dialog->cmdOK->click();
        TestSupport::waitUntil([this] { return !backup.UploadPending && !server.requests.isEmpty(); }, 300);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(desktop.boxes->shown.isEmpty());
            EXPECT_FALSE(backup.dialog != nullptr && backup.dialog->isVisible());
            EXPECT_EQ(db.header.BackupEmail, QStringLiteral("new@example.org"));
            EXPECT_EQ(server.requests.size(), 1);
            continue;
        }
        ++refused;
        ASSERT_EQ(desktop.boxes->shown.size(), 1);
        EXPECT_EQ(desktop.boxes->shown.first().text, c.refusal);
        ASSERT_NE(backup.dialog, nullptr);
        EXPECT_TRUE(backup.dialog->isVisible()) << "the input stays in the dialog";
        EXPECT_TRUE(server.requests.isEmpty()) << "nothing is sent";
        EXPECT_FALSE(backup.UploadPending);
        EXPECT_EQ(db.header.BackupEnabled, openHeader.BackupEnabled);
        EXPECT_EQ(db.header.BackupEmail, openHeader.BackupEmail);
        EXPECT_EQ(TestSupport::readAll(path()), firstFile);
        EXPECT_EQ(TestSupport::readAll(otherPath), otherFile);
        delete backup.dialog.data();
    }
    // Three of the four cases must be refused.
    EXPECT_EQ(refused, 3);

    // A locked database's values are not known: the dialog does not open, the user is told.
    mdlMain::OpenDatabase(path(), QString(), false);
    desktop.boxes->shown.clear();
    delete backup.dialog.data();
    mdlMain::ShowBackupDialog();
    EXPECT_EQ(backup.dialog, nullptr);
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown.first().text, mdlLocalize::Translate(Msg::BackupNeedsUnlockedDatabase));
}

// The dialog and the upload ask the same question of an address: one the dialog accepts is sent,
// one it refuses is not sent either. An address the upload cannot use makes the backup timer open
// the dialog once, not every minute.
TEST_F(BackupTest, DialogAndUploadAgreeOnTheAddressAndTheTimerAsksOnce)
{
    LoopbackHttpServer::Route route;
    route.body = "ok\t17\t";
    server.setRoute("/upload.php", route);
    const struct {
        const char *email;
        bool acceptable;
    } cases[] = {
        {" Jane@Example.COM ", true}, {"a@b.c\t", true}, {"a@b. ", false}, {" @b.c", false}, {"a@ .c", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        const QString email = QString::fromLatin1(c.email);
        desktop.boxes->shown.clear();
        server.requests.clear();
        db.header.LastUploadStart = db.header.LastUploadDone = 0;
        mdlMain::ShowBackupDialog();
        ASSERT_NE(backup.dialog, nullptr);
        backup.dialog->chkBackup->setChecked(true);
        backup.dialog->txtEmail->setText(email);
        backup.dialog->cmdOK->click();
        TestSupport::waitUntil([this] { return !backup.UploadPending && !server.requests.isEmpty(); }, 300);
        EXPECT_EQ(desktop.boxes->shown.isEmpty(), c.acceptable) << "the dialog's answer";
        EXPECT_EQ(server.requests.size(), c.acceptable ? 1 : 0) << "the upload's answer to what the dialog took";
        delete backup.dialog.data();

        // The same address stored by another way: the upload answers alike.
        server.requests.clear();
        db.header.BackupEnabled = 1;
        db.header.BackupEmail = email;
        mdlMain::UploadDatabase();
        TestSupport::waitUntil([this] { return !backup.UploadPending && !server.requests.isEmpty(); }, 300);
        EXPECT_EQ(server.requests.size(), c.acceptable ? 1 : 0);
        // An address the upload cannot use opens the dialog instead of sending.
        EXPECT_EQ(backup.dialog != nullptr, !c.acceptable) << "an unusable address opens the dialog";
        delete backup.dialog.data();
    }

    db.header.BackupEnabled = 1;
    db.header.BackupEmail = QStringLiteral("a@b. ");
    db.header.LastChangeDate = FixedNow - 0.5;
    db.header.LastUploadDone = db.header.LastUploadStart = FixedNow - 2;
    int opened = 0;
    // Each tick deletes any dialog it opened, so counting once depends on the app remembering
    // which address it already asked about.
    const auto tick = [&] {
        mdlMain::tmrBackup_Timer();
        if (backup.dialog != nullptr && backup.dialog->isVisible())
            ++opened;
        delete backup.dialog.data();
    };
    for (int minute = 0; minute < 3; ++minute)
        tick();
    EXPECT_EQ(opened, 1);
    // A new unusable address is asked about once more; its second tick adds nothing.
    db.header.BackupEmail = QStringLiteral("b@c. ");
    tick();
    tick();
    EXPECT_EQ(opened, 2) << "another address is another problem";
    server.requests.clear();
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(server.requests.isEmpty());
}

// What the server answers is bounded before it is stored or shown: an answer too large fails,
// and the values of one within bounds are cut to a sane length.
TEST_F(BackupTest, AnswerValuesAreBoundedBeforeTheyAreStored)
{
    // The id and error exceed ReplyFieldMax, and the 200 KiB body exceeds what an answer may be.
    const QString longId(10000, QLatin1Char('i'));
    const QString longError(1000, QLatin1Char('e'));
    const struct {
        const char *name;
        QByteArray body;
        QString id;
        QString status;
    } cases[] = {
        {"an id too long", ("ok\t" + longId + "\tThanks").toLatin1(), longId.left(mdlMain::ReplyFieldMax), QString()},
        {"an error too long", longError.toLatin1(), QStringLiteral("old"), longError.left(mdlMain::ReplyFieldMax)},
        {"an answer too large", QByteArray(200 * 1024, 'x'), QStringLiteral("old"),
         QStringLiteral("The answer is too large")},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer::Route route;
        route.body = c.body;
        server.setRoute("/upload.php", route);
        db.header.UploadId = QStringLiteral("old");
        tray.balloons.clear();
        mdlMain::UploadDatabase();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return !backup.UploadPending; }));
        EXPECT_EQ(db.header.UploadId, c.id);
        EXPECT_EQ(db.header.UploadStatus, c.status);
        ASSERT_EQ(tray.balloons.size(), 1);
        // The balloon body stays under twice ReplyFieldMax whatever the server sent.
        EXPECT_LT(tray.balloons.first().body.size(), 2 * mdlMain::ReplyFieldMax);
        // The header saved with the answer keeps the file under 4000 bytes.
        EXPECT_LT(QFileInfo(path()).size(), 4000) << "the saved header stays small";
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

} // namespace
