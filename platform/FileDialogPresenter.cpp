/*
 * Builds and runs Qt file dialogs and keeps the toolkit's user settings free of their folder
 * history. choose picks the starting folder and lets chooseWithQt run the modal dialog. It then
 * wipes the history Qt wrote and remembers the folder of the first chosen file for the next
 * request. ShapeFileDialog is applied to each dialog before it shows, and the fake presenter
 * answers from a queue.
 */
#include "platform/FileDialogPresenter.h"

#include "platform/DialogOwner.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

void KeepFileDialogHistoryIn(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    // Both formats are set, so the toolkit's user settings land in folder whichever format is
    // used.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void ForgetFileDialogHistory()
{
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    // Only a settings file that already exists is edited.
    if (!QFileInfo::exists(shared.fileName()))
        return;
    shared.beginGroup(QStringLiteral("FileDialog"));
    shared.remove(QStringLiteral("lastVisited"));
    shared.remove(QStringLiteral("history"));
    shared.endGroup();
    shared.sync();
    // Leaves the file readable and writable by its owner alone; a failure to set this is ignored.
    static_cast<void>(QFile::setPermissions(shared.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void ShapeFileDialog(QFileDialog &dialog, QWidget *owner)
{
    MakeDialogOf(dialog, owner);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    // When no view named treeView is found, the columns are left as they are.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

QStringList QtFileDialogPresenter::choose(const FileDialogRequest &request)
{
    // Qt would start a dialog without a folder wherever any of its dialogs was last.
    QString folder = request.folder;
    if (folder.isEmpty())
        folder = m_lastFolder.isEmpty() ? QDir::currentPath() : m_lastFolder;
    QStringList chosen = chooseWithQt(request, folder);
    // Runs whether the user chose files or cancelled.
    ForgetFileDialogHistory();
    // A cancel keeps the last folder; after /home/u/a.txt, the next request without a folder
    // starts in /home/u.
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen.first()).absolutePath();
    return chosen;
}

QStringList QtFileDialogPresenter::chooseWithQt(const FileDialogRequest &request, const QString &folder)
{
    QFileDialog dialog(request.owner, request.title, folder);
    ShapeFileDialog(dialog, request.owner);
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
    // Each call takes the next scripted answer; once the script runs out, every call returns
    // empty, which callers read as cancelled.
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
}
