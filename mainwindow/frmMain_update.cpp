#include "mainwindow/frmMain.h"

#include "app/mdlMain_startup.h"
#include "foundation/api_dialogs.h"
#include "tools/frmAbout.h"

#include <QLabel>

void frmMain::ShowAbout()
{
    if (About == nullptr)
        About = new frmAbout(this);
    About->Form_Load(mdlMain::Startup().LastVersion);
    api::ShowModalForm(About);
}

void frmMain::setBackupIcon(int shown, const QString &tip)
{
    for (int i = 0; i < int(pctBackup.size()); ++i) {
        QLabel *icon = pctBackup.at(std::size_t(i));
        icon->setVisible(i == shown);
        icon->setToolTip(i == shown ? tip : QString());
    }
}
