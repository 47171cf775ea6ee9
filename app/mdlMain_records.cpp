#include "app/mdlMain_records.h"

#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain_database.h"
#include "database/DatabaseState.h"
#include "database/Database_delete.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

namespace mdlMain {
namespace {

void save()
{
    static_cast<void>(SaveDatabase(std::nullopt, QString(), std::nullopt, false, true));
}

class RecordUndoApplier final : public UndoApplier {
public:
    void MakeUndo(const clsUndoItem &item) override
    {
        if (item.Mode.compare(QLatin1String("DelRec"), Qt::CaseInsensitive) == 0)
            UndoDeletion(item.Data);
    }
    // No command follows the records' undo stack: its Undo is offered whenever the records view
    // is, and the editor's Undo and Redo follow the editor's own stack.
    void RefreshUndoCommands(bool, bool) override {}
};

} // namespace

UndoApplier &RecordUndoStates()
{
    static RecordUndoApplier applier;
    return applier;
}

void ConfirmDeleteRecords()
{
    const DatabaseState &state = Database::State();
    if (state.CurrentRecord < 1 || state.list.IsRecordDeleted(RecordIndex::fromNumber(state.CurrentRecord)))
        return;
    if (!mdlINI::OptionOn(Setting::DeleteWithoutPrompt, 0)
        && api::AskQuestion(mdlLocalize::Translate(Msg::DeleteSelectedQuestion), QString(), true) == 0)
        return;
    DeleteRecords();
    RecordsView::instance().focusControl();
}

void DeleteRecords()
{
    RecordsView &view = mdlMain::RecordsViewState();
    if (view.laidOut().FileInfoShown)
        return;
    DatabaseState &state = Database::State();
    state.RecordUndo.setApplier(&RecordUndoStates());
    const std::optional<RecordIndex> neighbour = Database::MarkRecordsDeleted(view.SelectedRecords());
    save();
    view.ShowSortedList(view.sort.SortMode, true, true, false, std::nullopt, neighbour ? neighbour->number() : 0);
}

void RestoreDeletedRecords()
{
    RecordsView &view = mdlMain::RecordsViewState();
    if (view.laidOut().FileInfoShown)
        return;
    const std::optional<RecordIndex> last = Database::RestoreRecords(view.SelectedRecords());
    save();
    if (view.sort.SortMode == ListMode::Deleted)
        view.LeaveDeletedList();
    if (last)
        Database::State().list.MoveKeyToTop(*last);
    view.ShowSortedList(view.sort.SortMode, true, true, true, std::nullopt, last ? last->number() : 0);
}

void UndoLastDeletion()
{
    // Each state of the record undo stack is one deletion, not a snapshot: stepping back from the
    // newest would undo the one before it, so the newest is applied and taken off instead.
    Database::State().RecordUndo.UndoCurrent();
}

void MarkRecordUsed(int record)
{
    RecordList &list = Database::State().list;
    if (record >= 0 && list.isValid(RecordIndex(record)))
        list.MoveKeyToTop(RecordIndex(record));
}

void PurgeDeletedRecords()
{
    if (api::AskQuestion(mdlLocalize::Translate(Msg::PurgeDeleted), QString(), true) == 0)
        return;
    if (SaveDatabase(std::nullopt, QString(), std::nullopt, true, false).isEmpty())
        return;
    // Copies: the open forgets the database whose path and password they are.
    const DatabaseState &state = Database::State();
    const QString path = state.DatabasePath;
    const QString password = state.MasterPassword;
    OpenDatabase(path, password, false);
}

void UndoDeletion(const QString &Data)
{
    const std::optional<RecordIndex> first = Database::RestoreDeletion(Data);
    if (!first)
        return;
    save();
    mdlMain::RecordsViewState().ShowListed(std::nullopt, true, first->number(), 0, false);
}

void MoveSelectedToTop(RecordIndex index)
{
    DatabaseState &state = Database::State();
    if (!state.list.MoveRecordToNewIndex(index, state.indexes.Events))
        return;
    // A failed save is reported there and leaves Modified set for the next one.
    static_cast<void>(SaveDatabase());
    mdlMain::RecordsViewState().SortList();
}

} // namespace mdlMain
