/*
 * Shows the open database's quick PIN once the master password is typed. Pressing Enter only
 * restarts a single-shot 500 ms timer, and that timer's tick compares the typed text with the kept
 * password and writes either the PIN or a refusal into lblRet. A separate 100 ms repeating timer
 * keeps the keyboard-layout label current. A click on that label or on its frame is caught by the
 * event filter and switches the layout.
 */
#include "tools/frmPin.h"

#include "database/DatabaseState.h"
#include "foundation/api_input.h"
#include "foundation/mdlLocalize.h"
#include "tools/FormControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmPin::frmPin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPin"));
    setWindowTitle(QStringLiteral("QuickPin"));
    // Cancel is wired to close, so closing the dialog also destroys it, and no pointer to it may
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    lblPin = named(new QLabel(QStringLiteral("Enter your master password to see the QuickPin of this database."), this),
                   "lblPin");
    lblPin->setWordWrap(true);
    pctPin = named(new QLabel(QStringLiteral("# # # #"), this), "pctPin");
    pctPin->setAlignment(Qt::AlignCenter);
    txtPass = named(new QLineEdit(this), "txtPass");
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setDragEnabled(false);
    pctLO = named(new QWidget(this), "pctLO");
    pctLO->setToolTip(QStringLiteral("Current keyboard layout. Click to change."));
    lblLO = named(new QLabel(pctLO), "lblLO");
    lblLO->setToolTip(pctLO->toolTip());
    auto *loLayout = new QHBoxLayout(pctLO);
    loLayout->setContentsMargins(0, 0, 0, 0);
    loLayout->addWidget(lblLO);
    // Both the frame and its label are filtered because a click can land on either of them.
    pctLO->installEventFilter(this);
    lblLO->installEventFilter(this);
    // Switching layouts needs a second one.
    pctLO->setVisible(api::KeyboardLayouts().size() > 1);
    cmdEnter = named(new QPushButton(QStringLiteral("Enter"), this), "cmdEnter");
    cmdEnter->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("cancel"), this), "cmdCancel");
    lblRet = named(new QLabel(this), "lblRet");

    auto *passRow = new QHBoxLayout;
    passRow->addWidget(txtPass, 1);
    passRow->addWidget(pctLO);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdEnter);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPin);
    layout->addWidget(pctPin);
    layout->addLayout(passRow);
    layout->addWidget(lblRet);
    layout->addLayout(buttons);
    layout->setContentsMargins(15, 15, 15, 30);

    tmrPin.setSingleShot(true);
    tmrPin.setInterval(500);
    tmrLO.setInterval(100);
    connect(&tmrPin, &QTimer::timeout, this, &frmPin::tmrPin_Timer);
    connect(&tmrLO, &QTimer::timeout, this, &frmPin::tmrLO_Timer);
    connect(cmdEnter, &QPushButton::clicked, this, &frmPin::cmdEnter_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    mdlLocalize::LocalizeForm(this);
    // The result line is cleared after localizing, so it starts empty whatever the localizing put
    // into it.
    lblRet->clear();
    tmrLO.start();
}

void frmPin::cmdEnter_Click()
{
    // Presses in quick succession give one check after the last.
    tmrPin.start();
}

void frmPin::tmrPin_Timer()
{
    tmrPin.stop();
    const DatabaseState &db = Database::StateView();
    // The kept password counts only for the database it was kept for.
    const bool right = db.QuickPin != 0 && !db.QuickPinPassword.isEmpty() && db.QuickPinPath == db.DatabasePath
                       && txtPass->text() == db.QuickPinPassword;
    // Even the right password gets WrongPassword when no PIN is kept (QuickPin 0), when no
    // password is kept, or when the kept path differs from the open database's path.
    lblRet->setText(right ? mdlLocalize::Translate(Msg::QuickPinInfo, db.QuickPin) : mdlLocalize::Translate(Msg::WrongPassword));
}

void frmPin::tmrLO_Timer()
{
    // The timer keeps running while the dialog is hidden, but only a visible dialog refreshes the
    // label.
    if (isVisible())
        lblLO->setText(api::GetLayoutLanguage(this));
}

bool frmPin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == pctLO || watched == lblLO)) {
        // The layout is switched for the parent's top-level window, or for the dialog itself when
        // it has no parent.
        api::SwitchKeyboardLayout(parentWidget() != nullptr ? parentWidget()->window() : this);
        // Returning true consumes the release, so neither widget handles it further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
