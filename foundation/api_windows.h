#pragma once

#include <QColor>
#include <QRegion>
#include <QString>

#include <optional>

class QWidget;

// Window placement and window utilities. Positions and sizes are screen pixels.
namespace api {

// The window states as the placement keys store them.
inline constexpr int WindowStateNormal = 0;
inline constexpr int WindowStateMinimized = 1;
inline constexpr int WindowStateMaximized = 2;

// GetForeignCursor: the pointer of the foreground program is a text cursor, or another one.
inline constexpr int ForeignCursorIBeam = 65543;
inline constexpr int ForeignCursorOther = 1;

// The state a window is in: 0 normal, 1 minimised, 2 maximised (or full screen).
[[nodiscard]] int FormWindowState(const QWidget *form);

// Places the form from the settings keys "Windows<name>.State", ".Visible" and, per window
// state, ".<state>.Set", ".<state>.Left|Top|Right|Bottom". With nothing saved for its state the
// given size and position are used (when visible is wanted the form is shown first) and a missing
// left or top centres it on the screen. The stored rectangle is the frame's top-left corner and
// the client size, so that restarts do not shift a window by its frame.
void RestoreFormPosition(QWidget *form, bool visibleWanted, bool showAnyway, std::optional<int> left = {},
                         std::optional<int> top = {}, std::optional<int> width = {},
                         std::optional<int> height = {});

// Saves the form's placement in the same keys (name: the form's object name unless given). A form
// coming back from another state to a normal one is moved to the bounds saved for it, so that
// maximising never overwrites the normal bounds. Nothing while minimised or placing.
void SaveFormPosition(QWidget *form, const QString &name = QString());

// True for the whole run of RestoreFormPosition: a window's resize handler does nothing then.
[[nodiscard]] bool RestoringPlacement();
// True only around the moves RestoreFormPosition and SaveFormPosition make themselves.
[[nodiscard]] bool PlacingWindow();

// Keeps the window's size; a non-zero left or top replaces the current one; sets or clears
// staying on top; with show, shows it without activating it.
void SetTopMost(QWidget *window, bool topMost, bool show, int left = 0, int top = 0);

// Transparency level 0 (opaque) to 255 (invisible); levels outside are taken as the nearest end.
// With a colour key the pixels of that colour are cut out of the window and the level is not
// applied. A level of 0 or below makes the window plain and opaque again.
void SetTransparency(QWidget *window, int level, std::optional<QColor> colorKey = std::nullopt);

// Steps the transparency from one level to the other, repainting and letting pending events run
// between the steps (30 ms apart); once abort changes, the remaining steps do nothing.
void FadeWindow(QWidget *form, int fromLevel, int toLevel, int steps, const bool &abort);

// The part of the window whose pixels are not the transparent colour.
[[nodiscard]] QRegion RegionFromBitmap(QWidget *window, const QColor &transparent);

// True when the pointer is strictly inside the rectangle (edges are outside).
[[nodiscard]] bool IsCursorInRect(int left, int top, int right, int bottom);

// With a window: the pointer is strictly inside its frame. Without: the pointer is over the
// control, edges included.
[[nodiscard]] bool IsMouseOverControl(const QWidget *window, const QWidget *control);

// True when one of the program's windows is active.
[[nodiscard]] bool IsAppForeground();

// True when keys sent now would reach one of the program's windows. Where the window manager
// names the desktop's active window its word counts, as the toolkit learns of a focus change a
// while later; without one, the toolkit's own focus.
[[nodiscard]] bool IsOwnWindowForeground();

// Raises and activates the window, asking the window manager as a pager would, which passes
// focus-stealing prevention; a window not on screen yet is activated once it is.
void ForceForeground(QWidget *window);

// The pointer shape of the foreground program: ForeignCursorIBeam for a text cursor, another
// non-zero value for other shapes, 0 when the foreground window is the program's own or none.
// Best effort: it knows the shapes that carry a theme name.
[[nodiscard]] int GetForeignCursor();

} // namespace api
