#pragma once

#include "platform/DialogOwner.h"

#include <QString>
#include <QStringList>

class QWidget;

// The program's boxes and dialogs outside its own windows: questions, the central error report,
// opening documents and addresses, and the file dialogs.
namespace api {

// An error as the failing step describes it; Number 0 means no error.
struct ErrorInfo {
    qint32 Number = 0;
    QString Description;
    QString Source;
};

// Asks a Yes/No (or Yes/No/Cancel) question. Silent, or skip-with-Shift while Shift is held:
// -1 without a box. Otherwise two buttons give 1 for Yes and 0 for No; three buttons give the
// answer itself (6 Yes, 7 No, 2 Cancel). The main window's slide timer is held while the box is
// open and is enabled afterwards. The box stands over owner, by default the main window.
[[nodiscard]] int AskQuestion(const QString &prompt, const QString &title = QString(),
                              bool skipWithShift = false, bool silent = false, bool threeButtons = false,
                              QWidget *owner = nullptr);

// The central error box, captioned title (default: the program title) + " - Error", with the
// critical or the exclamation icon and the given buttons (a message box style). With an error
// whose number is 0 nothing is shown and the result is false; otherwise the answer is stored and
// the result is true. The box stands over owner (default: the program's main window).
bool ReportError(const ErrorInfo *error, const QString &message, bool critical = false, int buttons = 0,
                 int *answer = nullptr, const QString &title = QString(), QWidget *owner = nullptr);

// The text ReportError shows: the message alone, or with the error's description, source and
// number, separated by single CRs.
[[nodiscard]] QString ErrorReportText(const ErrorInfo *error, const QString &message);

// Puts a dialog in the centre of its screen, on top of other windows, makes it a dialog of the
// window it belongs to (its parent, else the main window): in front of that window and, unless
// modeless, modal to it. Shows it without waiting for it and brings it to the front. The dialog
// ends itself.
void ShowModalForm(QWidget *form, DialogModality modality = DialogModality::Modal);

// Opens a web or mail address (http, https, mailto, or "www." taken as http) or an existing local
// file or folder with the desktop's program for it. Returns an empty text on success, else the
// error text for the caller to show; nothing else is opened. When no program takes the target, a
// box with OK and Cancel says so and OK lets the user pick a program to open it with; the result
// is then empty, as the box has told the user already.
[[nodiscard]] QString ShellOpen(const QString &target);

// The open (or save) file dialog. An empty filter offers all files; any other filter text is both
// the description and the pattern. An empty title becomes "Select file". Returns the chosen path,
// or, when several files were chosen, their folder; files receives every chosen path. Empty when
// cancelled. The save dialog does not ask about replacing a file.
// owner: the main window when none is given.
[[nodiscard]] QString SelectFile(const QString &initialFolder, const QString &fileName, const QString &filter,
                                 const QString &title, bool multiple, QStringList &files, bool save = false,
                                 const QString &defaultExtension = QString(), QWidget *owner = nullptr);

} // namespace api
