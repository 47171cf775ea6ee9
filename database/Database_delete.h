#pragma once

#include "database/RecordIndex.h"

#include <QString>

// Deleting records by marking them, and restoring them. A deleted record keeps its index and its
// text behind a leading U+0000 until a compaction; it leaves the display order and the reminders.
namespace Database {

// Deletes the selected records after asking, unless the setting "DeleteWithoutPrompt" is on or
// Shift is held. Nothing when the record at the caret is new or deleted already.
void ConfirmDeleteRecords();

// Marks the selected live records deleted, records the deletion for undo, saves and lists the
// records again with the caret next to the deleted ones.
void DeleteRecords();

// Takes the deleted mark off the record; true when it was deleted. Nothing else changes.
bool RestoreRecord(RecordIndex Index);

// Restores the selected records with their reminders, saves, and lists the records again with
// the last of them on top.
void RestoreDeletedRecords();

// Undoes one deletion: Data holds the record indexes separated by blanks (other pieces are
// skipped). The records and their reminders come back and the database is saved.
void UndoDeletion(const QString &Data);

} // namespace Database
