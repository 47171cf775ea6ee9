#pragma once

#include "app/mdlMain_lifecycle.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class frmMain;
class QLabel;
class frmPin;

// The handlers of the main window's password panels (unlock, create, change), the PIN pad, the
// start page and the shortcut labels, and the lifecycle's view of the window. The program installs
// it with the rest of the window side (app/WindowSide.h) while the window is loaded.
class LifecyclePanels : public QObject, public LifecycleView {
    Q_OBJECT

public:
    explicit LifecyclePanels(frmMain &form);
    ~LifecyclePanels() override;

    // The path box's file was confirmed for replacing in the file dialog.
    bool OverwriteConfirmed = false;

    void CheckCmdCreate();
    void CheckCmdChange();
    void cmdEnter_Click();
    void cmdCreate_Click();
    void cmdChange_Click();
    void cmdPin_Click(int index);
    // The save dialog for the new database's path.
    void SelectFileName();
    // Shows the strength of a password in a label and returns the text.
    QString PassInfo(const QString &password, QLabel *label);
    // The quick-PIN dialog.
    void mnuQuickPin_Click();

    // The new-file menu of the path button.
    QMenu mnuNewFileMenu;

    // LifecycleView
    void setCaption(const QString &text) override;
    void startNewDatabase(const QString &displayPath) override;
    void focusChangePassword() override;
    void focusPassword() override;
    void setPinCaptions(const std::array<QString, 9> &captions) override;
    void setRecentMenu(const QList<RecentMenuEntry> &entries, bool separatorVisible) override;
    [[nodiscard]] bool windowVisible() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clickable(QWidget *target);
    void defaultButtonFollows(QWidget *now);

    frmMain &m_form;
    QPointer<frmPin> m_pin;
    bool m_entering = false;
};
