#pragma once

#include "app/CommandsView.h"

#include <QString>

namespace mdlMain {

// Messages of the records view's clicks and context menu.

// The text itself when it has at most length characters, else its first length characters and
// "...".
[[nodiscard]] QString Ellipsis(const QString &text, int length);

// What the database information page shows.
struct FileInfoFacts {
    QString databasePath;
    QString databaseId;
    int recordCount = 0; // deleted records included
    QString fileSizeText;
    qint64 fileBytes = 0;
    QString lastChange;
    int passwordStrength = 0;
    bool backupEnabled = false;
    QString lastUpload; // empty: never uploaded
};

// The information page: 14 lines, each ending in CR LF, the last the action link back to the list.
[[nodiscard]] QString FileInfoText(const FileInfoFacts &facts);
// The facts of the open database.
[[nodiscard]] FileInfoFacts CurrentFileInfo();
[[nodiscard]] QString FileInfoText();

// What the context menu's captions and states depend on.
struct ContextMenuInputs {
    QString selectedText;
    QString contextWord;
    QString contextLinkName;
    // A masked value is under the caret or in the selection: the captions quote its parameter's
    // name or the selection as shown, and it is no search.
    bool contextHidden = false;
    QString selectedShown; // the selection as the view shows it
    bool viewHasSelection = false; // at least one character selected in the view
    int selRecordCount = 0;
    int currentRecord = 0; // record number at the caret, 0 for none
    bool currentDeleted = false;
    int recordCount = 0;
    bool lockInfoShown = false;
};

[[nodiscard]] PopEditMenu ContextMenuFor(const ContextMenuInputs &inputs);

// The records view's mouse-up: button 2 prepares the context menu; any other button acts on the
// link under the caret (opens an address, lists the records again, searches a tag, or copies a
// value, with the copy stack as the setting "allowcopystack" and Ctrl have it).
void ShowTextContextMenu(int button);

} // namespace mdlMain
