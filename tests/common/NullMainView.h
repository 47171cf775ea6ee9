#pragma once

#include "app/CommandBarView.h"
#include "app/EditorPanelView.h"
#include "app/FrontView.h"
#include "app/InfoBarView.h"
#include "app/ModePanelsView.h"
#include "app/OpeningView.h"
#include "app/RecordsPanelView.h"

#include <QStringList>

#include <functional>

namespace TestSupport {

// A main window that does nothing but keep the status line: every text application control
// shows there is appended to status, and onStatus (when set) runs after each. Toolbar buttons
// read as disabled, the editor has no selection and there is no edit panel. Tests subclass it
// to record more, and install it for every part with MainWindowViews::of.
class NullMainView : public ModePanelsView,
                     public RecordsPanelView,
                     public CommandBarView,
                     public InfoBarView,
                     public OpeningView,
                     public EditorPanelView,
                     public FrontView {
public:
    QStringList status;
    std::function<void()> onStatus;
    // How often application control closed the question boxes over the window.
    int questionsClosed = 0;

    // The text the status line shows now (empty before the first).
    [[nodiscard]] QString lastStatus() const { return status.isEmpty() ? QString() : status.last(); }

    void setInfoText(const QString &text) override
    {
        status.append(text);
        if (onStatus)
            onStatus();
    }
    void applyMode(const ModeView &) override {}
    void Form_Resize() override {}
    void setAlertIconVisible(bool) override {}
    void setFileStartVisible(bool) override {}
    void setLockInfo(bool, const QString &, const QColor &) override {}
    void startInfoTimer(int) override {}
    void stopInfoTimer() override {}
    void showLockNotice(bool, const QString &) override {}
    void startPreventClickTimer(int) override {}
    void setMouseCursor(MouseCursor) override {}
    void showTrayIcon(const QString &) override {}
    void clearSearchBox() override {}
    void resetOpenWindow() override {}
    void setLockError(const QString &) override {}
    void setPasswordEntryEnabled(bool) override {}
    void retryMissingFile(const QString &) override {}
    void showLockPrompt(const QString &) override {}
    void showLoadingText(const QString &) override {}
    void setSlideTimerEnabled(bool) override {}
    void showOnTop() override {}
    void bringToFront() override {}
    void focusForMode(WindowMode) override {}
    void RefreshSkin() override {}
    void fadeOutAndHide() override {}
    [[nodiscard]] bool toolbarButtonEnabled(ToolbarButton) const override { return false; }
    void setToolbarButtonEnabled(ToolbarButton, bool) override {}
    void setToolbarButtonPressed(ToolbarButton, bool) override {}
    void setToolbarButtonTip(ToolbarButton, const QString &) override {}
    void setMenuEnabled(MenuEntry, bool) override {}
    [[nodiscard]] int editorSelLength() const override { return 0; }
    void FillSearchList() override {}
    [[nodiscard]] EditorControl *RecordEditor() override { return nullptr; }
    [[nodiscard]] EditorControl *TagStrip() override { return nullptr; }
    [[nodiscard]] int TextMargin() const override { return 0; }
    void SetAutoSaveTimer(bool) override {}
    void SetSaveIconVisible(bool) override {}
    void ParamIco() override {}
    void ResizeTags(bool) override {}
    [[nodiscard]] bool PickListVisible() const override { return false; }
    void ClosePickList() override {}
    void RefreshUndoCommands(bool, bool) override {}
    void closeQuestions() override { ++questionsClosed; }
    void setBackupIcon(BackupIconKind shown, const QString &tip) override
    {
        backupIcon = shown;
        backupTip = tip;
    }

    BackupIconKind backupIcon = BackupIconKind::None;
    QString backupTip;
};

} // namespace TestSupport
