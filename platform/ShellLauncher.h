#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Opening documents and addresses with the desktop's programs, and starting a program.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // Hands the address to the desktop's handler for it; false when none took it. When the
    // desktop's opener starts but later ends with an error, failed runs then, from the event loop.
    [[nodiscard]] virtual bool openUrl(const QUrl &url, std::function<void()> failed) = 0;
    // Lets the user pick a program to open the target with, in a dialog of owner's window under
    // a short title; empty when cancelled.
    [[nodiscard]] virtual QString chooseProgram(const QString &target, const QString &title, QWidget *owner) = 0;
    // Starts a program with an argument list (never through a shell command line; a script
    // without "#!" runs through /bin/sh, as a shell runs it); false when it did not start.
    [[nodiscard]] virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

// The desktop's opener (xdg-open, else QDesktopServices), a file dialog over the program folders,
// and posix_spawn. A started program is a child of this process, reaped when it ends, and
// outlives the program.
class QtShellLauncher final : public ShellLauncher {
public:
    QtShellLauncher();
    ~QtShellLauncher() override;
    QtShellLauncher(const QtShellLauncher &) = delete;
    QtShellLauncher &operator=(const QtShellLauncher &) = delete;

    [[nodiscard]] bool openUrl(const QUrl &url, std::function<void()> failed) override;
    [[nodiscard]] QString chooseProgram(const QString &target, const QString &title, QWidget *owner) override;
    [[nodiscard]] bool startProgram(const QString &program, const QStringList &arguments) override;

    // The command line that starts program with arguments: a script without "#!" goes to /bin/sh.
    [[nodiscard]] static QStringList CommandLine(const QString &program, const QStringList &arguments);
    // Started programs that have not ended yet.
    [[nodiscard]] qsizetype runningChildren() const;

private:
    struct Child {
        qint64 pid;
        // Runs when the child ends with an error; empty for a program the user chose.
        std::function<void()> failed;
    };

    [[nodiscard]] static QString chooseWithQt(const QString &title, QWidget *owner);
    [[nodiscard]] bool spawn(const QStringList &command, std::function<void()> failed);
    void reapChildren();

    QList<Child> m_children;
    std::unique_ptr<QTimer> m_reaper;
};

// Opens nothing: records the calls and answers as told.
class FakeShellLauncher final : public ShellLauncher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };
    QList<QUrl> opened;
    bool openSucceeds = true;
    QList<QString> chooserTargets;
    QList<QString> chooserTitles;
    QList<QWidget *> chooserOwners;
    QString chosenProgram;
    QList<Started> started;

    [[nodiscard]] bool openUrl(const QUrl &url, std::function<void()> failed) override;
    [[nodiscard]] QString chooseProgram(const QString &target, const QString &title, QWidget *owner) override;
    [[nodiscard]] bool startProgram(const QString &program, const QStringList &arguments) override;
};
