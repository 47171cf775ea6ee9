#include "platform/ShellLauncher.h"

#include "platform/FileDialogPresenter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

bool QtShellLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString QtShellLauncher::chooseProgram(const QString &target, const QString &prompt)
{
    const QString chosen = chooseWithQt(target, prompt);
    ForgetFileDialogHistory();
    return chosen;
}

QString QtShellLauncher::chooseWithQt(const QString &target, const QString &prompt)
{
    QFileDialog dialog(nullptr, QFileInfo(target).fileName() + QLatin1String(" - ") + prompt,
                       QStringLiteral("/usr/bin"));
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The file model's executable filter hides every file: the choice is checked below instead.
    dialog.setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QFileInfo program(dialog.selectedFiles().first());
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

bool QtShellLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool FakeShellLauncher::openUrl(const QUrl &url)
{
    opened.append(url);
    return openSucceeds;
}

QString FakeShellLauncher::chooseProgram(const QString &target, const QString &)
{
    chooserTargets.append(target);
    return chosenProgram;
}

bool FakeShellLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    return true;
}
