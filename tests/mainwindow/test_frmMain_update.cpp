/*
 * Drives the main window's update check, about box and backup actions against a loopback HTTPS
 * server started for each test. Before the window loads, the fixture points the version file URL
 * at that server, sets the last known version to 1.0.0 and turns CheckUpdates on; it then switches
 * to the records' panel and empties lblInfo. check() starts a check and waits until the update
 * client is released, which marks the answer as handled. Each test serves a version file, runs
 * check(), and then reads LastVersion's flags, the status line, the requests the server saw or the
 * backup icons.
 */
#include "mainwindow/frmMain.h"

#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_update.h"
#include "common/FakeDesktop.h"
#include "common/LoopbackHttpServer.h"
#include "common/TestSupport.h"
#include "common/LoadedWindow.h"
#include "database/DatabaseState.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain_lifecycle.h"
#include "mainwindow/frmMain_menus.h"
#include "app/mdlMain_backup.h"
#include "database/Database.h"
#include "foundation/VbDate.h"
#include "tools/frmBackup.h"
#include "tools/frmAbout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using TestSupport::LoopbackHttpServer;

namespace {

// The real main window with the maker's site on a loopback HTTPS server.
class UpdateCheckWindow : public TestSupport::LoadedWindow {
protected:
    // gtest runs this once for the whole suite, before any SetUp, so every HTTPS request of these
    // tests meets the same trust setup.
    static void SetUpTestSuite() { LoopbackHttpServer::trustTestAuthority(); }
    void SetUp() override
    {
        ASSERT_TRUE(site.start());
        // A fixed clock of 100.0 makes every time the program reads the same in each test.
        state.clock = [] { return 100.0; };
        mdlINI::Settings().set(QStringLiteral("CheckUpdates"), 1);
        // The server's URL is only known once it has started, which is why start() comes first.
        startup.VersionFileUrl = site.url(QStringLiteral("/version.html")).toString();
        // 1.0.0 is the baseline. Served 1.2.0, 1.5.0 and 2.0.0 count as newer, while 1.0.0 and
        // 0.9.9 do not.
        startup.LastVersion = clsVersion(QStringLiteral("1.0.0"), site.url(QString()));
        loadWindow();
        // The notice is written to the status line that the records' panel shows.
        mdlMain::SetMode(WindowMode::Main);
        // Tests that expect no notice can then see only what the check itself writes.
        window->lblInfo->clear();
    }

    // Replaces the /version.html route with one that answers the given body, leaving the route's
    // other fields at their defaults.
    void serveVersionFile(const QByteArray &text)
    {
        LoopbackHttpServer::Route route;
        route.body = text;
        site.setRoute("/version.html", route);
    }

    // Runs the check of a start and waits for its answer to be handled.
    void check()
    {
        mdlMain::CheckUpdates();
        // The result of the wait is not checked, so a check that never ends shows up in the test's
        // own expectations after up to ten seconds.
        TestSupport::waitUntil([this] { return startup.updateCheck.client.isNull(); }, 10000);
    }

