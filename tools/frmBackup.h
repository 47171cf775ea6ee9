#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The daily online backup of the open database: on or off, and the e-mail address the backups
// are kept under. Both are header fields of the database. OK saves the database and, with the
// backup on, starts an upload; closing the dialog otherwise changes nothing.
class frmBackup : public QDialog {
    Q_OBJECT

public:
    // save writes the open database and shows how that went; refreshStatus shows the backup
    // state afresh; upload starts an upload of the open database; help opens the help page on the
    // backup.
    frmBackup(std::function<void()> save, std::function<void()> refreshStatus, std::function<void()> upload,
              std::function<void()> help, QWidget *parent = nullptr);

    // Takes the values of the open database; run on every showing.
    void Form_Load();
    // Greys the address line and box while the backup is off.
    void chkBackup_Click();
    // True when the address suits the check box; else message 146 is shown.
    [[nodiscard]] bool CheckEmail();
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
    std::function<void()> m_save;
    std::function<void()> m_refreshStatus;
    std::function<void()> m_upload;
    std::function<void()> m_help;
};
