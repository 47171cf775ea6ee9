/*
 * Runs the copy stack. AddCopyStackItem queues a value and starts the 10 ms monitor timer. Each
 * tick passes a desktop sample to mdlCopyStack::MonitorTick, whose step says whether to move the
 * window, paste the first queued value into the foreground window, or end the stack. All desktop
 * work goes through a CopyStackDesktop; SystemCopyStackDesktop does it with frmCopyStack, the
 * system clipboard and the api input calls. Once the stack ends, a one-shot timer empties the
 * clipboard after a grace period if it still holds the last pasted value.
 */
#include "app/CopyStackController.h"

#include "app/mdlMain_export.h"
#include "app/mdlMain_links.h"
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"
#include "foundation/api_text.h"
#include "foundation/api_windows.h"
#include "foundation/clsClipBoard.h"
#include "tools/frmCopyStack.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

namespace {

constexpr int MonitorMs = 10;
// Seconds the paste keys stay down before they are released, then the pause after the release.
constexpr double KeyHoldSeconds = 0.03;
constexpr double AfterKeysSeconds = 0.01;
// Key codes api::IsKeyDown reads for the primary and secondary mouse buttons.
constexpr int VkPrimaryButton = 1;
constexpr int VkSecondaryButton = 2;

} // namespace

CopyStackController::CopyStackController(std::unique_ptr<CopyStackDesktop> desktop) : m_desktop(std::move(desktop))
{
    tmrCopyStack.setInterval(MonitorMs);
    QObject::connect(&tmrCopyStack, &QTimer::timeout, [this] { tmrCopyStack_Timer(); });
    tmrClearClipboard.setSingleShot(true);
    tmrClearClipboard.setInterval(ClipboardGraceMs);
    QObject::connect(&tmrClearClipboard, &QTimer::timeout, [this] { tmrClearClipboard_Timer(); });
}

CopyStackController::~CopyStackController()
{
    // A value pasted last does not outlive the program on the clipboard.
    tmrCopyStack.stop();
    if (!m_lastPasted.isEmpty() && m_desktop->clipboardHolds(m_lastPasted))
        m_desktop->clearClipboard();
}

bool CopyStackController::isEmpty() const
{
    return m_stack.isEmpty();
}

void CopyStackController::AddCopyStackItem(int record, const QString &name, const QString &value)
{
    // Only an Added result starts the monitor; the window is redrawn whatever AddItem reports.
    if (mdlCopyStack::AddItem(m_stack, record, name, value) == mdlCopyStack::AddResult::Added)
        tmrCopyStack.start();
    ShowCopyStack();
}

void CopyStackController::ShowCopyStack()
{
    if (m_stack.isEmpty()) {
        ResetCopyStack();
        return;
    }
    // A running stack cancels a pending clipboard clear, so the value pasted last stays available.
    tmrClearClipboard.stop();
    QStringList rows;
    for (const clsCopyStackItem &item : m_stack)
        rows.append(mdlCopyStack::RowCaption(item));
    m_desktop->showWindow(rows);
    CopyStackMouseCheck();
    m_desktop->refreshIcons();
}

void CopyStackController::CopyStackMouseCheck()
{
    const mdlCopyStack::MonitorInput input = m_desktop->sample();
    // The window follows the pointer only while the primary button is up.
    if (!input.primary)
        m_desktop->moveWindow(mdlCopyStack::WindowCorner(input.pointer));
}

void CopyStackController::ResetCopyStack()
{
    tmrCopyStack.stop();
    m_desktop->hideWindow();
    // The queue is emptied before the icon is chosen, so the icon of the setting comes back.
    m_stack.clear();
    // The next stack starts from a fresh monitor state.
    m_monitor = {};
    m_desktop->refreshIcons();
    // The clipboard clear is armed only once something has been pasted.
    if (!m_lastPasted.isEmpty())
        tmrClearClipboard.start();
}

void CopyStackController::tmrClearClipboard_Timer()
{
    tmrClearClipboard.stop();
    // A stack started during the grace period keeps the value; m_lastPasted stays for that stack's
    // reset to arm the timer again.
    if (m_lastPasted.isEmpty() || !m_stack.isEmpty())
        return;
    // A text the user copied since, or a clipboard taken by another program, is left alone.
    if (m_desktop->clipboardHolds(m_lastPasted))
        m_desktop->clearClipboard();
    m_lastPasted.clear();
}

