#pragma once

#include "app/BackupIcon.h"
#include "app/MenuEntry.h"
#include "app/MouseCursor.h"
#include "app/ToolbarButton.h"
#include "app/WindowMode.h"

#include <QColor>
#include <QString>

#include <optional>

class EditorControl;

// What the main window shows for a mode: the one work panel, the caption and info bars and the
// caption's text and colour. An empty optional leaves that part as it is.
struct ModeView {
    bool pctMain = false;
    bool pctLock = false;
    bool pctEdit = false;
    bool pctNew = false;
    bool pctChange = false;
    bool pctStart = false;
    bool pctCaption = false;
    bool pctInfo = false;
    bool pctSave = false;
    bool pctPin = false; // the PIN pad and its picture imgPin
    std::optional<bool> pctCaptionClose;
    std::optional<QString> caption;
    std::optional<QColor> captionColor;
    enum class Focus { Keep, Password, RecordsUnlessSearch };
    Focus focus = Focus::Keep;

    friend bool operator==(const ModeView &, const ModeView &) = default;
};

// The main window as application control drives it. The window implements it and the window-side
// guard (app/WindowSide.h) installs it while the window is loaded; without one application control
// changes state only, and reports meant for the user go to a message box or the standard error.
class MainView {
public:
    virtual ~MainView() = default;

    // Panels, caption and focus of a mode.
    virtual void applyMode(const ModeView &view) = 0;
    // Places every panel and control for the current size and mode.
    virtual void Form_Resize() = 0;
    // The alert icon of the caption bar.
    virtual void setAlertIconVisible(bool visible) = 0;
    // The file-start page over the records view; with show the focus goes to the search box.
    virtual void setFileStartVisible(bool show) = 0;
    // The reminder notice in the caption bar of the records panel: the caption bar with the text
    // in place of the search row, or the search row back.
    virtual void setLockInfo(bool show, const QString &text, const QColor &colour) = 0;

    // Status line and its hide timer (one-shot; its tick empties the line).
    virtual void setInfoText(const QString &text) = 0;
    virtual void startInfoTimer(int milliseconds) = 0;
    virtual void stopInfoTimer() = 0;
    // Notice strip of the lock panel.
    virtual void showLockNotice(bool show, const QString &text) = 0;
    // Link clicks in the records view are ignored while this one-shot timer runs.
    virtual void startPreventClickTimer(int milliseconds) = 0;
    // Pointer over the records view.
    virtual void setMouseCursor(MouseCursor kind) = 0;
    // Puts the tray icon up with a tip.
    virtual void showTrayIcon(const QString &tip) = 0;
    // The search box's text and its search timer.
    virtual void clearSearchBox() = 0;

    // Opening a database. Before the read: the password box, the error line of the lock panel and
    // the records view are emptied and a missing-file retry stops.
    virtual void resetOpenWindow() = 0;
    // Error line of the lock panel, repainted at once: it also carries the busy text of a long
    // open, which runs before any event is processed again.
    virtual void setLockError(const QString &text) = 0;
    // Password box and unlock button of the lock panel.
    virtual void setPasswordEntryEnabled(bool enabled) = 0;
    // Opens the missing file at path again a second later while the lock panel is shown.
    virtual void retryMissingFile(const QString &path) = 0;
    // The lock panel after a failure: its prompt, the focus to an enabled password box.
    virtual void showLockPrompt(const QString &prompt) = 0;
    // Whole text of the records view while the records are read, repainted at once.
    virtual void showLoadingText(const QString &text) = 0;

    // Showing and hiding the window. The slide timer stays off while the window is brought up.
    virtual void setSlideTimerEnabled(bool enabled) = 0;
    virtual void showOnTop() = 0;
    // Raises and activates the window (the slide brings it out in front).
    virtual void bringToFront() = 0;
    virtual void focusForMode(WindowMode mode) = 0;
    virtual void RefreshSkin() = 0;
    // Fades the window out and hides it; without a tray to come back from it is minimised.
    virtual void fadeOutAndHide() = 0;

    // Main toolbar and main menu.
    [[nodiscard]] virtual bool toolbarButtonEnabled(ToolbarButton button) const = 0;
    virtual void setToolbarButtonEnabled(ToolbarButton button, bool enabled) = 0;
    virtual void setToolbarButtonPressed(ToolbarButton button, bool pressed) = 0;
    virtual void setToolbarButtonTip(ToolbarButton button, const QString &tip) = 0;
    virtual void setMenuEnabled(MenuEntry entry, bool enabled) = 0;
    // The backup icons of the info bar: the one of that kind with its tip, the others hidden.
    virtual void setBackupIcon(BackupIconKind shown, const QString &tip) = 0;
    // Selection length of the record editor.
    [[nodiscard]] virtual int editorSelLength() const = 0;
    // The search box's drop-down list: the saved searches, tags and sites of the open database.
    virtual void FillSearchList() = 0;

    // The edit panel. The record editor and the tag strip above it; null while the window has none.
    [[nodiscard]] virtual EditorControl *RecordEditor() = 0;
    [[nodiscard]] virtual EditorControl *TagStrip() = 0;
    // Left indent of the text views, in pixels.
    [[nodiscard]] virtual int TextMargin() const = 0;
    // The 3-second auto-save timer of the editor.
    virtual void SetAutoSaveTimer(bool enabled) = 0;
    // The save icon of the caption bar.
    virtual void SetSaveIconVisible(bool visible) = 0;
    // The parameter icon beside the editor line at the caret.
    virtual void ParamIco() = 0;
    // Lays the edit panel out after the tag strip changed; with show an open strip is fitted to
    // its text.
    virtual void ResizeTags(bool show) = 0;
    // The pick list under the editor's caret.
    [[nodiscard]] virtual bool PickListVisible() const = 0;
    virtual void ClosePickList() = 0;
    // The editor menu's Undo and Redo entries.
    virtual void RefreshUndoCommands(bool canUndo, bool canRedo) = 0;
    // Closes the message boxes standing over the window (questions and reports), as their
    // Cancel; the code that showed them goes on once the current event has returned.
    virtual void closeQuestions() = 0;
};
