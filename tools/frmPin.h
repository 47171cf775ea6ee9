#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

// Shows the quick PIN of the open database to whoever types its master password.
class frmPin : public QDialog {
    Q_OBJECT

public:
    explicit frmPin(QWidget *parent = nullptr);

    QLineEdit *txtPass = nullptr;
    QPushButton *cmdEnter = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblPin = nullptr;
    QLabel *pctPin = nullptr;
    QLabel *lblRet = nullptr;
    QWidget *pctLO = nullptr;
    QLabel *lblLO = nullptr;
    QTimer tmrPin; // the check runs this long after the last press
    QTimer tmrLO;  // keyboard layout indicator

    // The check: the PIN for the right password, a refusal for any other.
    void tmrPin_Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdEnter_Click();
    void tmrLO_Timer();
};
