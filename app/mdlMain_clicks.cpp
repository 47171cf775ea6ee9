/*
 * Answers the records view's mouse-up and builds its context menu. ShowTextContextMenu first lets
 * the view update its selection at the caret. A right click then gathers view and database state
 * into ContextMenuInputs, which ContextMenuFor turns into captions and enabled states for the
 * commands view to apply. Any other click acts by the kind of link under the caret. Copying a
 * value can feed the copy stack, puts the selection on the clipboard and moves the record's key to
 * the top of the list. The information page follows the same split: CurrentFileInfo gathers facts
 * and FileInfoText formats them.
 */
#include "app/mdlMain_clicks.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_export.h"
#include "database/DatabaseState.h"
#include "database/RecordText.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_input.h"
#include "foundation/api_paths.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QFileInfo>

#include <algorithm>

namespace mdlMain {
namespace {

// This is the longest quoted text in a menu caption; a 20-character word shows as its first 16
// characters and "...".
constexpr int EllipsisLength = 16;

QString quoted(const QString &text)
{
    return QStringLiteral(" \"") + Ellipsis(text, EllipsisLength) + QLatin1Char('"');
}

// Negative or invalid record numbers are ignored, so a click outside any record moves nothing.
void moveKeyToTop(int record)
{
    RecordList &list = Database::State().list;
    if (record >= 0 && list.isValid(RecordIndex(record)))
        list.MoveKeyToTop(RecordIndex(record));
}

// A plain click queues what the setting says; Ctrl turns that round.
void feedCopyStack(CopyStackService &stack, const RecordsView &view, CopyStackClick click)
{
    // With AddsValue a plain click queues only the value, and with AddsLine only a Ctrl click
    // does. Every other case queues the name/value pairs of the line around the click.
    const bool ctrl = api::IsCtrlDown();
    if ((click == CopyStackClick::AddsValue && !ctrl) || (click == CopyStackClick::AddsLine && ctrl)) {
        stack.AddCopyStackItem(view.ContextRecord, view.ContextLinkName, view.SelectedText);
        return;
    }
    // The line holding the click position is parsed into its tag pairs. A line without pairs
    // leaves the stack as it was, while one with pairs replaces the stack's contents.
    const QString paragraph =
        RecordText::GetLineAround(Database::State().list, RecordIndex(view.ContextRecord), view.ContextPos);
    const QList<ParamPair> pairs = RecordText::GetRecordTags(paragraph);
    if (!pairs.isEmpty()) {
        stack.ResetCopyStack();
        for (const ParamPair &pair : pairs)
            stack.AddCopyStackItem(view.ContextRecord, pair.Name, pair.Value);
    }
}

void copyValue(RecordsView &view)
{
    const CopyStackClick click = CopyStackLevel();
    if (click == CopyStackClick::Off) {
        ShowStatus(mdlLocalize::Translate(Msg::CopyValueOff, view.ContextLinkName), false, true);
    } else {
        if (CopyStackService *stack = CopyStack())
            feedCopyStack(*stack, view, click);
        ShowStatus(mdlLocalize::Translate(Msg::CopyStackFilled, view.ContextLinkName), false, false);
    }
    // The selection is copied even when the copy stack is off, and ContextHidden goes with it to
    // CopySecret.
    ClipboardHelper().CopySecret(view.SelectedText, QClipboard::Clipboard, view.ContextHidden);
    moveKeyToTop(view.ContextRecord);
}

void leftClick(RecordsView &view)
{
    // With nothing selected under the caret the click does nothing at all, not even a copy.
    if (view.SelectedText.isEmpty())
        return;
    switch (view.ContextKind) {
    case LinkKind::Address: {
        const QString error = api::ShellOpen(view.SelectedText);
        if (!error.isEmpty())
            api::ReportError(nullptr, error);
        moveKeyToTop(view.ContextRecord);
        return;
    }
    case LinkKind::Action:
        // An action link, such as the last line of the information page, lists the records again
        // in the current sort mode.
        view.ShowSortedList(view.sort.SortMode, false, true, false);
        return;
    case LinkKind::Tag: {
        CommandsView *commands = Commands();
        if (commands == nullptr)
            return;
        // A tag click puts the tag into the search box and runs the search; without a commands
        // view nothing happens.
        if (RichText *search = commands->searchBox())
            search->setText(view.SelectedText);
        commands->runSearch();
        return;
    }
    default:
        copyValue(view);
        return;
    }
}

ContextMenuInputs contextMenuInputs(RecordsView &view)
{
    const DatabaseState &db = Database::State();
    ContextMenuInputs in;
    in.selectedText = view.SelectedText;
    in.contextWord = view.ContextWord;
    in.contextLinkName = view.ContextLinkName;
    in.contextHidden = view.ContextHidden;
    in.selectedShown = view.SelectedShown;
    RichText *control = view.control();
    // A selection counts from one character, and a missing control counts as no selection.
    in.viewHasSelection = control != nullptr && control->selLength() >= 1;
    in.selRecordCount = view.SelRecordCount;
    in.currentRecord = db.CurrentRecord;
    // Whether the caret's record is deleted decides between the restore and delete captions
    // further down.
    in.currentDeleted = db.list.IsRecordDeleted(RecordIndex::fromNumber(db.CurrentRecord));
    in.recordCount = static_cast<int>(db.list.Records.size());
    in.lockInfoShown = State().LockInfoShown;
    return in;
}

} // namespace

QString Ellipsis(const QString &text, int length)
{
    // Length counts UTF-16 units: a 16-unit text stays whole, while a 17-unit one becomes 16 units
    // plus "..." (19 in all).
    if (text.size() <= length)
        return text;
    return text.left(length) + QStringLiteral("...");
}

QString FileInfoText(const FileInfoFacts &f)
{
    using mdlLocalize::Translate;
    const QString crlf = QStringLiteral("\r\n");
    // The empty entries separate groups on the page. The database id is always cut to 16
    // characters and "...", even when it is shorter.
    const QStringList lines{
        Translate(Msg::InfoFile, api::GetFileNamePart(f.databasePath)),
        Translate(Msg::InfoDatabaseId, f.databaseId.left(16) + QStringLiteral("...")),
        Translate(Msg::InfoFolder, api::GetFolderPart(f.databasePath)),
        QString(),
        Translate(Msg::InfoRecords, f.recordCount),
        Translate(Msg::InfoFileSize, f.fileSizeText + QStringLiteral(" (") + QString::number(f.fileBytes) + QStringLiteral(" Bytes)")),
        Translate(Msg::InfoLastChange, f.lastChange),
        QString(),
        Translate(Msg::InfoPasswordStrength, QString::number(f.passwordStrength) + QStringLiteral(" bit")),
        QString(),
        Translate(Msg::InfoOnlineBackup, Translate(f.backupEnabled ? Msg::On : Msg::Off)),
        Translate(Msg::InfoLastBackup, f.lastUpload.isEmpty() ? Translate(Msg::Never) : f.lastUpload),
        QString(),
        QStringLiteral("[Action:05 ") + Translate(Msg::ReturnToRecords) + QLatin1Char(']'),
    };
    // Joining and then appending makes the last line end in CR LF as well.
    return lines.join(crlf) + crlf;
}

FileInfoFacts CurrentFileInfo()
{
    const DatabaseState &db = Database::State();
    FileInfoFacts f;
    f.databasePath = db.DatabasePath;
    f.databaseId = db.header.DatabaseId;
    f.recordCount = static_cast<int>(db.list.Records.size());
    f.fileSizeText = api::FormatFileSize(db.DatabasePath);
    // The size is read from the file on disk and is 0 when the file does not exist.
    f.fileBytes = QFileInfo(db.DatabasePath).size();
    f.lastChange = VbDate::GeneralDateText(db.header.LastChangeDate);
    f.passwordStrength = Crypto::PasswordStrength(db.MasterPassword);
    f.backupEnabled = db.header.BackupEnabled != 0;
    // A zero upload date leaves lastUpload empty, which FileInfoText shows as never.
    if (db.header.LastUploadDone != 0)
        f.lastUpload = VbDate::GeneralDateText(db.header.LastUploadDone);
    return f;
}

QString FileInfoText()
{
    return FileInfoText(CurrentFileInfo());
}

PopEditMenu ContextMenuFor(const ContextMenuInputs &in)
{
    using mdlLocalize::Translate;
    PopEditMenu menu;
    QString q;
    // A view selection is quoted as shown when masked. Otherwise a link name quotes itself when
    // masked, else the selected text. With neither, captions carry no quote.
    if (in.viewHasSelection)
        q = quoted(in.contextHidden ? in.selectedShown : in.selectedText);
    else if (!in.contextLinkName.isEmpty())
        q = quoted(in.contextHidden ? in.contextLinkName : in.selectedText);
    const QString ctrlC = QStringLiteral(" (Ctrl+C)");

    // The word entries appear only when the word under the caret differs from the selection, so
    // the same text is never offered twice. Masked contexts never show them.
    const bool wordIsSelection = in.selectedText == in.contextWord;
    menu.mnuPopCopyWord.visible
        = !(in.contextHidden || wordIsSelection || in.selectedText.isEmpty() || in.contextWord.isEmpty());
    if (menu.mnuPopCopyWord.visible)
        menu.mnuPopCopyWord.caption = Translate(Msg::PopCopy) + quoted(in.contextWord);

    // With no selected text and no selected records, the copy entry's last flag is false. Selected
    // records switch its caption to the copy-record text.
    if (!in.selectedText.isEmpty()) {
        menu.mnuPopCopy = {Translate(Msg::PopCopy) + q + ctrlC, true, true};
    } else if (in.selRecordCount < 1) {
        menu.mnuPopCopy = {Translate(Msg::PopCopy) + q + ctrlC, true, false};
    } else {
        menu.mnuPopCopy = {Translate(Msg::PopCopyRecord) + q + ctrlC, true, true};
    }

    menu.mnuPopSearch.visible = !in.contextHidden && !in.selectedText.isEmpty();
    if (menu.mnuPopSearch.visible)
        menu.mnuPopSearch.caption = Translate(Msg::PopSearch) + q;

    menu.mnuPopSearchWord.visible = !(in.contextHidden || wordIsSelection || in.contextWord.isEmpty());
    if (menu.mnuPopSearchWord.visible)
        menu.mnuPopSearchWord.caption = Translate(Msg::PopSearch) + quoted(in.contextWord);

    // The separator shows only when one of the two search entries shows.
    menu.mnuSep98768.visible = menu.mnuPopSearch.visible || menu.mnuPopSearchWord.visible;
    // Editing needs a caret record and at most one selected record. Delete only needs the caret
    // record, and its caption picks singular or plural by count, and restore when the record is
    // deleted.
    menu.mnuPopEditRec.enabled = in.currentRecord > 0 && in.selRecordCount < 2;
    menu.mnuPopDel.enabled = in.currentRecord > 0;
    if (in.selRecordCount < 2)
        menu.mnuPopDel.caption = Translate(in.currentDeleted ? Msg::RestoreRecord : Msg::DeleteRecord);
    else
        menu.mnuPopDel.caption = Translate(in.currentDeleted ? Msg::RestoreRecords : Msg::DeleteRecords);
    // Moving to the top needs a caret record in 1..recordCount and no lock information shown.
    menu.mnuPopMoveTop.enabled = in.currentRecord >= 1 && in.currentRecord <= in.recordCount && !in.lockInfoShown;
    return menu;
}

void ShowTextContextMenu(int button)
{
    RecordsView &view = mdlMain::RecordsViewState();
    // The position stays -1 when the view has no control.
    int pos = -1;
    if (RichText *control = view.control())
        pos = control->selStart();
    view.UpdateSelectionText(pos);
    // Button 2 opens the menu; every other value acts as a left click.
    if (button != 2) {
        leftClick(view);
        return;
    }
    if (CommandsView *commands = Commands())
        commands->applyPopEditMenu(ContextMenuFor(contextMenuInputs(view)));
}

} // namespace mdlMain
