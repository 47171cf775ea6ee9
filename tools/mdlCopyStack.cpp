/*
 * Carries out the copy stack's queue and its monitor as pure functions over caller-owned lists and
 * state. MonitorTick runs once per timer tick, and a paste it asks for is then done with
 * PasteWait, PressKeys and ReleaseKeys.
 */
#include "tools/mdlCopyStack.h"

#include "foundation/api_text.h"
#include "foundation/api_windows.h"

#include <cstdlib>

namespace mdlCopyStack {

AddResult AddItem(QList<clsCopyStackItem> &stack, int id, const QString &caption, const QString &value)
{
    int c = 0;
    for (qsizetype i = 0; i < stack.size(); ++i) {
        clsCopyStackItem &item = stack[i];
        if (item.Caption.compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        if (item.Value == value) {
            stack.removeAt(i);
            return AddResult::Removed;
        }
        // Renumbers same-caption items in queue order. For example, "Login" with n=0 plus a new
        // "login" value gives the old item 1 and the new one 2.
        item.n = ++c;
    }
    clsCopyStackItem item;
    item.id = id;
    item.Caption = caption;
    item.Value = value;
    // A caption with no earlier match stays unnumbered (0).
    item.n = c > 0 ? c + 1 : 0;
    stack.append(item);
    return AddResult::Added;
}

QString RowCaption(const clsCopyStackItem &item)
{
    QString row = api::Capitalize(item.Caption);
    if (item.n != 0)
        row += QStringLiteral(" (%1)").arg(item.n);
    return row;
}

QPoint WindowCorner(QPoint pointer)
{
    return pointer + QPoint(-8, 20);
}

MonitorStep MonitorTick(MonitorState &state, bool stackEmpty, const MonitorInput &input)
{
    MonitorStep step;
    if (stackEmpty || input.escape || input.secondary) {
        step.reset = true;
        return step;
    }
    if (!input.primary)
        step.moveTo = WindowCorner(input.pointer);
    const bool d = input.primary;
    // The press position is taken on the tick the button goes down. The cursor is taken one tick
    // later, and only once per press.
    if (d && !state.CopyStackButtonDown)
        state.CopyStackPressX = input.pointer.x();
    if (d && state.CopyStackButtonDown && state.CopyStackPressCursor == 0)
        state.CopyStackPressCursor = input.foreignCursor;
    // Releasing over the main window pastes nothing, but still clears the cursor taken at the
    // press.
    if (!d && state.CopyStackButtonDown && !input.overMainWindow) {
        if ((state.CopyStackPressCursor == api::ForeignCursorIBeam || input.ctrl) && !input.ownForeground) {
            step.paste = true;
            // A release 21 or more pixels to either side of the press is a quick paste, for
            // example a press at 100 and a release at 125.
            step.quick = std::abs(input.pointer.x() - state.CopyStackPressX) > QuickDragPixels;
            step.ctrlV = input.ctrl;
        }
        state.CopyStackPressCursor = 0;
    }
    state.CopyStackButtonDown = d;
    return step;
}

QList<KeyEvent> PressKeys(bool ctrlV)
{
    if (ctrlV)
        return {{VkV, true}};
    return {{VkShift, true}, {VkInsert, true}};
}

QList<KeyEvent> ReleaseKeys(bool ctrlV)
{
    if (ctrlV)
        return {{VkV, false}};
    // Releases in the reverse order of PressKeys, so Shift is let go last.
    return {{VkInsert, false}, {VkShift, false}};
}

double PasteWait(bool quick)
{
    return quick ? 0.01 : 0.03;
}

} // namespace mdlCopyStack
