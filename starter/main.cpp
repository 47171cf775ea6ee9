#include "BuildSettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KorvanletStarter"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::ProgramVersion));
    if (app.arguments().contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << "KorvanletStarter " << BuildSettings::ProgramVersion << Qt::endl;
        return 0;
    }
    return 0;
}
