// A helper of the end-to-end tests: sets entries of a program's settings file, written the way
// the program writes it. Usage: e2e_settings FILE|--program NAME KEY=VALUE...
// With --program, the file is the one the program of that name reads (its data folder, by the
// program's own rule), whose path is printed.
#include "foundation/mdlINI.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2 || (arguments.first() == QLatin1String("--program") && arguments.size() < 3)) {
        std::fputs("usage: e2e_settings FILE|--program NAME KEY=VALUE...\n", stderr);
        return 2;
    }
    QString file = arguments.takeFirst();
    if (file == QLatin1String("--program")) {
        file = mdlINI::SettingsFileOf(arguments.takeFirst());
        std::printf("%s\n", qPrintable(file));
    }
    SettingsStore store;
    store.load(file);
    // The program reads a settings file only when it names the database entry.
    store.settings().add(QStringLiteral("database"), QString());
    for (const QString &entry : std::as_const(arguments)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::fprintf(stderr, "not KEY=VALUE: %s\n", qPrintable(entry));
            return 2;
        }
        store.settings().set(entry.left(equals), entry.mid(equals + 1));
    }
    return store.save() ? 0 : 1;
}
