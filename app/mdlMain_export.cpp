#include "app/mdlMain_export.h"
#include "app/internal/StateAccess.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/CopyStackService.h"
#include "app/EditorControl.h"
#include "app/EditorPanelView.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_edit.h"
#include "database/DatabaseState.h"
#include "database/RecordText.h"
#include "foundation/RichText.h"
#include "foundation/api_desktop.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_richtext.h"
#include "foundation/api_text.h"
#include "foundation/clsClipBoard.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int VkControl = 17;
constexpr int VkV = 86;
// Editors tried in this order when KORVANLET_TEXT_EDITOR names none.
constexpr const char *KnownEditors[] = {"mousepad", "gedit", "gnome-text-editor", "kate",
                                        "kwrite",   "xed",   "pluma",             "featherpad"};
constexpr double WaitStep = 0.1;
// Settling time before the paste, and after it before the clipboard goes back.
constexpr double SettleSeconds = 0.5;
// How long the export stays on the clipboard for an editor that does not ask for it.
constexpr double PasteReadSeconds = 5.0;
const QString BlanksAndBreaks = QStringLiteral(" \r\n");

CommandsView *g_commands = nullptr;
CopyStackService *g_stack = nullptr;
ExportDesktop *g_exportDesktop = nullptr;

ExportDesktop &exportDesktop()
{
    if (g_exportDesktop != nullptr)
        return *g_exportDesktop;
    static SystemExportDesktop system;
    return system;
}

// Clipboard contents that note when they are read: another program asks for them only once it
// handles the paste, which a busy one does well after the keys.
class ReadNotingMimeData final : public QMimeData {
public:
    explicit ReadNotingMimeData(std::shared_ptr<bool> read) : m_read(std::move(read)) {}

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        *m_read = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<bool> m_read;
};

void reportEditorFailure(const QString &text)
{
    api::ReportError(nullptr, text);
}

// Waits until a window other than the one active at the start, and not one of ours, is active,
// and gives it a moment to take input; true when it is still the active one then.
bool waitForForeignWindow(ExportDesktop &desktop, quint64 before)
{
    for (double waited = 0; waited < mdlMain::EditorWaitSeconds; waited += WaitStep) {
        desktop.wait(WaitStep);
        const quint64 active = desktop.activeWindow();
        if (active != 0 && active != before && !desktop.isOwnWindow(active)) {
            desktop.wait(SettleSeconds);
            return desktop.activeWindow() == active;
        }
    }
    return false;
}

// Whether text holds the value of a hidden field of the record; an empty value is no secret.
bool recordHoldsHiddenValue(const RecordList &list, RecordIndex record, const QString &text)
{
    const QList<ParamPair> pairs = RecordText::GetRecordTags(list.GetRecordText(record));
    return std::any_of(pairs.cbegin(), pairs.cend(), [&text](const ParamPair &pair) {
        return RecordText::IsHiddenParam(pair.Name) && !pair.Value.isEmpty() && text.contains(pair.Value);
    });
}

// The editor shows the record in clear: what it puts on the clipboard or the primary selection
// (its selection, a copy of it) is marked as secret when that selection covers a hidden value,
// whole or in part, and taken back with the hidden values even after the text changed or another
// database was opened.
void noteEditorSelection(QClipboard::Mode mode)
{
    if (mdlMain::State().Mode != WindowMode::Edit)
        return;
    const CommandsView *commands = mdlMain::Commands();
    EditorPanelView *panel = mdlMain::Views().editorPanel;
    const EditorControl *editor = panel != nullptr ? panel->RecordEditor() : nullptr;
    if (editor == nullptr || commands == nullptr || commands->FocusedControl() != QLatin1String("txtEdit"))
        return;
    int start = editor->selStart();
    int length = panel->editorSelLength();
    if (length < 0) {
        start += length;
        length = -length;
    }
    if (length > 0 && RecordText::RangeTouchesHiddenValue(editor->text(), start, length))
        mdlMain::ClipboardHelper().NoteOwnedHidden(mode);
}

} // namespace

QStringList SystemExportDesktop::EditorCommand()
{
    const QString named = qEnvironmentVariable("KORVANLET_TEXT_EDITOR").trimmed();
    if (!named.isEmpty()) {
        // A program (a path, which may hold blanks, or a name on the PATH), else a program
        // name followed by its arguments, split at blanks outside double quotes.
        const QString whole = QStandardPaths::findExecutable(named);
        if (!whole.isEmpty())
            return {whole};
        QStringList command = QProcess::splitCommand(named);
        if (command.isEmpty())
            return {};
        command.front() = QStandardPaths::findExecutable(command.front());
        return command.front().isEmpty() ? QStringList() : command;
    }
    for (const char *editor : KnownEditors) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!path.isEmpty())
            return {path};
    }
    return {};
}

