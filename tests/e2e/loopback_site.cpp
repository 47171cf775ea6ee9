// Built only into KorvanletE2E, the end-to-end tests' copy of the program (never installed): the
// program itself, with the maker's site on the test's loopback server.
// - When the application object is made, before anything is sent, the test authority of
//   tests/data/tls, which signed the loopback server's certificate, is added to the trusted ones
//   (certificates are still verified).
// - Once the main window is there, the upload goes to KORVANLET_E2E_SITE + "/upload.php" (such as
//   https://127.0.0.1:PORT) and the backup timer ticks every KORVANLET_E2E_BACKUP_TICK_MS
//   milliseconds instead of every minute, so that a test sees the daily backup in seconds; the
//   day's rule is unchanged.
#include "app/internal/StateAccess.h"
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
    const int tick = qEnvironmentVariableIntValue("KORVANLET_E2E_BACKUP_TICK_MS");
    // The program's state and its main window come with start-up (and anew with a re-run): each
    // main window, once there, gets the test's values before its backup timer first ticks.
    auto *watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [site, tick] {
        auto *window = dynamic_cast<frmMain *>(mdlMain::Views().front);
        if (window == nullptr)
            return;
        if (!site.isEmpty())
            mdlMain::Backup().UploadUrl = site + QStringLiteral("/upload.php");
        if (tick > 0 && window->tmrBackup.interval() != tick)
            window->tmrBackup.setInterval(tick);
    });
    watch->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useLoopbackSite)
