/*
 * Shows the About dialog and switches the backup icon between the due, done and sending pictures.
 */
#include "mainwindow/frmMain.h"

#include "app/mdlMain_startup.h"
#include "foundation/api_dialogs.h"
#include "tools/frmAbout.h"

#include <QLabel>

#include <array>

void frmMain::ShowAbout()
{
    // The dialog is created on first use and reused after that.
    if (About == nullptr)
        About = new frmAbout(this);
    About->Form_Load(mdlMain::StartupView().LastVersion);
    api::ShowModalForm(About);
}

void frmMain::setBackupIcon(BackupIconKind shown, const QString &tip)
{
    // pctBackup0 to pctBackup2 in this order.
    constexpr std::array<BackupIconKind, 3> kinds{BackupIconKind::Due, BackupIconKind::Done, BackupIconKind::Sending};
    // Only the icon of the shown kind is visible and carries the tip; the others are hidden and
    // their tips are cleared.
    for (std::size_t i = 0; i < pctBackup.size(); ++i) {
        const bool visible = kinds.at(i) == shown;
        pctBackup.at(i)->setVisible(visible);
        pctBackup.at(i)->setToolTip(visible ? tip : QString());
    }
}