QString SystemExportDesktop::startEditor()
{
    const QStringList command = EditorCommand();
    if (command.isEmpty()) {
        QString tried = qEnvironmentVariable("KORVANLET_TEXT_EDITOR").trimmed();
        if (tried.isEmpty()) {
            QStringList known;
            for (const char *editor : KnownEditors)
                known.append(QString::fromLatin1(editor));
            tried = known.join(QLatin1String(", "));
        }
        return mdlLocalize::Translate(Msg::NoTextEditorFound, tried);
    }
    if (!api::desktop().shell->startProgram(command.front(), command.mid(1)))
        return mdlLocalize::Translate(Msg::EditorFailed);
    return {};
}

quint64 SystemExportDesktop::activeWindow() const
{
    return api::desktop().input->activeWindow();
}

bool SystemExportDesktop::isOwnWindow(quint64 window) const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [window](const QWidget *widget) {
        return widget->testAttribute(Qt::WA_WState_Created) && static_cast<quint64>(widget->winId()) == window;
    });
}

void SystemExportDesktop::sendPaste()
{
    InputSender &input = *api::desktop().input;
    const bool ctrl = input.sendKey(VkControl, true);
    const bool v = ctrl && input.sendKey(VkV, true);
    QThread::msleep(30);
    QCoreApplication::processEvents();
    if (v)
        static_cast<void>(input.sendKey(VkV, false));
    if (ctrl)
        static_cast<void>(input.sendKey(VkControl, false));
}

void SystemExportDesktop::wait(double seconds)
{
    api::Pause(seconds);
}

