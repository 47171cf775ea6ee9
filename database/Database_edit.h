#pragma once

#include "database/RecordIndex.h"
#include "foundation/clsUndo.h"

#include <QString>
#include <QStringView>

// Editing one record at a time in the main window's editor: opening an edit, committing the
// editor text into the record list (which writes the file at once), and leaving the edit. Works
// on Database::State() and reaches the window through Database::hooks().
namespace Database {

// Opens the record CurrentRecord in the editor, or a new record with Text when CurrentRecord
// is 0. While an edit is open it ends that edit instead (EndEdit).
void BeginEdit(const QString &Text);

// Starts a new record with Text and the caret at Pos, ending an open edit first.
void EditAtPosition(const QString &Text, int Pos);

// Commits the editor text into the record: normalised, stamped with the current time,
// indexed, put on top of the display order and saved. An emptied text deletes the record and
// keeps its old body under the deleted mark, so that restoring brings it back. CloseEditor
// closes the editor afterwards; otherwise the edit goes on with the record as an existing one.
void SaveEditedRecord(bool CloseEditor);

// Leaves the edit. A changed text is committed when the setting "AutoSave" is on; otherwise the
// user is asked (Yes commits, No discards, Cancel or Shift goes on editing).
void EndEdit();

// Empties and leaves the editor and lists the records again on Index.
void CloseEditView(RecordIndex Index);

// Removes every reminder of the record from Events.
void RemoveRecordEvents(RecordIndex Index);

// Ends an open edit the way EndEdit does, so that nothing typed is lost, before the open
// database is replaced or closed or the program ends. False when the user chose to go on
// editing: the caller must then stop.
[[nodiscard]] bool CommitPendingEdit();

// The record body that committing the editor text stores: TABs become blanks, every line is
// trimmed of blanks and a line ending in ":" gets a blank after it, and paragraphs are trimmed
// of blanks and line breaks, empty ones dropped. Empty when nothing is left.
[[nodiscard]] QString NormalizeRecordBody(QStringView text);

// Applies the states of both undo stacks: "Edit" to the editor, "DelRec" to the records.
[[nodiscard]] UndoApplier &UndoStates();

} // namespace Database
