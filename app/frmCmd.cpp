/*
 * Serves the single-instance command channel and relays start-up requests to it. The constructor
 * wires the server and a retry timer, then calls Serve, which retries each LockRetryMs until the
 * lock is held and the server listens. Received commands queue in m_pending. RunPending drains
 * them through Execute only while a target is set and no drain is already running. SetTarget
 * resumes a waiting queue from the event loop. RelayToRunningCopy is the sending side: it
 * enciphers a path to hex for the running copy.
 */
#include "app/frmCmd.h"

#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_lifecycle.h"
#include "foundation/Crypto.h"
#include "foundation/api_dialogs.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int LockRetryMs = 1000;
// Cipher text comes in blocks of 8 bytes, 16 hex digits.
constexpr qsizetype HexDigitsPerBlock = 16;

// The database path of a hex command, or empty when the command is malformed, does not
// decipher, or names no usable path.
QString RelayedPath(const QString &hex)
{
    // Odd lengths are rejected before decoding: 40 hex digits is two and a half blocks, so the
    // result is empty.
    if (hex.isEmpty() || hex.size() % HexDigitsPerBlock != 0)
        return {};
    QByteArray bytes;
    // The deciphered bytes are read as UTF-16LE, so an odd count cannot be a whole text.
    if (!Crypto::HexToBytes(hex, bytes) || !Crypto::DecryptBytes(bytes, Crypto::BuiltInPassPhrase(), true)
        || bytes.size() % 2 != 0)
        return {};
    const QString path = Crypto::textFromUtf16le(bytes);
    // A single control character anywhere rejects the whole path.
    const bool control = std::any_of(path.cbegin(), path.cend(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    return control ? QString() : path;
}

} // namespace

frmCmd::frmCmd(InstanceLock &lock, QObject *parent) : QObject(parent), m_lock(lock)
{
    connect(&m_server, &CommandServer::commandReceived, this, &frmCmd::Form_LinkExecute);
    m_lockRetry.setInterval(LockRetryMs);
    connect(&m_lockRetry, &QTimer::timeout, this, &frmCmd::Serve);
    Serve();
}

void frmCmd::Serve()
{
    // If either the lock or listening fails, the timer keeps running and calls Serve again.
    if (m_lock.tryLock() && m_server.listen(m_lock))
        m_lockRetry.stop();
    else
        m_lockRetry.start();
}

void frmCmd::SetTarget(CommandTarget *target)
{
    m_target = target;
    // Queued, so the waiting commands run after SetTarget has returned rather than inside its
    // caller.
    if (m_target && !m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &frmCmd::RunPending, Qt::QueuedConnection);
}

void frmCmd::Form_LinkExecute(const QString &cmdStr)
{
    if (cmdStr.isEmpty())
        return;
    // When a drain is already running, the command added here is picked up by that drain's loop.
    m_pending << cmdStr;
    RunPending();
}

// A command may open a question box and with it an event loop, in which the next command can
// arrive: it waits for the running one instead of opening a database inside an open.
void frmCmd::RunPending()
{
    if (m_running)
        return;
    m_running = true;
    // Commands run in arrival order. The target is checked before each one, so commands stay
    // queued once it is cleared.
    while (m_target && !m_pending.isEmpty())
        Execute(m_pending.takeFirst());
    m_running = false;
}

void frmCmd::Execute(const QString &cmdStr)
{
    if (cmdStr == QLatin1String("1")) {
        m_target->ShowMainWindow(true);
        return;
    }
    const QString path = RelayedPath(cmdStr);
    if (path.isEmpty())
        return;
    m_target->FinishEdit();
    // m_target is read again after the calls, so a target cleared while they ran stops the
    // remaining steps.
    if (!m_target)
        return;
    m_target->ClearQuickPin();
    m_target->OpenDatabase(path);
    if (m_target)
        m_target->ShowMainWindow(true);
}

void ProgramCommands::ShowMainWindow(bool slideUp)
{
    mdlMain::ShowMainWindow(slideUp);
}

void ProgramCommands::FinishEdit()
{
    mdlMain::FinishEdit();
}

void ProgramCommands::ClearQuickPin()
{
    mdlMain::ForgetQuickPin();
}

void ProgramCommands::OpenDatabase(const QString &path)
{
    mdlMain::OpenDatabase(path, QString(), false);
}

void SendDdeCommand(const QString &cmd, const QString &application)
{
    CommandChannel::SendCommand(cmd, application.isEmpty() ? QString::fromLatin1(CommandChannel::MainProgram)
                                                           : application);
}

QString StarterRunCommand(const QString &databasePath)
{
    return QCoreApplication::applicationFilePath() + QLatin1Char('|') + databasePath;
}

StartRole RelayToRunningCopy(InstanceLock &lock, const QString &databasePath, bool lockSwitch)
{
    if (lock.tryLock())
        return StartRole::Primary;
    // Runs beside the other copy with "/lock", or when no other copy holds the lock.
    if (lockSwitch || !lock.heldElsewhere())
        return StartRole::Beside;
    QString cipherError;
    const QString hex = Crypto::EncryptToHex(databasePath, Crypto::BuiltInPassPhrase(), cipherError);
    if (!cipherError.isEmpty())
        api::ReportError(nullptr, cipherError);
    // When enciphering gives no text, "1" still brings the running copy's window up.
    SendDdeCommand(hex.isEmpty() ? QStringLiteral("1") : hex);
    return StartRole::Relayed;
}
