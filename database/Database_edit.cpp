#include "database/Database_edit.h"
#include "foundation/SettingKeys.h"

#include "database/Database.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseHooks.h"
#include "database/DatabaseState.h"
#include "database/Database_delete.h"
#include "database/EditorControl.h"
#include "database/RecordText.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QCoreApplication>
#include <QStringList>

namespace Database {
namespace {

// Undo entries of the editor carry this mode (the other stack's are "DelRec").
const QString EditUndoMode = QStringLiteral("Edit");
const QColor TagColor(0, 150, 150);
const QColor ChooseTagColor(255, 0, 0);

bool autoSaveOn()
{
    return VbConv::ReadBool(mdlINI::GetOption(Setting::AutoSave, 1).toString());
}

// Back to the records view as it was before the edit, without listing again.
void backToMain()
{
    hooks().ShowRecords(std::nullopt, false);
}

void formatEditor(EditorControl &editor, int length)
{
    editor.setVisible(false);
    editor.setSelection(0, length);
    editor.setSelIndent(hooks().TextMargin());
    editor.setParagraphFormat();
    editor.setSelection(0, 0);
    editor.setVisible(true);
}

// The tag strip: a label, then every known tag and a last entry to choose from, each a link.
void fillTagStrip(DatabaseState &state)
{
    DatabaseHooks &shell = hooks();
    state.TagPositions.clear();
    const QString label = mdlLocalize::Translate(Msg::TagsLabel) + QLatin1Char(' ');
    QStringList entries;
    for (const QString &tag : state.indexes.TagNames)
        entries << tag;
    entries << mdlLocalize::Translate(Msg::ChooseTag);
    int offset = int(label.size());
    for (const QString &entry : entries) {
        const int length = int(entry.size());
        state.TagPositions.append({offset, offset + length, entry});
        offset += length + 2;
    }
    EditorControl *strip = shell.TagStrip();
    if (strip != nullptr) {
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
    shell.ResizeTags(true);
}

class UndoStateApplier final : public UndoApplier {
public:
    void MakeUndo(const clsUndoItem &item) override
    {
        if (item.Mode.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) {
            EditorControl *editor = hooks().RecordEditor();
            if (editor == nullptr)
                return;
            const QStringList parts = item.Data.split(QLatin1Char('\t'));
            editor->setText(parts.at(0));
            bool ok = false;
            const int caret = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
            if (ok)
                editor->setSelection(caret, 0);
        } else if (item.Mode.compare(QLatin1String("DelRec"), Qt::CaseInsensitive) == 0) {
            UndoDeletion(item.Data);
        }
    }
    void RefreshUndoCommands(bool canUndo, bool canRedo) override { hooks().RefreshUndoCommands(canUndo, canRedo); }
};

} // namespace

UndoApplier &UndoStates()
{
    static UndoStateApplier applier;
    return applier;
}

QString NormalizeRecordBody(QStringView text)
{
    QString body = text.toString();
    body.replace(QLatin1Char('\t'), QLatin1Char(' '));
    body = RecordText::NormalizeParamLines(body);
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    QStringList paragraphs;
    for (const QString &paragraph : body.split(paragraphBreak)) {
        const QString trimmed = api::TrimChars(paragraph, u" \r\n\t");
        if (!trimmed.isEmpty())
            paragraphs << trimmed;
    }
    return paragraphs.join(paragraphBreak);
}

void RemoveRecordEvents(RecordIndex Index)
{
    State().indexes.Events.removeIf([Index](const clsEvent &event) { return event.DataId == Index; });
}

void BeginEdit(const QString &Text)
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    shell.ResetCopyStack();
    if (state.MasterPassword.isEmpty())
        return;
    if (shell.Mode() == WindowMode::Edit) {
        EndEdit();
        return;
    }
    state.EditUndo = clsUndo(&UndoStates());
    EditorControl *editor = shell.RecordEditor();
    QString text;
    if (state.CurrentRecord < 1) {
        state.EditUndo.AddUndo(EditUndoMode, QStringLiteral("\t0"));
        text = Text;
        shell.SetMode(WindowMode::Edit, mdlLocalize::Translate(Msg::NewRecordCaption));
        if (editor != nullptr)
            editor->setText(text);
        shell.ShowStatus(mdlLocalize::Translate(Msg::NewRecordStatus), true);
    } else {
        if (shell.FileInfoShown())
            return;
        text = state.list.GetRecordText(RecordIndex::fromNumber(state.CurrentRecord));
        shell.SetMode(WindowMode::Edit, mdlLocalize::Translate(Msg::EditRecordCaption));
        if (editor != nullptr)
            editor->setText(text);
        shell.ShowStatus(mdlLocalize::Translate(Msg::EditingRecord, state.CurrentRecord), true);
    }
    // A fresh edit has committed nothing yet; a value left by an earlier edit would close this
    // one on the wrong record.
    state.AutoSavedRecord = 0;
    if (editor != nullptr) {
        formatEditor(*editor, int(text.size()));
        editor->setFocus();
    }
    state.EditDirty = false;
    shell.SetAutoSaveTimer(false);
    shell.SetSaveIconVisible(false);
    shell.ParamIco();
    fillTagStrip(state);
}

void EditAtPosition(const QString &Text, int Pos)
{
    DatabaseState &state = State();
    if (hooks().Mode() == WindowMode::Edit)
        EndEdit();
    state.SavedCurrentRecord = state.CurrentRecord;
    state.CurrentRecord = 0;
    BeginEdit(Text);
    EditorControl *editor = hooks().RecordEditor();
    if (editor != nullptr && hooks().Mode() == WindowMode::Edit)
        editor->setSelection(Pos, 0);
}

void SaveEditedRecord(bool CloseEditor)
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    if (state.MasterPassword.isEmpty())
        return;
    shell.SetAutoSaveTimer(false);
    EditorControl *editor = shell.RecordEditor();
    if (editor == nullptr)
        return;
    const QString text = editor->text();