    // The no_proxy variable keeps any proxy set in the environment away from requests to the
    // loopback addresses.
    TestSupport::ScopedEnvironment noProxy{"no_proxy", "127.0.0.1,localhost"};
    TestSupport::FakeDesktop desktop;
    LoopbackHttpServer site{LoopbackHttpServer::Kind::Tls};
    StartupState &startup = ctx->startup;
};

// The description carries a b tag and CRLF line endings. The expected notice keeps the tag as
// literal characters, and the label's PlainText format shows it as text rather than markup.
TEST_F(UpdateCheckWindow, NewerVersionIsAnnouncedAsPlainText)
{
    serveVersionFile("version: 1.2.0\r\ndescription: <b>Faster</b> search\r\n");
    check();
    ASSERT_EQ(site.paths(), QList<QByteArray>{"/version.html"});
    EXPECT_TRUE(startup.LastVersion.Checked);
    EXPECT_TRUE(startup.LastVersion.NeedUpdate);
    // The expected notice is the translated new-version message with the version, then the
    // description between single spaces, then the click-to-download message, with the whole line
    // capitalized.
    const QString expected = api::Capitalize(mdlLocalize::Translate(Msg::NewVersionIsAvailable, QStringLiteral("1.2.0"))
                                             + QStringLiteral(" <b>Faster</b> search ") + mdlLocalize::Translate(Msg::ClickToDownload));
    EXPECT_EQ(window->lblInfo->text(), expected);
    EXPECT_EQ(window->lblInfo->textFormat(), Qt::PlainText);
    EXPECT_FALSE(window->tmrInfo.isActive()) << "the notice stays";
}

// A file with only a version line and a bare LF ending gets the improvements message in place of a
// description.
TEST_F(UpdateCheckWindow, NoDescriptionUsesTheStandardText)
{
    serveVersionFile("version: 2.0.0\n");
    check();
    EXPECT_EQ(window->lblInfo->text(),
              api::Capitalize(mdlLocalize::Translate(Msg::NewVersionIsAvailable, QStringLiteral("2.0.0")) + QLatin1Char(' ')
                              + mdlLocalize::Translate(Msg::NewVersionBringsImprovements) + QLatin1Char(' ') + mdlLocalize::Translate(Msg::ClickToDownload)));
}

// A file that parses marks LastVersion as checked even when nothing is newer. A page with no
// version line, or a 404, leaves it unchecked. None of the four cases writes a notice.
TEST_F(UpdateCheckWindow, SameOrOlderVersionOrAFailureShowsNothing)
{
    const struct {
        const char *name;
        QByteArray file;
        int status;
        bool checked;
    } cases[] = {
        {"same version", "version: 1.0.0", 200, true},
        {"older version", "version: 0.9.9", 200, true},
        {"no version line", "<html>hello</html>", 200, false},
        {"error page", "not here", 404, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // LastVersion is reset in each round, so one case's Checked flag cannot carry over into
        // the next.
        startup.LastVersion = clsVersion(QStringLiteral("1.0.0"), site.url(QString()));
        // Sets the status and the body of the case; the remaining fields are as written in this
        // list.
        site.setRoute("/version.html", LoopbackHttpServer::Route{c.status, "X", c.file, {}, 0, 0, false});
        // The list is cleared so that each case counts exactly its own single request.
        site.requests.clear();
        check();
        EXPECT_EQ(site.requests.size(), 1);
        EXPECT_EQ(startup.LastVersion.Checked, c.checked);
        EXPECT_TRUE(window->lblInfo->text().isEmpty()) << window->lblInfo->text().toStdString();
    }
}

TEST_F(UpdateCheckWindow, TheSettingTurnsTheCheckOnAndOff)
{
    serveVersionFile("version: 1.0.0");
    const struct {
        QVariant value;
        bool asks;
    } cases[] = {{0, false}, {QStringLiteral("0"), false}, {QStringLiteral("abc"), false}, {QString(), false},
                 {1, true},  {QStringLiteral("1"), true},  {true, true}, {QStringLiteral("True"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        mdlINI::Settings().set(QStringLiteral("CheckUpdates"), c.value);
        site.requests.clear();
        check();
        // This waits a fixed 50 ms while events run. check() returns at once when no check was
        // started, and a request that arrives late is still counted.
        TestSupport::waitUntil([] { return false; }, 50);
        EXPECT_EQ(site.requests.size(), c.asks ? 1 : 0);
    }
}

TEST_F(UpdateCheckWindow, CheckGoesThroughTheProxyOfTheSettings)
{
    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.start());
    // The login and password given to the settings below match what this proxy demands.
    proxy.requireProxyLogin("jane", "pw");
    LoopbackHttpServer::Route route;
    route.body = "version: 1.5.0";
    proxy.setRoute("/version.html", route);
    SettingsDictionary &settings = mdlINI::Settings();
    settings.set(QStringLiteral("Proxy"), 1);
    settings.set(QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1"));
    settings.set(QStringLiteral("ProxyPort"), QString::number(proxy.serverPort()));
    settings.set(QStringLiteral("ProxyLogin"), QStringLiteral("jane"));
    settings.set(QStringLiteral("ProxyPassword"), QStringLiteral("pw"));
    check();
    EXPECT_TRUE(site.requests.isEmpty());
    ASSERT_FALSE(proxy.requests.isEmpty());
    // The request through the proxy opens with CONNECT, the tunnel for HTTPS, and the proxy still
    // records the version file's path. The served 1.5.0 is newer than 1.0.0, so NeedUpdate is set.
    EXPECT_EQ(proxy.requests.first().method, "CONNECT");
    EXPECT_EQ(proxy.paths(), QList<QByteArray>{"/version.html"});
    EXPECT_TRUE(startup.LastVersion.NeedUpdate);
}

TEST_F(UpdateCheckWindow, AboutEntryShowsTheResultOfTheCheck)
{
    // Before any check, the about box asks the user to look for a newer version.
    window->Menus->mnuAbout->trigger();
    ASSERT_NE(window->About, nullptr);
    EXPECT_TRUE(window->About->isVisible());
    EXPECT_EQ(window->About->lblLastVer->text(), mdlLocalize::Translate(Msg::LookForNewerVersion));

    serveVersionFile("version: 1.2.0");
    check();
    window->Menus->mnuAbout->trigger();
    EXPECT_EQ(window->About->lblLastVer->text(), mdlLocalize::Translate(Msg::NewVersionAvailable) + QStringLiteral(": 1.2.0"));
    // Triggering the entry a second time reuses the open about box rather than adding another.
    EXPECT_EQ(window->findChildren<frmAbout *>().size(), 1) << "one about box at a time";
}

TEST_F(UpdateCheckWindow, BackupFromTheMenuAndTheIconsOfTheInfoBar)
{
    BackupState &backup = ctx->backup;
    LifecyclePanels panels(*window);
    QTemporaryDir dir;
    // The database file gets one record, a name and a date stamp separated by a tab. A non-empty
    // returned path means the file was written.
    db.list.Records = {QStringLiteral("Note\t") + VbDate::DateToStamp(45000.5)};
    const QString path = dir.filePath(QStringLiteral("notes.db"));
    ASSERT_FALSE(Database::WriteDatabase(std::nullopt, path, QStringLiteral("pw"), false, true).path.isEmpty());
    db.DatabasePath = path;
    db.MasterPassword = QStringLiteral("pw");
    // Backup is enabled with an e-mail address, and the upload URL points at the loopback server.
    db.header.BackupEnabled = 1;
    db.header.BackupEmail = QStringLiteral("jane@example.com");
    backup.UploadUrl = site.url(QStringLiteral("/upload.php")).toString();
    LoopbackHttpServer::Route route;
    // The upload's answer. The test later expects UploadId "5", so the field that follows "ok"
    // becomes the upload id.
    route.body = "ok\t5\t";
    site.setRoute("/upload.php", route);
    // Returns the index of the first of the three backup icons that is not hidden, or -1 when all
    // are hidden.
    const auto shownIcon = [this] {
        for (int i = 0; i < 3; ++i) {
            if (!window->pctBackup.at(std::size_t(i))->isHidden())
                return i;
        }
        return -1;
    };

    // With no upload yet, icon 0 shows, and its tooltip is the failure message with an empty
    // reason.
    mdlMain::RefreshBackupStatus();
    EXPECT_EQ(shownIcon(), 0);
    EXPECT_EQ(window->pctBackup.at(0)->toolTip(), mdlLocalize::Translate(Msg::BackupFailedReason, QString()));

    serveVersionFile("version: 1.0.0");
    window->Menus->mnuUpload->trigger();
    // Icon 2 shows right after the menu starts an upload, while the upload is pending. Icon 1
    // shows once the answer has been handled.
    EXPECT_EQ(shownIcon(), 2);
    // An update check meanwhile has a client of its own: the upload's answer still arrives.
    mdlMain::CheckUpdates();
    // Both answers must arrive: the upload's and the update check's, each on its own client.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !backup.UploadPending && startup.updateCheck.client.isNull(); }));
    EXPECT_EQ(site.paths().count("/upload.php"), 1);
    EXPECT_EQ(site.paths().count("/version.html"), 1);
    EXPECT_TRUE(startup.LastVersion.Checked);
    EXPECT_EQ(shownIcon(), 1);
    EXPECT_EQ(db.header.UploadId, QStringLiteral("5"));

    // The right button on the done icon opens the settings; the left one backs up again.
    QTest::mouseClick(window->pctBackup.at(1), Qt::RightButton);
    ASSERT_NE(backup.dialog, nullptr);
    EXPECT_TRUE(backup.dialog->isVisible());
    // The dialog is deleted so that the next click can be seen opening a new one.
    delete backup.dialog.data();
    QTest::mouseClick(window->lblFS.at(2), Qt::LeftButton);
    ASSERT_NE(backup.dialog, nullptr) << "the start page's backup link opens the dialog";
    EXPECT_TRUE(backup.dialog->isVisible());
    // A left click on the done icon starts a second upload, and the wait counts two requests to
    // /upload.php.
    QTest::mouseClick(window->pctBackup.at(1), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return site.paths().count("/upload.php") == 2 && !backup.UploadPending; }));

    window->startTimers();
    EXPECT_TRUE(window->tmrBackup.isActive());
    // After startTimers the backup timer runs with a 60000 ms interval.
    EXPECT_EQ(window->tmrBackup.interval(), 60000);

    window->Menus->mnuRestore->trigger();
    // The restore entry hands RestoreUrl to the desktop shell, which records it as the first
    // opened URL.
    EXPECT_EQ(desktop.shell->opened.value(0), QUrl(QString::fromUtf8(BuildSettings::RestoreUrl)));
    delete backup.dialog.data();
}

} // namespace
