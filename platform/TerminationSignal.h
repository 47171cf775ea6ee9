#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// A write past the file-size limit (ulimit -f) then fails with EFBIG, which every writer reports
// through its own failure road, instead of SIGXFSZ ending the process with unsaved work.
void IgnoreFileSizeSignal();

// Turns SIGTERM into a Qt signal on the UI thread, so that a request to end the process (a
// session ending, a service manager) runs the program's own orderly exit. The handler only
// writes one byte into a socket pair; the notifier reads it from the event loop. One instance
// per process; SIGTERM goes back to its default action when it is destroyed.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // False when the socket pair or the handler could not be set up; SIGTERM then ends the
    // process as before.
    [[nodiscard]] bool isActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
