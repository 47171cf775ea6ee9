#pragma once

#include "platform/TrayIcon.h"

#include <QString>

// The tray icon as application control drives it: the icon, its balloons and its clicks.

// What the tray's clicks and balloons need of the main window and its tray icon. The main window
// implements it; the window-side guard (app/WindowSide.h) installs it.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // The icon is up on a tray host, so balloons and clicks can reach the user there.
    [[nodiscard]] virtual bool trayShown() const = 0;
    virtual void showBalloon(const QString &title, const QString &body, BalloonIcon icon) = 0;
    // The main window is on the screen (shown and not minimised).
    [[nodiscard]] virtual bool windowShown() const = 0;
};

// What the tray icon reports.
enum class TrayMessage { LeftClick, DoubleClick, RightClick, BalloonClick };

// The tray module's state for the life of the process.
struct IconState {
    // Kind of the last balloon shown ("download" for an update notice, empty for others).
    QString BalloonKind;
    // Mute key suffix of the last balloon shown: CRC32Tag of its text.
    QString BalloonKey;
    // The link a click on the last balloon opens (the download page of a newer version).
    QString BalloonLink;
    // A tray message is being handled; messages meanwhile are dropped.
    bool TrayBusy = false;
};

namespace mdlIcon {

// Installs the tray host (nullptr: none) and returns the one installed before. The window-side
// guard (app/WindowSide.h) is the one caller.
TrayHost *SetTrayHost(TrayHost *host);

// The setting that mutes a balloon's text once the user clicked it: "notify" & CRC32Tag(text).
[[nodiscard]] QString MuteKey(const QString &text);

// A balloon's text on one status line: each non-empty line a sentence of its own.
[[nodiscard]] QString StatusLineOf(const QString &text);
// A balloon at the tray icon. Its first CR LF line is the title, the rest the body; the icon is
// the error one, else the warning one, else information. A mutable balloon whose text the user
// clicked once stays away. Kind "download" opens link when clicked. Without a tray icon the
// text goes to the status line, once it is seen.
void ShowTrayBalloon(const QString &text, bool isError, bool isWarning, const QString &kind, bool isMutable,
                     const QString &link = QString());

// A click on the tray icon or its balloon.
void TrayIconMouse(TrayMessage message);

// Shows the hidden window; hides the shown one.
void TrayLeftClick();
// Mutes the clicked balloon's text and opens a download balloon's link.
void TrayBalloonClick();

} // namespace mdlIcon
