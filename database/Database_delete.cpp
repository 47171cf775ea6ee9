#include "database/Database_delete.h"

#include "database/DatabaseState.h"
#include "database/Database_edit.h"
#include "database/internal/DatabaseStateAccess.h"

#include <QStringList>

namespace Database {
namespace {

const QChar DeletedMark(u'\0');

// Gives the record back its reminders when it was deleted; false for a live or vacant record.
bool restoreWithEvents(DatabaseState &state, RecordIndex index)
{
    if (!RestoreRecord(index))
        return false;
    state.indexes.IndexRecordEvent(state.list, index);
    return true;
}

} // namespace

std::optional<RecordIndex> MarkRecordsDeleted(const QList<RecordIndex> &records)
{
    DatabaseState &state = State();
    QStringList undoText;
    std::optional<RecordIndex> last;
    for (const RecordIndex entry : records) {
        // A vacant slot is no record: marking it would make a record out of nothing.
        if (!state.list.isValid(entry) || state.list.Records.at(entry.value()).isEmpty())
            continue;
        QString &record = state.list.Records[entry.value()];
        if (record.front() != DeletedMark) {
            record.prepend(DeletedMark);
            undoText << QString::number(entry.value());
            RemoveRecordEvents(entry);
            state.list.RecOrder.remove(entry);
        }
        last = entry;
    }
    // A deletion that marked nothing has nothing to undo.
    if (!undoText.isEmpty())
        state.RecordUndo.AddUndo(QStringLiteral("DelRec"), undoText.join(QLatin1Char(' ')));
    return last ? state.list.IndexInList(*last) : std::nullopt;
}

bool RestoreRecord(RecordIndex Index)
{
    DatabaseState &state = State();
    if (!state.list.IsRecordDeleted(Index))
        return false;
    state.list.Records[Index.value()].remove(0, 1);
    return true;
}

std::optional<RecordIndex> RestoreRecords(const QList<RecordIndex> &records)
{
    DatabaseState &state = State();
    std::optional<RecordIndex> last;
    for (const RecordIndex entry : records) {
        if (!state.list.isValid(entry))
            continue;
        // Only a record that was deleted gets its reminders again; a live one has them already.
        restoreWithEvents(state, entry);
        last = entry;
    }
    return last;
}

std::optional<RecordIndex> RestoreDeletion(const QString &Data)
{
    DatabaseState &state = State();
    std::optional<RecordIndex> first;
    for (const QString &piece : Data.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        if (!ok)
            continue;
        const RecordIndex index(value);
        if (restoreWithEvents(state, index) && !first)
            first = index;
    }
    if (first)
        state.list.Modified = true;
    return first;
}

} // namespace Database
