#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The open and save file dialogs.
struct FileDialogRequest {
    QString folder;
    QString fileName;
    QStringList nameFilters; // Qt name filters, "Text (*.txt)"
    QString title;
    bool multiple = false;
    bool save = false;
    QString defaultSuffix; // save dialog: added to a name typed without one
    QWidget *owner = nullptr;
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // The chosen files with full paths; empty when the user cancelled.
    [[nodiscard]] virtual QStringList choose(const FileDialogRequest &request) = 0;
};

// A QFileDialog. The save dialog does not ask about replacing a file: callers ask themselves.
// Without a real display (offscreen tests) it is Qt's own dialog so that it behaves the same
// everywhere; otherwise the desktop's dialog where there is one.
// A request without a folder starts in the folder of the last file chosen here (the working
// folder before any), never where another toolkit dialog, such as the program chooser, was last.
class QtFileDialogPresenter final : public FileDialogPresenter {
public:
    [[nodiscard]] QStringList choose(const FileDialogRequest &request) override;

private:
    [[nodiscard]] static QStringList chooseWithQt(const FileDialogRequest &request, const QString &folder);

    QString m_lastFolder;
};

// Makes dialog one of owner's window and shapes it as every file dialog of the program is: Qt's
// own dialog without a real display (offscreen tests), so that it behaves the same everywhere,
// and in Qt's own dialog detail columns that show the whole size, type and date, the names
// taking the rest of the width. Called before the dialog is shown.
void ShapeFileDialog(QFileDialog &dialog, QWidget *owner);

// Qt's file dialogs keep their last folder and history in the toolkit's user settings, by default
// a shared file that everyone may read: this puts the toolkit's user settings into folder (the
// program's private one) for every dialog opened afterwards.
void KeepFileDialogHistoryIn(const QString &folder);

// Takes the last folder and history out of the toolkit's user settings again, after a dialog has
// gone (the program keeps its folders in its own private settings).
void ForgetFileDialogHistory();

// Shows nothing: records each request and answers from a script (then "cancelled").
class FakeFileDialogPresenter final : public FileDialogPresenter {
public:
    QList<FileDialogRequest> requests;
    QList<QStringList> answers;

    [[nodiscard]] QStringList choose(const FileDialogRequest &request) override;
};
