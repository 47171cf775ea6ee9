// Built only into KorvanletE2E, the end-to-end tests' copy of the program (never installed): the
// program itself, with the maker's site on the test's loopback server. When the application
// object is made, before anything is sent:
// - the test authority of tests/data/tls, which signed the loopback server's certificate, is
//   added to the trusted ones (certificates are still verified);
// - the upload goes to KORVANLET_E2E_SITE + "/upload.php" (such as https://127.0.0.1:PORT);
// - the backup timer ticks every KORVANLET_E2E_BACKUP_TICK_MS milliseconds instead of every
//   minute, so that a test sees the daily backup in seconds; the day's rule is unchanged.
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "common/LoopbackHttpServer.h"
#include "mainwindow/frmMain.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

void useLoopbackSite()
{
    TestSupport::LoopbackHttpServer::trustTestAuthority();
    const QString site = qEnvironmentVariable("KORVANLET_E2E_SITE");
    if (!site.isEmpty())
        mdlMain::Backup().UploadUrl = site + QStringLiteral("/upload.php");

    bool given = false;
    const int tick = qEnvironmentVariableIntValue("KORVANLET_E2E_BACKUP_TICK_MS", &given);
    if (!given || tick <= 0)
        return;
    // The main window is made (and made anew by a re-run) during start-up: each one gets the tick.
    auto *watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [tick] {
        auto *window = dynamic_cast<frmMain *>(mdlMain::View());
        if (window != nullptr && window->tmrBackup.interval() != tick)
            window->tmrBackup.setInterval(tick);
    });
    watch->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useLoopbackSite)
