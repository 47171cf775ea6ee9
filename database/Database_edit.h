#pragma once

#include "database/RecordIndex.h"

#include <QString>
#include <QStringView>

// The record-side steps of editing one record at a time, on Database::State(). Opening and
// leaving the edit in the main window is application control's (mdlMain::BeginEdit).
namespace Database {

// What committing an editor text did to the records.
struct CommittedRecord {
    RecordIndex index;
    // The text was empty: the record is deleted, its old body kept under the deleted mark.
    bool emptied = false;
    // An "Event:" line of the record holds no date that can be read: it sets no reminder.
    bool unreadEventDate = false;
};

// Commits an editor text into the record CurrentRecord, or into a new record appended at the
// end when there is none (CurrentRecord becomes its number): normalised, stamped with the
// current time, indexed and put on top of the display order. An emptied text deletes the record
// and keeps its old body under the deleted mark, so that restoring brings it back. The caller
// saves.
[[nodiscard]] CommittedRecord CommitRecordText(QStringView text);

// Removes every reminder of the record from Events.
void RemoveRecordEvents(RecordIndex Index);

// The record body that committing the editor text stores: TABs become blanks, every line is
// trimmed of blanks and a line ending in ":" gets a blank after it, and paragraphs are trimmed
// of blanks and line breaks, empty ones dropped. Empty when nothing is left.
[[nodiscard]] QString NormalizeRecordBody(QStringView text);

} // namespace Database
