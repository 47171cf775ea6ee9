#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Autostart {
namespace {

// One argument of the Exec key: in double quotes, with ", `, $ and \ escaped by a backslash and
// % doubled, then every backslash doubled once more for the string value the key is.
QString quoted(const QString &argument)
{
    QString inner;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += u'\\';
        if (c == u'%')
            inner += u'%';
        inner += c;
    }
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A value on one line: line breaks and other control characters cannot be part of an entry.
QString oneLine(const QString &text)
{
    QString line;
    for (const QChar c : text)
        line += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    return line;
}

} // namespace

QString EntryPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + name + QStringLiteral(".desktop");
}

QString EntryText(const QString &name, const QString &program, const QStringList &arguments)
{
    QStringList exec{quoted(oneLine(program))};
    for (const QString &argument : arguments)
        exec.append(quoted(oneLine(argument)));
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + oneLine(name) + QStringLiteral("\nExec=")
           + exec.join(QLatin1Char(' ')) + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

QString SetEnabled(bool on, const QString &name, const QString &program, const QStringList &arguments)
{
    const QString path = EntryPath(name);
    const auto failure = [&path](const QString &reason) { return path + QStringLiteral(": ") + reason; };
    if (!on) {
        QFile entry(path);
        if (!QFileInfo(path).isSymLink() && !entry.exists())
            return {};
        return entry.remove() ? QString() : failure(entry.errorString());
    }
    QDir folder;
    if (!folder.mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("cannot create the folder"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    file.write(EntryText(name, program, arguments).toUtf8());
    if (!file.commit())
        return failure(file.errorString());
    return {};
}

} // namespace Autostart
