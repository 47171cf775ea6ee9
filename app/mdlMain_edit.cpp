/*
 * Runs the record editor: opening a record or a new one, saving it and leaving Edit mode.
 * BeginEdit sets the mode, loads the text and starts a fresh undo stack whose entries hold text,
 * TAB and caret. KeepEditState, UndoEdit and RedoEdit feed and walk that stack, and
 * EditUndoApplier puts entries back into the editor. MarkEditChanged sets EditDirty, which EndEdit
 * uses to choose between saving, asking and simply going back. AutoSavedRecord links a save that
 * kept the editor open to the later close, so EndEdit returns to the saved record rather than the
 * one from before the edit.
 */
#include "app/mdlMain_edit.h"

#include "app/CopyStackService.h"
#include "app/EditorControl.h"
#include "app/CommandBarView.h"
#include "app/EditorPanelView.h"
#include "app/FrontView.h"
#include "app/RecordsPanelView.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Database_edit.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbDate.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QCoreApplication>
#include <QStringList>

namespace mdlMain {
namespace {

// Undo entries of the editor carry this mode (the other stack's are "DelRec").
const QString EditUndoMode = QStringLiteral("Edit");
const QColor TagColor(0, 150, 150);
const QColor ChooseTagColor(255, 0, 0);

EditorControl *recordEditor()
{
    EditorPanelView *view = Views().editorPanel;
    return view != nullptr ? view->RecordEditor() : nullptr;
}

void setAutoSaveTimer(bool enabled)
{
    if (EditorPanelView *view = Views().editorPanel)
        view->SetAutoSaveTimer(enabled);
}

void closePickList()
{
    if (EditorPanelView *view = Views().editorPanel; view != nullptr && view->PickListVisible())
        view->ClosePickList();
}

void setSaveIconVisible(bool visible)
{
    if (ModePanelsView *view = Views().modePanels)
        view->SetSaveIconVisible(visible);
}

// Back to the records view as it was before the edit, without listing again.
void backToMain()
{
    mdlMain::RecordsViewState().ShowListed(std::nullopt, false);
}

void focusRecordsView()
{
    RecordsView::instance().focusControl();
}

void formatEditor(EditorControl &editor, int margin)
{
    editor.setVisible(false);
    editor.setIndent(margin);
    editor.setParagraphFormat();
    editor.setSelection(0, 0);
    editor.setVisible(true);
}

// The tag strip: a label, then every known tag and a last entry to choose from, each a link.
void fillTagStrip(DatabaseState &state, EditorPanelView *view)
{
    // Positions are kept even without a view. Each entry starts after the label or the two-space
    // gap before it. With a 6-character label and entries "a" and "bc", the positions are 6..7 and
    // 9..11.
    state.TagPositions.clear();
    const QString label = mdlLocalize::Translate(Msg::TagsLabel) + QLatin1Char(' ');
    QStringList entries;
    for (const QString &tag : Database::IndexLists().TagNames)
        entries << tag;
    entries << mdlLocalize::Translate(Msg::ChooseTag);
    int offset = int(label.size());
    for (const QString &entry : entries) {
        const int length = int(entry.size());
        state.TagPositions.append({offset, offset + length, entry});
        offset += length + 2;
    }
    if (view == nullptr)
        return;
    if (EditorControl *strip = view->TagStrip(); strip != nullptr) {
        // The strip is hidden while it is rewritten. Each entry is underlined and coloured, with
        // the last entry in ChooseTagColor, and then the selection is cleared.
        strip->setVisible(false);
        strip->setText(label + entries.join(QStringLiteral("  ")));
        for (qsizetype i = 0; i < state.TagPositions.size(); ++i) {
            const DatabaseState::TagPosition &position = state.TagPositions.at(i);
            strip->setSelection(position.start, position.end - position.start);
            strip->setSelUnderline(true);
            strip->setSelColor(i + 1 == state.TagPositions.size() ? ChooseTagColor : TagColor);
        }
        strip->setSelection(0, 0);
        strip->setVisible(true);
    }
    view->ResizeTags(true);
}

class EditUndoApplier final : public UndoApplier {
public:
    void MakeUndo(const clsUndoItem &item) override
    {
        // Only entries of the edit mode are applied; their data is the text, a TAB and the caret.
        if (item.Mode.compare(EditUndoMode, Qt::CaseInsensitive) != 0)
            return;
        EditorControl *editor = recordEditor();
        if (editor == nullptr)
            return;
        const QStringList parts = item.Data.split(QLatin1Char('\t'));
        editor->setText(parts.at(0));
        bool ok = false;
        // A missing or unreadable caret leaves the selection where setText put it.
        const int caret = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
        if (ok)
            editor->setSelection(caret, 0);
    }
    void RefreshUndoCommands(bool canUndo, bool canRedo) override
    {
        if (CommandBarView *view = Views().commandBar)
            view->RefreshUndoCommands(canUndo, canRedo);
    }
};

} // namespace

UndoApplier &EditUndoStates()
{
    // One applier serves for the program's lifetime and is shared by every edit's undo stack.
    static EditUndoApplier applier;
    return applier;
}

void BeginEdit(const QString &Text)
{
    DatabaseState &state = Database::State();
    // The copy stack is reset on every call, even when no edit begins.
    if (CopyStackService *stack = CopyStack())
        stack->ResetCopyStack();
    if (state.MasterPassword.isEmpty())
        return;
    // A call made while already editing ends that edit instead of starting another.
    if (State().Mode == WindowMode::Edit) {
        EndEdit();
        return;
    }
    state.EditUndo = clsUndo(&EditUndoStates());
    EditorPanelView *view = Views().editorPanel;
    EditorControl *editor = recordEditor();
    QString text;
    // A CurrentRecord below 1 starts a new record with Text; the undo stack begins with an empty
    // text and caret 0.
    if (state.CurrentRecord < 1) {
        state.EditUndo.AddUndo(EditUndoMode, QStringLiteral("\t0"));
        text = Text;
        SetMode(WindowMode::Edit, mdlLocalize::Translate(Msg::NewRecordCaption));
        if (editor != nullptr)
            editor->setText(text);
        ShowStatus(mdlLocalize::Translate(Msg::NewRecordStatus), true);
    } else {
        // The information page has no record to edit.
        if (RecordsView::instance().laidOut().FileInfoShown)
            return;
        text = state.list.GetRecordText(RecordIndex::fromNumber(state.CurrentRecord));
        // Records longer than LongestEditedRecord are not opened, and the status names both
        // lengths.
        if (text.size() > LongestEditedRecord) {
            ShowStatusWhenSeen(mdlLocalize::Translate(Msg::RecordTooLongToEdit, QString::number(text.size()),
                                                      QString::number(LongestEditedRecord)));
            return;
        }
        SetMode(WindowMode::Edit, mdlLocalize::Translate(Msg::EditRecordCaption));
        if (editor != nullptr)
            editor->setText(text);
        ShowStatus(mdlLocalize::Translate(Msg::EditingRecord, state.CurrentRecord), true);
    }
    // A fresh edit has committed nothing yet; a value left by an earlier edit would close this
    // one on the wrong record.
    state.AutoSavedRecord = 0;
    if (editor != nullptr) {
        formatEditor(*editor, view != nullptr ? view->TextMargin() : 0);
        editor->setFocus();
    }
    // The dirty flag, timer and save icon are reset after the text is loaded, so the edit starts
    // unchanged.
    state.EditDirty = false;
    setAutoSaveTimer(false);
    setSaveIconVisible(false);
    if (view != nullptr)
        view->ParamIco();
    fillTagStrip(state, view);
}

void EditAtPosition(const QString &Text, int Pos)
{
    DatabaseState &state = Database::State();
    if (State().Mode == WindowMode::Edit)
        EndEdit();
    // The caret's record is kept so EndEdit can return to it when nothing was saved. A
    // CurrentRecord of 0 makes BeginEdit open a new record holding Text.
    state.SavedCurrentRecord = state.CurrentRecord;
    state.CurrentRecord = 0;
    BeginEdit(Text);
    EditorControl *editor = recordEditor();
    // The caret is placed only if the edit did begin, since BeginEdit returns early without a
    // master password or on the information page.
    if (editor != nullptr && State().Mode == WindowMode::Edit)
        editor->setSelection(Pos, 0);
}

void SaveEditedRecord(bool CloseEditor)
{
    DatabaseState &state = Database::State();
    if (state.MasterPassword.isEmpty())
        return;
    setAutoSaveTimer(false);
    EditorControl *editor = recordEditor();
    if (editor == nullptr)
        return;
    // The editor's text goes into the list, and when committed.emptied is false the search list is
    // filled again.
    const Database::CommittedRecord committed = Database::CommitRecordText(editor->text());
    if (!committed.emptied) {
        if (RecordsPanelView *view = Views().recordsPanel)
            view->FillSearchList();
    }
    // A failed write has told its reason in a box; the status line never calls it saved.
    const bool written = !SaveDatabase(std::nullopt, QString(), std::nullopt, false, true).isEmpty();
    if (written && mdlINI::OptionOn(Setting::AutoSave, 1))
        ShowStatus(mdlLocalize::Translate(Msg::SavedAutomatically));
    // A reminder the user meant to set and did not get is told, after the save's own messages.
    if (committed.unreadEventDate)
        ShowStatusWhenSeen(mdlLocalize::Translate(Msg::EventDateUnread));
    setSaveIconVisible(false);
    state.EditDirty = false;
    // Left open, the record's number is kept so that EndEdit later closes onto it. Closed, the
    // number is cleared and the list shows that record again.
    if (!CloseEditor) {
        state.AutoSavedRecord = committed.index.number();
    } else {
        state.AutoSavedRecord = 0;
        CloseEditView(committed.index);
    }
}

void EndEdit()
{
    DatabaseState &state = Database::State();
    setAutoSaveTimer(false);
    closePickList();
    if (state.EditDirty) {
        // An answer of 6 saves and closes, 7 discards and goes back to the list, and any other
        // answer keeps editing. With AutoSave on, the answer is 6 without asking.
        int answer = 6;
        if (!mdlINI::OptionOn(Setting::AutoSave, 1)) {
            answer = api::AskQuestion(mdlLocalize::Translate(Msg::SaveChangesQuestion),
                                      api::GetBaseName(QCoreApplication::applicationFilePath()), true, false, true);
            // A lock or the end of the session settled the edit while the question was open.
            if (State().Mode != WindowMode::Edit || !state.EditDirty)
                return;
        }
        if (answer == 6) {
            SaveEditedRecord(true);
        } else if (answer == 7) {
            state.AutoSavedRecord = 0;
            backToMain();
        } else if (EditorControl *editor = recordEditor(); editor != nullptr) {
            editor->setFocus();
        }
    } else if (state.AutoSavedRecord < 1) {
        state.CurrentRecord = state.SavedCurrentRecord;
        backToMain();
    } else {
        CloseEditView(RecordIndex::fromNumber(state.AutoSavedRecord));
        state.AutoSavedRecord = 0;
        focusRecordsView();
    }
    // The status line is cleared in every branch that reaches here, including when the user keeps
    // editing.
    ShowStatus(QString());
}

void CloseEditView(RecordIndex Index)
{
    if (EditorControl *editor = recordEditor(); editor != nullptr)
        editor->setText(QString());
    setAutoSaveTimer(false);
    RecordsView &records = mdlMain::RecordsViewState();
    // A close from the deleted list leaves that list before the mode switches back to Main.
    if (records.sort.SortMode == ListMode::Deleted)
        records.LeaveDeletedList();
    SetMode(WindowMode::Main);
    records.ShowListAgain(Index);
    focusRecordsView();
}

void KeepPendingEditUnasked()
{
    if (State().Mode != WindowMode::Edit)
        return;
    DatabaseState &state = Database::State();
    // Open questions are closed and nothing is asked. A changed record is committed to the list,
    // marked modified with a new change date, but not written to the file.
    if (FrontView *front = Views().front)
        front->closeQuestions();
    closePickList();
    setAutoSaveTimer(false);
    // Nothing typed: the edit ends without a question.
    if (!state.EditDirty) {
        EndEdit();
        return;
    }
    EditorControl *editor = recordEditor();
    // Without a master password or an editor, the changed edit stays open.
    if (state.MasterPassword.isEmpty() || editor == nullptr)
        return;
    const Database::CommittedRecord committed = Database::CommitRecordText(editor->text());
    if (RecordsPanelView *view = Views().recordsPanel; !committed.emptied && view != nullptr)
        view->FillSearchList();
    state.header.LastChangeDate = VbDate::Now();
    state.list.Modified = true;
    state.EditDirty = false;
    state.AutoSavedRecord = 0;
    setSaveIconVisible(false);
    CloseEditView(committed.index);
}

void MarkEditChanged()
{
    Database::State().EditDirty = true;
}

void KeepEditState(const QString &text, int caret)
{
    // Entries take the shape that MakeUndo splits: the text, a TAB and the caret.
    Database::State().EditUndo.AddUndo(EditUndoMode, text + u'\t' + QString::number(caret));
}

void UndoEdit()
{
    Database::State().EditUndo.Back();
}

void RedoEdit()
{
    Database::State().EditUndo.Redo();
}

// Returns true when no edit is pending afterwards, and false when the user chose to keep editing.
bool CommitPendingEdit()
{
    if (State().Mode != WindowMode::Edit)
        return true;
    EndEdit();
    return State().Mode != WindowMode::Edit;
}

void FinishEdit()
{
    if (State().Mode != WindowMode::Edit)
        return;
    // Unlike EndEdit, a changed record is saved here without asking.
    if (Database::State().EditDirty)
        SaveEditedRecord(true);
    else
        EndEdit();
}

} // namespace mdlMain
