#include "BuildSettings.h"
#include "app/AppContext.h"
#include "app/mdlMain_startup.h"
#include "mainwindow/MainForms.h"
#include "platform/CoreDumps.h"
#include "platform/CryptoLib.h"
#include "platform/DisplayLoss.h"
#include "platform/TerminationSignal.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before anything secret is read: a crash must not leave the master password and the values
    // shown in clear in a core file.
    if (!KeepSecretsOutOfCoreDumps())
        std::fprintf(stderr, "Korvanlet: core dumps could not be switched off\n");
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("Korvanlet %s\n", BuildSettings::ProgramVersion);
            return 0;
        }
    }
    // Global key state, synthetic input and foreign windows need X11: prefer XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvanlet"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::ProgramVersion));
    // The window goes to the tray when it is closed; the program ends by its own command.
    QApplication::setQuitOnLastWindowClosed(false);

    // The program-wide state, installed for the whole run; the forms (installed while they live)
    // go before it does.
    AppContext context;
    const AppContextGuard installed(context);
    MainForms forms;
    if (!mdlMain::Main())
        return 0;
    CryptoLib::PrepareInBackground();

    // The end of the desktop session and a termination request end the program: the edit
    // committed, the database written (or kept in a recovery file), the settings written. Only a
    // session manager that allows it is asked about changes that could be written nowhere, and a
    // No cancels the logout.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &app,
                     [] { static_cast<void>(mdlMain::EndSession({})); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager &manager) {
        if (!mdlMain::EndSession([&manager] { return manager.allowsInteraction(); }))
            manager.cancel();
        manager.release();
    });
    // The display connection lost, the process is ended from below: what is unsaved goes to a
    // recovery file on the way.
    OnDisplayLost([] { mdlMain::KeepUnsavedAtProcessEnd(); });

    // Reached only in test mode ("/t"), where ExitProgram ends the event loop.
    const int code = QApplication::exec();
    OnDisplayLost({});
    return code;
}
