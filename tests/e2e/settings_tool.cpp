// A helper of the end-to-end tests: sets entries of a program's settings file, written the way
// the program writes it. Usage: e2e_settings FILE KEY=VALUE...
#include "foundation/mdlINI.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: e2e_settings FILE KEY=VALUE...\n", stderr);
        return 2;
    }
    SettingsStore store;
    store.load(arguments.first());
    // The program reads a settings file only when it names the database entry.
    store.settings().add(QStringLiteral("database"), QString());
    for (const QString &entry : arguments.mid(1)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::fprintf(stderr, "not KEY=VALUE: %s\n", qPrintable(entry));
            return 2;
        }
        store.settings().set(entry.left(equals), entry.mid(equals + 1));
    }
    return store.save() ? 0 : 1;
}
