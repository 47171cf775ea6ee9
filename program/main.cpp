#include "BuildSettings.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvanlet"));
    window.resize(275, 500);
    window.show();
    return app.exec();
}
