#include "database/Database_delete.h"
#include "foundation/SettingKeys.h"

#include "database/Database.h"
#include "database/DatabaseHooks.h"
#include "database/DatabaseState.h"
#include "database/Database_edit.h"
#include "foundation/VbConv.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QStringList>

#include <optional>

namespace Database {
namespace {

const QChar DeletedMark(u'\0');

void save()
{
    static_cast<void>(SaveDatabase(std::nullopt, QString(), std::nullopt, false, true));
}

// Gives the record back its reminders when it was deleted; false for a live or vacant record.
bool restoreWithEvents(DatabaseState &state, RecordIndex index)
{
    if (!RestoreRecord(index))
        return false;
    state.indexes.IndexRecordEvent(state.list, index);
    return true;
}

} // namespace

void ConfirmDeleteRecords()
{
    DatabaseState &state = State();
    if (state.CurrentRecord < 1 || state.list.IsRecordDeleted(RecordIndex::fromNumber(state.CurrentRecord)))
        return;
    if (!VbConv::ReadBool(mdlINI::GetOption(Setting::DeleteWithoutPrompt, 0).toString())
        && api::AskQuestion(mdlLocalize::Translate(Msg::DeleteSelectedQuestion), QString(), true) == 0)
        return;
    DeleteRecords();
    hooks().focusRecordsView();
}

void DeleteRecords()
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    if (shell.FileInfoShown())
        return;
    QStringList undoText;
    std::optional<RecordIndex> last;
    for (const RecordIndex entry : shell.SelRecords()) {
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
    const std::optional<RecordIndex> neighbour = last ? state.list.IndexInList(*last) : std::nullopt;
    // A deletion that marked nothing has nothing to undo.
    if (!undoText.isEmpty())
        state.RecordUndo.AddUndo(QStringLiteral("DelRec"), undoText.join(QLatin1Char(' ')));
    save();
    shell.ShowSortedList(shell.SortMode(), false, true, true, neighbour ? neighbour->number() : 0);
}

bool RestoreRecord(RecordIndex Index)
{
    DatabaseState &state = State();
    if (!state.list.IsRecordDeleted(Index))
        return false;
    state.list.Records[Index.value()].remove(0, 1);
    return true;
}

void RestoreDeletedRecords()
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    if (shell.FileInfoShown())
        return;
    std::optional<RecordIndex> last;
    for (const RecordIndex entry : shell.SelRecords()) {
        if (!state.list.isValid(entry))
            continue;
        // Only a record that was deleted gets its reminders again; a live one has them already.
        restoreWithEvents(state, entry);
        last = entry;
    }
    save();
    if (shell.SortMode() == 5)
        shell.LeaveDeletedList();
    if (last)
        state.list.MoveKeyToTop(*last);
    shell.ShowSortedList(shell.SortMode(), true, true, true, last ? last->number() : 0);
}

void UndoDeletion(const QString &Data)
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
    if (!first)
        return;
    state.list.Modified = true;
    save();
    hooks().ShowRecords(std::nullopt, true, first->number(), 0, false);
}

} // namespace Database
