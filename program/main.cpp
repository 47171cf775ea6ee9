#include "BuildSettings.h"
#include "app/mdlMain.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "platform/TerminationSignal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvanlet"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::ProgramVersion));
    // The window goes to the tray when it is closed; the program ends by its own command.
    QApplication::setQuitOnLastWindowClosed(false);

    mdlINI::LoadSettings(mdlINI::SettingsFile());
    mdlLocalize::LoadLanguage(mdlINI::Settings().value(QStringLiteral("Lang")).toInt());

    frmMain window;
    window.Form_Load();
    mdlMain::SetMode(QStringLiteral("Start"));
    mdlMain::RefreshTrayTip();
    mdlMain::ShowMainWindow(false);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &app, &QApplication::quit);

    const int code = QApplication::exec();
    window.UnloadByProgram();
    api::SaveFormPosition(&window);
    window.Form_Unload();
    static_cast<void>(mdlINI::SaveSettings());
    return code;
}
