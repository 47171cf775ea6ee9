#include "platform/FileDialogPresenter.h"

#include <QFileDialog>
#include <QGuiApplication>

QStringList QtFileDialogPresenter::choose(const FileDialogRequest &request)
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
