#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace Starter {

// The starter's hidden command form. It takes two commands: "Close" ends the starter, and the
// sibling program's absolute path, "|" and a path make it wait until that path exists and then
// start the sibling. No other program is ever started, and never through a shell.
class frmCmd : public QObject {
    Q_OBJECT
public:
    // sibling: absolute path of the program this starter may start: the main program in the
    // starter's own folder.
    explicit frmCmd(QString sibling, QObject *parent = nullptr);

    // One command of another process. "Close" must match exactly; a run command only when its
    // command part is the sibling's path, and the path is all that follows (it may hold "|").
    // A new run command replaces a waiting one; every other text is ignored.
    void Form_LinkExecute(const QString &text);

    // The poll: once the awaited path exists, stops polling, starts the sibling with no
    // arguments and forgets the command.
    void tmrRun_Timer();

    // True when a file or folder of that name exists; never for an empty path.
    [[nodiscard]] static bool IsPathExists(const QString &path);

    [[nodiscard]] const QString &StartCommand() const { return m_startCommand; }
    [[nodiscard]] const QString &StartPath() const { return m_startPath; }
    [[nodiscard]] bool IsWaiting() const { return m_tmrRun.isActive(); }

signals:
    // "Close" arrived: the starter ends.
    void closeRequested();

private:
    QString m_sibling;
    QString m_startCommand;
    QString m_startPath;
    QTimer m_tmrRun;
};

} // namespace Starter
