#pragma once

#include "app/CommandsView.h"
#include "app/mdlMain_view.h"

#include <QString>

#include <memory>

class RecordList;
class clsClipBoard;

// The desktop side of an export into a text editor: the editor is started, and the text is pasted
// into it with synthetic keys only once it is the active window.
class ExportDesktop {
public:
    virtual ~ExportDesktop() = default;
    // Starts a text editor with a new window; empty once it started, else the message that says
    // why none could be started.
    [[nodiscard]] virtual QString startEditor() = 0;
    // Native id of the desktop's active window, 0 when none is known.
    [[nodiscard]] virtual quint64 activeWindow() const = 0;
    // True when the window belongs to this program.
    [[nodiscard]] virtual bool isOwnWindow(quint64 window) const = 0;
    // Ctrl+V into the active window.
    virtual void sendPaste() = 0;
    // Lets window events run for the time given.
    virtual void wait(double seconds) = 0;
};

// The editor named by KORVANLET_TEXT_EDITOR, else the first installed of a few common ones; the
// active window by the window manager; keys through the desktop's input sender.
class SystemExportDesktop final : public ExportDesktop {
public:
    // The editor to start: its program's path, then its arguments; empty when none is found.
    [[nodiscard]] static QStringList EditorCommand();

    [[nodiscard]] QString startEditor() override;
    [[nodiscard]] quint64 activeWindow() const override;
    [[nodiscard]] bool isOwnWindow(quint64 window) const override;
    void sendPaste() override;
    void wait(double seconds) override;
};

namespace mdlMain {

// Between two records of an export.
inline const QString ExportSeparator = QStringLiteral("\r\n\r\n--------------------\r\n\r\n");
// Started editor could not be reached.
// How long an export waits for the started editor to become the active window.
inline constexpr double EditorWaitSeconds = 8.0;

// The program's clipboard object.
[[nodiscard]] clsClipBoard &ClipboardHelper();
// Takes off the clipboard and the primary selection what the program put there as hidden, and
// what it still owns there (a copy or a selection in the editor) holding the value of a hidden
// field of the open database's records, or covering one, whole or in part, when the editor put it
// there. Called at the lock, at the exit and when another database replaces the open one, records
// still loaded.
void TakeBackHiddenValues();
// Follows what the editor puts on the clipboard and the primary selection, for
// TakeBackHiddenValues. Once per process; the window-side guard (app/WindowSide.h) calls it.
void WatchSelections();

// Installs the commands' view (nullptr: none) and returns the one installed before. The
// window-side guard (app/WindowSide.h) is the one caller.
CommandsView *SetCommandsView(CommandsView *view);
[[nodiscard]] CommandsView *Commands();
// Installs the export's desktop (tests) and returns the one installed before; nullptr goes back to
// the system's. The window-side guard (app/WindowSide.h) is the one caller.
ExportDesktop *SetExportDesktop(ExportDesktop *desktop);

// The bodies of the live records, highest record number first, joined by ExportSeparator.
[[nodiscard]] QString BuildExportText(const RecordList &records);
[[nodiscard]] QString BuildExportText();

// Opens a text editor holding text. The text goes through the clipboard, pasted with Ctrl+V only
// into a new window of another program; the clipboard's previous contents come back in any case.
// An editor that is not found names the editors looked for and the variable that names one; one
// that cannot be started or does not come up reports message 92.
void ExportToNotepad(const QString &text);

// Puts a text taken from records (indexes) on the clipboard, emptied first. A text that holds the
// value of a hidden field of those records, or that hidden says is part of one, goes there as a
// hidden text, taken off again when the database locks or the program ends.
void CopyRecordsText(const QString &text, const QList<int> &records, bool hidden = false);
// The toolbar's Copy: the selection of the control that last had the focus.
void CopySelection();
// The toolbar's Paste: into the editor, the search box or a new record, by mode and focus.
void PasteClipboard();
// Shows the copy-stack icon for the stack's state and the setting "allowcopystack".
void ToggleCopyStack();
// A click on the copy-stack icon of the info bar: icons 0 to 2 switch "AllowCopyStack" to the
// next mode (1, 2, off), icon 3 ends the running stack.
void pctCS_Click(int index);

} // namespace mdlMain