namespace mdlMain {

clsClipBoard &ClipboardHelper()
{
    static clsClipBoard clipboard;
    return clipboard;
}

void WatchSelections()
{
    static bool watching = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (watching || clipboard == nullptr)
        return;
    watching = true;
    QObject::connect(clipboard, &QClipboard::changed, clipboard, &noteEditorSelection);
}

void TakeBackHiddenValues()
{
    ClipboardHelper().TakeBackHidden([](const QString &text) {
        const RecordList &list = Database::State().list;
        for (int index = 0; index < static_cast<int>(list.Records.size()); ++index) {
            if (!list.Records[index].isEmpty() && recordHoldsHiddenValue(list, RecordIndex(index), text))
                return true;
        }
        return false;
    });
}

CommandsView *SetCommandsView(CommandsView *view)
{
    return std::exchange(g_commands, view);
}

CommandsView *Commands()
{
    return g_commands;
}

ExportDesktop *SetExportDesktop(ExportDesktop *desktop)
{
    return std::exchange(g_exportDesktop, desktop);
}

QString BuildExportText(const RecordList &records)
{
    QStringList bodies;
    for (int index = static_cast<int>(records.Records.size()) - 1; index >= 0; --index) {
        const RecordIndex record(index);
        // Vacant slots left by "Move to Top" hold no record.
        if (!records.Records[index].isEmpty() && !records.IsRecordDeleted(record))
            bodies.append(records.GetRecordText(record));
    }
    return bodies.join(ExportSeparator);
}

QString BuildExportText()
{
    return BuildExportText(Database::State().list);
}

void ExportToNotepad(const QString &text)
{
    ExportDesktop &desktop = exportDesktop();
    const quint64 before = desktop.activeWindow();
    const QString failure = desktop.startEditor();
    if (!failure.isEmpty()) {
        reportEditorFailure(failure);
        return;
    }
    clsClipBoard &clipboard = ClipboardHelper();
    clipboard.Store();
    clipboard.Clear();
    // The keys go only to the editor's window: never to ours, where Ctrl+V would make the whole
    // export a record, nor to a program that was in front already.
    const bool ready = waitForForeignWindow(desktop, before);
    if (ready && !text.isEmpty()) {
        const auto read = std::make_shared<bool>(false);
        auto data = std::make_unique<ReadNotingMimeData>(read);
        clsClipBoard::PutSecret(*data, text);
        QGuiApplication::clipboard()->setMimeData(data.release());
        // Only a reading after the keys is the editor's.
        *read = false;
        desktop.sendPaste();
        // The clipboard goes back once the editor has read the export, or after a while should it
        // never ask.
        for (double waited = 0; !*read && waited < PasteReadSeconds; waited += WaitStep)
            desktop.wait(WaitStep);
        desktop.wait(SettleSeconds);
    }
    clipboard.Restore();
    if (!ready)
        reportEditorFailure(mdlLocalize::Translate(Msg::EditorFailed));
}

void CopyRecordsText(const QString &text, const QList<int> &records, bool hidden)
{
    if (text.isEmpty())
        return;
    const RecordList &list = Database::State().list;
    const auto holdsHiddenValue = [&list, &text](int record) {
        return recordHoldsHiddenValue(list, RecordIndex(record), text);
    };
    if (hidden || std::any_of(records.cbegin(), records.cend(), holdsHiddenValue))
        ClipboardHelper().CopySecret(text, QClipboard::Clipboard, true);
    else
        ClipboardHelper().Copy(text, true);
}

void CopySelection()
{
    if (NoDatabase())
        return;
    CommandsView *view = Commands();
    const QString focused = view != nullptr ? view->FocusedControl() : QString();
    if (focused == QLatin1String("txtSearch") || focused == QLatin1String("txtEdit")) {
        RichText *control = focused == QLatin1String("txtSearch") ? view->searchBox() : view->editor();
        if (control != nullptr)
            ClipboardHelper().Copy(api::GetRichTextW(*control, true), true);
        return;
    }
    if (focused != QLatin1String("text"))
        return;
    const RecordsView &records = RecordsView::instance();
    const RecordList &list = Database::State().list;
    QString text;
    if (records.SelRecordCount == 1) {
        const int record = records.SelRecords.front();
        // The view keeps the selection's offsets in the record's stored text, so a shortened
        // address it covers comes out whole.
        text = list.GetRecordText(RecordIndex(record));
        if (records.SelRecordLength > 0)
            text = text.mid(records.SelRecordOffset, records.SelRecordLength);
    } else if (records.SelRecordCount > 1) {
        QStringList bodies;
        for (const int record : records.SelRecords)
            bodies.append(list.GetRecordText(RecordIndex(record)));
        text = bodies.join(SeparatorMark);
    }
    text = api::TrimChars(text, BlanksAndBreaks);
    // Part of a masked value selected is a hidden text as much as the whole of one.
    const bool partOfHidden = records.SelRecordCount == 1 && records.SelRecordLength > 0 && records.ContextHidden;
    CopyRecordsText(text, records.SelRecords, partOfHidden);
}

void PasteClipboard()
{
    if (NoDatabase())
        return;
    const QString text = ClipboardHelper().GetUniText();
    CommandsView *view = Commands();
    const WindowMode mode = State().Mode;
    if (mode == WindowMode::Edit) {
        if (RichText *editor = view != nullptr ? view->editor() : nullptr) {
            api::SetTextW(*editor, text, true);
            editor->setFocus();
        }
    } else if (mode == WindowMode::Main) {
        if (view != nullptr && view->FocusedControl() == QLatin1String("txtSearch")) {
            if (RichText *search = view->searchBox())
                api::SetTextW(*search, text, false);
            return;
        }
        mdlMain::EditAtPosition(text, static_cast<int>(text.size()));
        if (!api::TrimChars(text, BlanksAndBreaks).isEmpty())
            RestartAutoSaveTimer();
    }
}

void ToggleCopyStack()
{
    // Icons 0 to 2 stand for the setting, 3 for a stack in use.
    int index = 3;
    if (g_stack == nullptr || g_stack->isEmpty())
        index = static_cast<int>(CopyStackLevel());
    CommandsView *view = Commands();
    ShowStatus(view != nullptr ? view->showCopyStackIcon(index) : QString(), false, false);
}

void pctCS_Click(int index)
{
    // The icon of each setting switches to the next one: 1, 2, off.
    static constexpr int NextSetting[] = {1, 2, 0};
    if (index >= 0 && index <= 2)
        mdlINI::SetOption(Setting::AllowCopyStack, NextSetting[index]);
    else if (index == 3 && g_stack != nullptr)
        g_stack->ResetCopyStack();
    ToggleCopyStack();
}

CopyStackService *SetCopyStack(CopyStackService *stack)
{
    return std::exchange(g_stack, stack);
}

CopyStackService *CopyStack()
{
    return g_stack;
}

} // namespace mdlMain