void CopyStackController::PasteToForeground(const clsCopyStackItem &item, bool quick, bool ctrlV)
{
    const QString &text = item.Value;
    if (text.isEmpty())
        return;
    // Pending events run once before the clipboard changes hands.
    m_desktop->wait(0);
    // A value whose caption names a masked field goes on as hidden.
    m_desktop->putOnClipboard(text, mdlMain::IsMaskedName(item.Caption));
    m_lastPasted = text;
    // PasteWait(quick) gives the clipboard time to be served before the paste keys are sent.
    m_desktop->wait(mdlCopyStack::PasteWait(quick));
    for (const mdlCopyStack::KeyEvent &key : mdlCopyStack::PressKeys(ctrlV))
        m_desktop->sendKey(key.virtualKey, key.press);
    m_desktop->wait(KeyHoldSeconds);
    for (const mdlCopyStack::KeyEvent &key : mdlCopyStack::ReleaseKeys(ctrlV))
        m_desktop->sendKey(key.virtualKey, key.press);
    m_desktop->wait(AfterKeysSeconds);
}

void CopyStackController::tmrCopyStack_Timer()
{
    // wait() runs window events, so a tick can arrive during a paste; it returns here instead of
    // pasting twice.
    if (m_inTick)
        return;
    m_inTick = true;
    const mdlCopyStack::MonitorStep step = mdlCopyStack::MonitorTick(m_monitor, m_stack.isEmpty(), m_desktop->sample());
    if (step.reset) {
        ResetCopyStack();
    } else {
        if (step.moveTo)
            m_desktop->moveWindow(*step.moveTo);
        if (step.paste && !m_stack.isEmpty()) {
            // A copy, not a reference: events during the paste may change m_stack and leave a
            // reference into it dangling.
            const clsCopyStackItem item = m_stack.first();
            PasteToForeground(item, step.quick, step.ctrlV);
            // Events ran during the paste: the queue may have changed meanwhile.
            if (m_stack.removeOne(item))
                ShowCopyStack();
        }
    }
    m_inTick = false;
}

SystemCopyStackDesktop::SystemCopyStackDesktop(QWidget *mainWindow)
    : m_mainWindow(mainWindow), m_window(std::make_unique<frmCopyStack>())
{
}

SystemCopyStackDesktop::~SystemCopyStackDesktop() = default;

mdlCopyStack::MonitorInput SystemCopyStackDesktop::sample() const
{
    const DesktopInput &input = *api::desktop().input;
    mdlCopyStack::MonitorInput sampled;
    sampled.escape = input.isKeyDown(mdlCopyStack::VkEscape);
    sampled.secondary = api::IsKeyDown(VkSecondaryButton);
    sampled.primary = api::IsKeyDown(VkPrimaryButton);
    sampled.ctrl = api::IsCtrlDown();
    sampled.pointer = input.pointerPosition();
    // False once the main window is gone, since the QPointer is then null, or while it is hidden.
    sampled.overMainWindow =
        m_mainWindow != nullptr && m_mainWindow->isVisible() && api::IsMouseOverControl(m_mainWindow, nullptr);
    // The foreground's pointer shape is read only while the primary button is held; otherwise only
    // whether our own window is in front.
    if (sampled.primary)
        sampled.foreignCursor = api::GetForeignCursor();
    else
        sampled.ownForeground = api::IsOwnWindowForeground();
    return sampled;
}

void SystemCopyStackDesktop::showWindow(const QStringList &rows)
{
    m_window->ShowRows(rows);
    api::SetTopMost(m_window.get(), true, true);
}

void SystemCopyStackDesktop::moveWindow(QPoint corner)
{
    m_window->Place(corner);
}

void SystemCopyStackDesktop::hideWindow()
{
    m_window->hide();
}

void SystemCopyStackDesktop::refreshIcons()
{
    mdlMain::ToggleCopyStack();
}

void SystemCopyStackDesktop::putOnClipboard(const QString &text, bool hidden)
{
    mdlMain::ClipboardHelper().CopySecret(text, QClipboard::Clipboard, hidden);
    // Shift+Insert pastes the selection in terminals.
    mdlMain::ClipboardHelper().CopySecret(text, QClipboard::Selection, hidden);
}

bool SystemCopyStackDesktop::clipboardHolds(const QString &text) const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Compares against the form toClipboardText gives the value, the form it was put on the
    // clipboard in.
    return clipboard->ownsClipboard() && clipboard->text() == clsClipBoard::toClipboardText(text);
}

void SystemCopyStackDesktop::clearClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    // The selection is cleared only where the platform has one and it is still ours.
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

void SystemCopyStackDesktop::wait(double seconds)
{
    // Zero or less runs pending events once; a positive time pauses through api::Pause.
    if (seconds <= 0)
        QCoreApplication::processEvents();
    else
        api::Pause(seconds);
}

void SystemCopyStackDesktop::sendKey(int virtualKey, bool press)
{
    (void)api::desktop().input->sendKey(virtualKey, press);
}
