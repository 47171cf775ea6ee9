/*
 * Runs the starter as a background process. It leaves the terminal's session, moves to the root
 * folder and takes a single-instance lock. It then serves a command channel whose commands go to a
 * frmCmd until that form asks the application to quit.
 */
#include "starter/mdlStarter.h"

#include "BuildSettings.h"
#include "platform/CommandChannel.h"
#include "platform/TerminationSignal.h"
#include "starter/frmCmd.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace mdlStarter {

bool DetachFromSession()
{
    if (::getpgrp() == ::getpid()) {
        const pid_t child = ::fork();
        if (child > 0)
            return false;
    }
    ::setsid();
    const int null = ::open("/dev/null", O_RDONLY);
    // Standard input is replaced only when open returned a descriptor above 0; if open failed
    // (-1), or returned 0 because stdin was closed, nothing is duplicated.
    if (null > STDIN_FILENO) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    return true;
}

int Main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", CommandChannel::StarterProgram, BuildSettings::ProgramVersion);
            return 0;
        }
    }
    // --version is answered before detaching, so its output reaches the terminal; the forked
    // parent ends here with 0.
    if (!DetachFromSession())
        return 0;
    IgnoreFileSizeSignal();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(CommandChannel::StarterProgram));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::ProgramVersion));
    // The starter outlives the folder it was started in, which may be on a removable drive.
    QDir::setCurrent(QDir::rootPath());

    // A second copy fails the lock and exits quietly; the server then listens under this same
    // lock.
    InstanceLock lock(QString::fromLatin1(CommandChannel::StarterProgram));
    if (!lock.tryLock())
        return 0;
    CommandServer server;
    if (!server.listen(lock))
        return 0;
    Starter::frmCmd form(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                         + QLatin1String(CommandChannel::MainProgram));
    QObject::connect(&server, &CommandServer::commandReceived, &form, &Starter::frmCmd::Form_LinkExecute);
    QObject::connect(&form, &Starter::frmCmd::closeRequested, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace mdlStarter
