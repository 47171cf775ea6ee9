#pragma once

#include "platform/CommandChannel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// What the main program's commands act on. ProgramCommands below is the program's; start-up
// hands it to frmCmd::SetTarget once the main window is loaded.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // ShowMainWindow(SlideUp).
    virtual void ShowMainWindow(bool slideUp) = 0;

    // What a lock does to an edit in progress: a changed editor text is committed
    // (SaveEditedRecord(True)), an unchanged one is left (EndEdit). Nothing outside mode "Edit".
    virtual void FinishEdit() = 0;

    // Forgets the quick PIN of the open database: the PIN, its password and its database.
    virtual void ClearQuickPin() = 0;

    // OpenDatabase(path, "", ClearSearch False): saves a modified database, then shows the lock
    // panel of path.
    virtual void OpenDatabase(const QString &path) = 0;
};

// The commands as application control carries them out.
class ProgramCommands final : public CommandTarget {
public:
    void ShowMainWindow(bool slideUp) override;
    void FinishEdit() override;
    void ClearQuickPin() override;
    void OpenDatabase(const QString &path) override;
};

// The main program's hidden command form: serves the channel of "Korvanlet" while this process
// holds the single-instance lock. Commands run on the UI thread, one after the other, and wait
// while no main window is loaded.
//   "1"       shows the window;
//   hex text  a database path enciphered with the built-in pass phrase (EncryptToHex): the edit
//             in progress is finished, the quick PIN forgotten, the file opened on its lock panel
//             and the window shown.
// Anything else, a hex text that does not decipher, or a path that is empty or holds control
// characters, is ignored.
class frmCmd : public QObject {
    Q_OBJECT
public:
    // A copy that runs beside another one ("/lock") takes the lock over and serves once that
    // copy has ended.
    explicit frmCmd(InstanceLock &lock, QObject *parent = nullptr);

    // The commands' target; nullptr while the main window is not loaded. Commands that wait run
    // from the event loop once a target is set.
    void SetTarget(CommandTarget *target);

    // One command of another process.
    void Form_LinkExecute(const QString &cmdStr);

    [[nodiscard]] bool IsServing() const { return m_server.isListening(); }

private:
    void Serve();
    void RunPending();
    void Execute(const QString &cmdStr);

    InstanceLock &m_lock;
    CommandServer m_server;
    QTimer m_lockRetry;
    CommandTarget *m_target = nullptr;
    QStringList m_pending;
    bool m_running = false;
};

// Sends one command to the channel of application, the main program when empty. Bounded in
// time; reports nothing.
void SendDdeCommand(const QString &cmd, const QString &application = {});

// The starter's run command for the watchdog: this program's own file, "|", and the path the
// starter waits for before it starts this program again.
[[nodiscard]] QString StarterRunCommand(const QString &databasePath);

// How start-up goes on after its single-instance step.
enum class StartRole {
    Primary, // this copy holds the lock and serves the channel
    Beside,  // "/lock" beside a running copy, or no private folder: runs without serving
    Relayed, // the running copy was handed the request: this copy ends now
};

// Start-up's single-instance step. Takes the lock when no other copy runs. Otherwise, unless
// lockSwitch ("/lock") is set, sends the running copy the enciphered databasePath, or "1" when
// there is none, and returns Relayed.
[[nodiscard]] StartRole RelayToRunningCopy(InstanceLock &lock, const QString &databasePath, bool lockSwitch);
