#pragma once

#include "tools/BackupChoice.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The daily online backup of a database: on or off, and the e-mail address the backups are kept
// under. Both are header fields of the database. OK hands the values to application control,
// which stores them in the database they were loaded from, saves it and, with the backup on,
// starts an upload; closing the dialog otherwise changes nothing.
class frmBackup : public QDialog {
    Q_OBJECT

public:
    using ApplyChoice = std::function<BackupApplyOutcome(const BackupChoice &)>;

    // apply takes the values on OK; help opens the help page on the backup.
    frmBackup(ApplyChoice apply, std::function<void()> help, QWidget *parent = nullptr);

    // Shows the values of a database and remembers which one they belong to; run on every showing.
    void Form_Load(const BackupChoice &values);
    // Greys the address line and box while the backup is off.
    void chkBackup_Click();
    // Hands the values to apply: the dialog closes once they are applied, else it tells why over
    // itself and stays open with the user's input.
    void cmdOK_Click();

    QCheckBox *chkBackup = nullptr;
    QLabel *lblRestore = nullptr;
    QWidget *pctEmail = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *txtEmail = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *cmdHelp = nullptr;
    QLabel *imgHelp = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ApplyChoice m_apply;
    std::function<void()> m_help;
    BackupChoice m_loaded;
};
