/*
 * Builds the backup dialog: a check box, a note, and a panel with the address line, a help link
 * and OK. Form_Load shows a database's values and keeps a copy of them. OK starts from that copy,
 * overwrites the on/off state and the address from the controls, and hands the result to the apply
 * callback. The dialog closes only when the callback reports the values applied. Clicks on either
 * help label reach the help callback through the event filter.
 */
#include "tools/frmBackup.h"

#include "foundation/api_dialogs.h"
#include "foundation/mdlLocalize.h"
#include "tools/FormControls.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmBackup::frmBackup(ApplyChoice apply, std::function<void()> help, QWidget *parent)
    : QDialog(parent), m_apply(std::move(apply)), m_help(std::move(help))
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Daily Backup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    chkBackup = named(new QCheckBox(QStringLiteral("Daily online backup"), this), "chkBackup");
    lblRestore = named(
        new QLabel(QStringLiteral("Your e-mail address finds your backups when you restore the database."), this),
        "lblRestore");
    lblRestore->setWordWrap(true);
    pctEmail = named(new QWidget(this), "pctEmail");
    lblEmail = named(new QLabel(QStringLiteral("E-mail:"), pctEmail), "lblEmail");
    txtEmail = named(new QLineEdit(pctEmail), "txtEmail");
    cmdOK = named(new QPushButton(QStringLiteral("OK"), pctEmail), "cmdOK");
    // As the default button, OK is pressed by Enter in the address line.
    cmdOK->setDefault(true);
    imgHelp = named(new QLabel(pctEmail), "imgHelp");
    imgHelp->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
    cmdHelp = named(new QLabel(QStringLiteral("Help"), pctEmail), "cmdHelp");
    // The icon and the word act as one link.
    for (QLabel *help : {imgHelp, cmdHelp}) {
        help->setCursor(Qt::PointingHandCursor);
        help->installEventFilter(this);
    }

    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(lblEmail);
    emailRow->addWidget(txtEmail, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(imgHelp);
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    auto *panel = new QVBoxLayout(pctEmail);
    // No panel margins, so the address row lines up with the check box above it.
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addLayout(emailRow);
    panel->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkBackup);
    layout->addWidget(lblRestore);
    layout->addWidget(pctEmail);
    layout->setContentsMargins(15, 15, 15, 30);

    // toggled only fires when the state changes, so Form_Load calls chkBackup_Click itself.
    connect(chkBackup, &QCheckBox::toggled, this, &frmBackup::chkBackup_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmBackup::cmdOK_Click);
    mdlLocalize::LocalizeForm(this);
}

void frmBackup::Form_Load(const BackupChoice &values)
{
    // Every field of BackupChoice other than enabled and email goes back to apply as it was
    // loaded.
    m_loaded = values;
    chkBackup->setChecked(values.enabled);
    txtEmail->setText(values.email);
    // Needed when setChecked left the state unchanged and emitted nothing.
    chkBackup_Click();
}

void frmBackup::chkBackup_Click()
{
    const bool on = chkBackup->isChecked();
    // OK stays enabled, so turning the backup off can still be confirmed.
    for (QWidget *control : std::initializer_list<QWidget *>{lblRestore, txtEmail, lblEmail})
        control->setEnabled(on);
}

void frmBackup::cmdOK_Click()
{
    BackupChoice choice = m_loaded;
    choice.enabled = chkBackup->isChecked();
    choice.email = txtEmail->text();
    // The callback runs at once; only its outcome decides whether the dialog closes.
    const BackupApplyOutcome outcome = m_apply(choice);
    if (outcome.applied) {
        // close deletes the dialog, so nothing may touch it afterwards.
        close();
        return;
    }
    // The box stands over this top-most dialog, where a box over the main window could hide behind it.
    static_cast<void>(api::ReportError(nullptr, outcome.message, false, 0, nullptr, QString(), this));
}

bool frmBackup::eventFilter(QObject *watched, QEvent *event)
{
    // A release on either help label opens help and is consumed.
    if (event->type() == QEvent::MouseButtonRelease && (watched == cmdHelp || watched == imgHelp)) {
        m_help();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
