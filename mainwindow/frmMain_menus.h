#pragma once

#include "app/CommandsView.h"
#include "app/ToolbarButton.h"
#include "app/mdlMain_lifecycle.h"
#include "mainwindow/frmMain_search.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class frmMain;

// The main window's pop-up menus (main, record, editor; the new-file menu belongs to the create
// panel) and the main toolbar's clicks, each calling one procedure; the window's side of copy, paste, the copy-stack icon and
// the records view's context menu. Created by the main window once its controls exist.
class frmMainMenus : public QObject, public CommandsView {
    Q_OBJECT

public:
    explicit frmMainMenus(frmMain &form);
    ~frmMainMenus() override;

    // The records view's calls into copying, pasting, deleting, editing and the context menu.
    [[nodiscard]] RecordsViewActions &recordsActions();

    QMenu *mnuMain = nullptr;
    QAction *mnuStartPage = nullptr, *mnuCreate = nullptr, *mnuOpen = nullptr;
    QMenu *mnuBackupRestore = nullptr;
    QAction *mnuBackup = nullptr, *mnuUpload = nullptr, *mnuRestore = nullptr;
    QMenu *mnuTools = nullptr, *mnuExport = nullptr;
    QAction *mnuExportSel = nullptr, *mnuExportAll = nullptr, *mnuPurge = nullptr, *mnuChange = nullptr;
    QAction *mnuFileInfo = nullptr, *mnuQuickPin = nullptr;
    QAction *mnuSettings = nullptr, *mnuAbout = nullptr, *mnuseprecent = nullptr;
    QList<QAction *> mnuRecent;
    QAction *mnuExit = nullptr;

    QMenu *mnuPopEdit = nullptr;
    QAction *mnuPopCopyWord = nullptr, *mnuPopCopy = nullptr, *mnuSep98768 = nullptr;
    QAction *mnuPopSearchWord = nullptr, *mnuPopSearch = nullptr, *mnuPopEditRec = nullptr;
    QAction *mnuPopDel = nullptr, *mnuPopMoveTop = nullptr;

    QMenu *mnuPopTxtEdit = nullptr;
    QAction *mnuEditCut = nullptr, *mnuEditCopy = nullptr, *mnuEditPaste = nullptr;
    QAction *mnuEditUndo = nullptr, *mnuEditRedo = nullptr;

    // Recent databases below the main menu's entries; the separator above them as given.
    void setRecentMenu(const QList<RecentMenuEntry> &entries, bool separatorVisible);

    // Handlers.
    void TB_ButtonClick(ToolbarButton button);
    void mnuExportSel_Click();
    void mnuExportAll_Click();
    void mnuPurge_Click();
    void mnuFileInfo_Click();
    void mnuQuickPin_Click();
    void mnuRecent_Click(int index);
    void mnuPopCopy_Click();
    void mnuPopCopyWord_Click();
    void mnuPopSearchWord_Click();
    void mnuPopSearch_Click();
    void mnuPopEditRec_Click();
    void mnuPopDel_Click();
    void mnuPopMoveTop_Click();
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();

    // CommandsView
    [[nodiscard]] QString FocusedControl() const override { return m_focused; }
    [[nodiscard]] RichText *searchBox() override;
    [[nodiscard]] RichText *editor() override;
    QString showCopyStackIcon(int index) override;
    void runSearch() override;
    void applyPopEditMenu(const PopEditMenu &menu) override;

signals:
    // Entries whose dialogs live elsewhere.
    void backupDialogRequested();
    void uploadRequested();
    void restoreRequested();
    void settingsRequested();
    void aboutRequested();

private:
    class Actions;

    void buildMainMenu();
    void buildPopEdit();
    void buildPopTxtEdit();
    void onFocusChanged(QWidget *now);
    void searchFor(const QString &text);

    frmMain &m_form;
    std::unique_ptr<Actions> m_actions;
    QString m_focused;
    QList<QString> m_recentPaths;
};
