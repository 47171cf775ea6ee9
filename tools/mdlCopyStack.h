#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

// One queued value of the copy stack.
struct clsCopyStackItem {
    int id = 0;       // record the value came from
    QString Caption;  // the name shown in the window
    QString Value;    // the text pasted
    QString visvalue; // reserved
    int n = 0;        // 0, or the running number among queued items with the same caption

    friend bool operator==(const clsCopyStackItem &, const clsCopyStackItem &) = default;
};

// The copy stack's queue and its 10 ms monitor as plain steps: no window, no clock, no desktop.
namespace mdlCopyStack {

// Virtual-key codes the monitor and the paste use.
inline constexpr int VkShift = 16;
inline constexpr int VkControl = 17;
inline constexpr int VkEscape = 27;
inline constexpr int VkInsert = 45;
inline constexpr int VkV = 86;

enum class AddResult { Added, Removed };

// Queues a value. The same caption (without regard to case) with the same value (exact) takes
// that item off the queue instead; otherwise items sharing the caption are numbered 1, 2, ...
AddResult AddItem(QList<clsCopyStackItem> &stack, int id, const QString &caption, const QString &value);

// The row text of an item: the caption capitalised, with " (n)" when numbered.
[[nodiscard]] QString RowCaption(const clsCopyStackItem &item);

// The desktop as one monitor tick sees it.
struct MonitorInput {
    bool escape = false;
    bool secondary = false;
    bool primary = false;
    bool ctrl = false;
    QPoint pointer;
    bool overMainWindow = false;
    // The keyboard is still the program's: the click gave no other program the focus (a window
    // manager that ignores clicks with Ctrl held), and keys sent now would paste into the program.
    bool ownForeground = false;
    // Pointer shape of the foreground program while the primary button is held (GetForeignCursor).
    int foreignCursor = 0;
};

// What the monitor keeps from one tick to the next.
struct MonitorState {
    bool CopyStackButtonDown = false;
    int CopyStackPressX = 0;
    int CopyStackPressCursor = 0;

    friend bool operator==(const MonitorState &, const MonitorState &) = default;
};

// What one tick asks for.
struct MonitorStep {
    bool reset = false;
    // The window's new top-left corner while the button is up.
    std::optional<QPoint> moveTo;
    // Paste item 1 and take it off the queue.
    bool paste = false;
    bool quick = false; // a drag: the shorter wait before the keys
    bool ctrlV = false; // Ctrl is held: V makes it Ctrl+V; else Shift+Insert

    friend bool operator==(const MonitorStep &, const MonitorStep &) = default;
};

// The horizontal drag beyond which a paste is quick.
inline constexpr int QuickDragPixels = 20;

// One tick of tmrCopyStack. The state is updated before the step is returned, so a paste that
// lets events run sees the release already taken.
[[nodiscard]] MonitorStep MonitorTick(MonitorState &state, bool stackEmpty, const MonitorInput &input);

// The window's top-left corner for a pointer position.
[[nodiscard]] QPoint WindowCorner(QPoint pointer);

// One synthetic key event of a paste.
struct KeyEvent {
    int virtualKey = 0;
    bool press = false;

    friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
};

// The keys of a paste: V alone while the user holds Ctrl (Ctrl+V), else Shift+Insert, which works
// with any keyboard layout. The release half follows a short wait.
[[nodiscard]] QList<KeyEvent> PressKeys(bool ctrlV);
[[nodiscard]] QList<KeyEvent> ReleaseKeys(bool ctrlV);

// Seconds between putting the value on the clipboard and the keys.
[[nodiscard]] double PasteWait(bool quick);

} // namespace mdlCopyStack
