#include "platform/FileDialogPresenter.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>

void KeepFileDialogHistoryIn(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void ForgetFileDialogHistory()
{
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    if (!QFileInfo::exists(shared.fileName()))
        return;
    shared.beginGroup(QStringLiteral("FileDialog"));
    shared.remove(QStringLiteral("lastVisited"));
    shared.remove(QStringLiteral("history"));
    shared.endGroup();
    shared.sync();
    static_cast<void>(QFile::setPermissions(shared.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

QStringList QtFileDialogPresenter::choose(const FileDialogRequest &request)
{
    QStringList chosen = chooseWithQt(request);
    ForgetFileDialogHistory();
    return chosen;
}

QStringList QtFileDialogPresenter::chooseWithQt(const FileDialogRequest &request)
{
    QFileDialog dialog(request.owner, request.title, request.folder);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(request.nameFilters);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(request.defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList FakeFileDialogPresenter::choose(const FileDialogRequest &request)
{
    requests.append(request);
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
}
