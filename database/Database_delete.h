#pragma once

#include "database/RecordIndex.h"

#include <QList>
#include <QString>

#include <optional>

// Deleting records by marking them, and restoring them, on Database::State(). A deleted record
// keeps its index and its text behind a leading U+0000 until a compaction; it leaves the display
// order and the reminders. Asking, saving and listing again are application control's
// (mdlMain::DeleteRecords).
namespace Database {

// Marks the live records among the given ones deleted: they leave the reminders and the display
// order, and the deletion goes on the records' undo stack ("DelRec": their indexes). Vacant slots
// and indexes outside the records are skipped. Returns the listed record next to the last given
// one (RecordList::IndexInList), the one to show afterwards.
[[nodiscard]] std::optional<RecordIndex> MarkRecordsDeleted(const QList<RecordIndex> &records);

// Takes the deleted mark off the record; true when it was deleted. Nothing else changes.
bool RestoreRecord(RecordIndex Index);

// Restores the given records that are deleted, with their reminders; indexes outside the records
// are skipped. Returns the last record of the list inside the records, the one to show afterwards.
[[nodiscard]] std::optional<RecordIndex> RestoreRecords(const QList<RecordIndex> &records);

// The records of one deletion back: Data holds the record indexes separated by blanks (other
// pieces are skipped). The deleted ones among them come back with their reminders and the record
// list counts as changed. Returns the first record restored; nothing when none was deleted.
[[nodiscard]] std::optional<RecordIndex> RestoreDeletion(const QString &Data);

} // namespace Database
