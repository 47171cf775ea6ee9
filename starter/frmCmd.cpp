/*
 * Handles the starter's commands. A run command records the sibling and the awaited path and
 * starts a one-second poll, and the poll's tick starts the sibling once that path exists.
 */
#include "starter/frmCmd.h"

#include "foundation/api_paths.h"

#include <QProcess>

namespace Starter {

namespace {
constexpr int PollIntervalMs = 1000;
}

frmCmd::frmCmd(QString sibling, QObject *parent) : QObject(parent), m_sibling(std::move(sibling))
{
    m_tmrRun.setInterval(PollIntervalMs);
    connect(&m_tmrRun, &QTimer::timeout, this, &frmCmd::tmrRun_Timer);
}

void frmCmd::Form_LinkExecute(const QString &text)
{
    // The prefix is built from the sibling's own path, so a run command that names any other
    // program falls through and is ignored.
    const QString runPrefix = m_sibling + QLatin1Char('|');
    if (text.startsWith(runPrefix)) {
        m_startCommand = m_sibling;
        m_startPath = text.mid(runPrefix.size());
        m_tmrRun.start();
    } else if (text == QLatin1String("Close")) {
        emit closeRequested();
    }
}

void frmCmd::tmrRun_Timer()
{
    if (!IsPathExists(m_startPath))
        return;
    m_tmrRun.stop();
    // The command is copied and both fields cleared before the start, so the state already shows
    // no waiting command while startDetached runs.
    const QString program = m_startCommand;
    m_startCommand.clear();
    m_startPath.clear();
    // A program that cannot be started is not retried; nobody is told.
    QProcess::startDetached(program, {});
}

bool frmCmd::IsPathExists(const QString &path)
{
    return api::PathExists(path);
}

} // namespace Starter
