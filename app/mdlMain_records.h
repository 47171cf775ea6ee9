#pragma once

#include "database/RecordIndex.h"
#include "foundation/clsUndo.h"

#include <QString>

// The records view's commands on whole records: deleting, restoring, undoing a deletion and
// moving a record to the top. The database layer changes the records; these procedures ask,
// save and list the records again.
namespace mdlMain {

// Deletes the selected records after asking, unless the setting "DeleteWithoutPrompt" is on or
// Shift is held. Nothing when the record at the caret is new or deleted already.
void ConfirmDeleteRecords();

// Marks the selected live records deleted (Database::MarkRecordsDeleted), saves and lists the
// records again with the caret next to the deleted ones.
void DeleteRecords();

// Restores the selected records with their reminders, saves, and lists the records again with
// the last of them on top.
void RestoreDeletedRecords();

// "Remove deleted records": after asking, the database is saved without its deleted records (a
// compacting save, behind a ".bac" copy) and opened again with its master password.
void PurgeDeletedRecords();

// Undoes one deletion (Database::RestoreDeletion): the records and their reminders come back,
// the database is saved and the records are listed again on the first of them.
void UndoDeletion(const QString &Data);
// The records view's Undo: the newest deletion is undone and taken off the stack.
void UndoLastDeletion();

// A record of the context menu was used (a word or value copied from it): it becomes the most
// recently used. Nothing for a number outside the records.
void MarkRecordUsed(int record);

// "Move to Top": the record moves to a new index at the end (RecordList::MoveRecordToNewIndex),
// the database is saved without touching its last-change date, and the records are listed again
// in the current sort mode. Nothing happens for an index outside the records.
void MoveSelectedToTop(RecordIndex index);

// Applies the states of the records' undo stack ("DelRec") with UndoDeletion.
[[nodiscard]] UndoApplier &RecordUndoStates();

} // namespace mdlMain