    RecordIndex index = RecordIndex::fromNumber(state.CurrentRecord);
    if (state.CurrentRecord < 1 || !state.list.isValid(index)) {
        index = state.list.append(QString());
        state.CurrentRecord = index.number();
    }

    // A body must not hold the separator of the file's records, or it would read back as two.
    const QString body = DatabaseFile::BreakSeparator(NormalizeRecordBody(text));
    if (body.isEmpty()) {
        RemoveRecordEvents(index);
        const QString oldBody = state.list.GetRecordText(index);
        state.list.Records[index.value()] = QChar(u'\0') + oldBody + QLatin1Char('\t') + VbDate::NowStamp();
    } else {
        state.list.Records[index.value()] = body + QLatin1Char('\t') + VbDate::NowStamp();
        state.indexes.IndexRecordTags(state.list, index);
        state.indexes.IndexRecordParams(state.list, index);
        state.indexes.TrimParamValues();
        RemoveRecordEvents(index);
        state.indexes.IndexRecordEvent(state.list, index);
        state.indexes.SortTagLists();
        shell.FillSearchList();
    }
    state.list.MoveKeyToTop(index);
    static_cast<void>(SaveDatabase(std::nullopt, QString(), std::nullopt, false, true));
    if (autoSaveOn())
        shell.ShowStatus(mdlLocalize::Translate(Msg::SavedAutomatically));
    shell.SetSaveIconVisible(false);
    state.EditDirty = false;
    if (!CloseEditor) {
        state.AutoSavedRecord = index.number();
    } else {
        state.AutoSavedRecord = 0;
        CloseEditView(index);
    }
}

void EndEdit()
{
    DatabaseState &state = State();
    DatabaseHooks &shell = hooks();
    shell.SetAutoSaveTimer(false);
    if (shell.PickListVisible())
        shell.ClosePickList();
    if (state.EditDirty) {
        int answer = 6;
        if (!autoSaveOn()) {
            answer = api::AskQuestion(mdlLocalize::Translate(Msg::SaveChangesQuestion),
                                      api::GetBaseName(QCoreApplication::applicationFilePath()), true, false, true);
        }
        if (answer == 6) {
            SaveEditedRecord(true);
        } else if (answer == 7) {
            state.AutoSavedRecord = 0;
            backToMain();
        } else if (EditorControl *editor = shell.RecordEditor(); editor != nullptr) {
            editor->setFocus();
        }
    } else if (state.AutoSavedRecord < 1) {
        state.CurrentRecord = state.SavedCurrentRecord;
        backToMain();
    } else {
        CloseEditView(RecordIndex::fromNumber(state.AutoSavedRecord));
        state.AutoSavedRecord = 0;
        shell.focusRecordsView();
    }
    shell.ShowStatus(QString());
}

void CloseEditView(RecordIndex Index)
{
    DatabaseHooks &shell = hooks();
    if (EditorControl *editor = shell.RecordEditor(); editor != nullptr)
        editor->setText(QString());
    shell.SetAutoSaveTimer(false);
    if (shell.SortMode() == 5)
        shell.LeaveDeletedList();
    shell.SetMode(WindowMode::Main);
    shell.ShowListAgain(Index);
    shell.focusRecordsView();
}

bool CommitPendingEdit()
{
    if (hooks().Mode() != WindowMode::Edit)
        return true;
    EndEdit();
    return hooks().Mode() != WindowMode::Edit;
}

} // namespace Database
