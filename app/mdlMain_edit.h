#pragma once

#include "database/RecordIndex.h"
#include "foundation/clsUndo.h"

#include <QString>

// Editing one record at a time in the main window's editor: opening an edit, committing the
// editor text into the record list (which writes the file at once), and leaving the edit.
namespace mdlMain {

// Opens the record CurrentRecord in the editor, or a new record with Text when CurrentRecord
// is 0. While an edit is open it ends that edit instead (EndEdit).
// Longest record the editor opens (characters). Putting a longer one in, laying it out and reading
// it back at each key would leave the window without an answer for seconds; such a record is
// refused with its reason and stays as it is.
inline constexpr qsizetype LongestEditedRecord = 20'000'000;

void BeginEdit(const QString &Text);

// Starts a new record with Text and the caret at Pos, ending an open edit first.
void EditAtPosition(const QString &Text, int Pos);

// Commits the editor text into the record (Database::CommitRecordText) and saves. CloseEditor
// closes the editor afterwards; otherwise the edit goes on with the record as an existing one.
void SaveEditedRecord(bool CloseEditor);

// The editor's text changed: the edit counts as changed until it is committed.
void MarkEditChanged();
// Keeps a state of the editor (its text and caret) for its Undo.
void KeepEditState(const QString &text, int caret);
// The editor's Undo and Redo: the state before or after the one shown.
void UndoEdit();
void RedoEdit();

// Leaves the edit. A changed text is committed when the setting "AutoSave" is on; otherwise the
// user is asked (Yes commits, No discards, Cancel or Shift goes on editing).
void EndEdit();

// Empties and leaves the editor and lists the records again on Index.
void CloseEditView(RecordIndex Index);

// Ends an open edit the way EndEdit does, so that nothing typed is lost, before the open
// database is replaced or closed or the program ends. False when the user chose to go on
// editing: the caller must then stop.
[[nodiscard]] bool CommitPendingEdit();

// What a command of another copy and a lock do to an edit in progress: a changed editor text is
// committed and the editor closed (SaveEditedRecord(True)), an unchanged one is left (EndEdit).
// Nothing outside mode "Edit".
void FinishEdit();

// Where nobody can answer (an idle lock, the end of the session): a changed editor text is
// committed into the records without a question and without writing the file, a question of the
// editor still open is closed, and the editor is left. The caller writes the records.
void KeepPendingEditUnasked();

// Applies the editor's undo states ("Edit") to the record editor and shows whether an older and
// a newer state exist in the editor menu.
[[nodiscard]] UndoApplier &EditUndoStates();

} // namespace mdlMain
