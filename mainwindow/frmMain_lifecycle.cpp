/*
 * Connects the main window's password panels, PIN pad, start-page shortcuts and new-file menu to
 * the mdlMain procedures, and answers the lifecycle's calls back into the window. The constructor
 * dereferences the window's widgets, so it runs only once they exist: it connects their signals,
 * sets the starting state of the create and change buttons, and installs itself as event filter on
 * the shortcut labels and icons, whose mouse releases eventFilter then routes. Edits in the create
 * and change boxes re-check their buttons through mdlMain's readiness tests, and application focus
 * changes move the default button to the panel being typed in. The path box and SelectFileName
 * share OverwriteConfirmed, which any later edit of the path clears.
 */
#include "mainwindow/frmMain_lifecycle.h"

#include "BuildSettings.h"
#include "app/mdlMain.h"
#include "app/FrontView.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_edit.h"
#include "app/mdlTemplates.h"
#include "app/mdlMain_database.h"
#include "foundation/RichText.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_input.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_password.h"
#include "tools/frmPin.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

// Opens a page of the maker's site in the browser; a failure is reported.
void OpenSitePage(const char *address)
{
    // ShellOpen returns an empty string on success and otherwise the text to report; the report
    // has no parent window and its answer is discarded.
    const QString failure = api::ShellOpen(QString::fromUtf8(address));
    if (!failure.isEmpty())
        static_cast<void>(api::ReportError(nullptr, failure));
}

} // namespace

LifecyclePanels::LifecyclePanels(frmMain &form) : m_form(form)
{
    // All six password boxes of the three panels mask what is typed and disable dragging their
    // selected text out.
    for (QLineEdit *box : {m_form.txtPassword, m_form.txtCreatePassword, m_form.txtCreateRepeat, m_form.txtChangeCurPass,
                           m_form.txtChangeNewPass, m_form.txtChangeRepeat}) {
        box->setEchoMode(QLineEdit::Password);
        box->setDragEnabled(false);
    }

    connect(m_form.cmdEnter, &QPushButton::clicked, this, &LifecyclePanels::cmdEnter_Click);
    connect(m_form.cmdCreate, &QPushButton::clicked, this, &LifecyclePanels::cmdCreate_Click);
    connect(m_form.cmdChange, &QPushButton::clicked, this, &LifecyclePanels::cmdChange_Click);
    // Each PIN button captures its own index by value, so all nine share one handler that knows
    // which caption to append.
    for (int i = 0; i < int(m_form.cmdPin.size()); ++i)
        connect(m_form.cmdPin.at(std::size_t(i)), &QPushButton::clicked, this, [this, i] { cmdPin_Click(i); });

    // Any change of the path text, typed or set by SelectFileName, clears an earlier replace
    // confirmation; SelectFileName sets the flag only after its setText, so its own confirmation
    // survives this reset.
    connect(m_form.txtPath, &QLineEdit::textChanged, this, [this](const QString &text) {
        OverwriteConfirmed = false;
        m_form.txtPath->setToolTip(text);
        CheckCmdCreate();
    });
    // The new password is also rated into lblPassQ; the repeat box below only re-checks the
    // button.
    connect(m_form.txtCreatePassword, &QLineEdit::textChanged, this, [this](const QString &text) {
        CheckCmdCreate();
        PassInfo(text, m_form.lblPassQ);
    });
    connect(m_form.txtCreateRepeat, &QLineEdit::textChanged, this, &LifecyclePanels::CheckCmdCreate);
    connect(m_form.txtChangeCurPass, &QLineEdit::textChanged, this, &LifecyclePanels::CheckCmdChange);
    connect(m_form.txtChangeRepeat, &QLineEdit::textChanged, this, &LifecyclePanels::CheckCmdChange);
    connect(m_form.txtChangeNewPass, &QLineEdit::textChanged, this, [this](const QString &text) {
        CheckCmdChange();
        PassInfo(text, m_form.lblChangePass);
    });
    // Every focus change in the application reaches this; widgets outside the three panels leave
    // the default button as it was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { defaultButtonFollows(now); });
    // The boxes start empty, before any change event: so do the buttons.
    CheckCmdCreate();
    CheckCmdChange();

    // The entries are named before LocalizeForm runs, so they are present under these names when
    // the form is localized.
    mnuNewFileMenu.setObjectName(QStringLiteral("mnuNewFileMenu"));
    QAction *random = mnuNewFileMenu.addAction(QStringLiteral("Generate random name"));
    random->setObjectName(QStringLiteral("mnuNFRandom"));
    // The random name is made from the current path text, and the caret moves on to the password
    // so typing can continue.
    connect(random, &QAction::triggered, this, [this] {
        m_form.txtPath->setText(mdlMain::MakeRandomFileName(m_form.txtPath->text()));
        m_form.txtCreatePassword->setFocus();
    });
    QAction *select = mnuNewFileMenu.addAction(QStringLiteral("Select name and location"));
    select->setObjectName(QStringLiteral("mnuNFSelect"));
    connect(select, &QAction::triggered, this, &LifecyclePanels::SelectFileName);
    mdlLocalize::LocalizeForm(&mnuNewFileMenu, m_form.objectName());
    connect(m_form.cmdPath, &QPushButton::clicked, this, [this] {
        // The menu opens under the button's bottom-right corner, shifted left by its own width so
        // its right edge lines up with the button's.
        const QPoint below = m_form.cmdPath->mapToGlobal(QPoint(m_form.cmdPath->width(), m_form.cmdPath->height()));
        mnuNewFileMenu.popup(below - QPoint(mnuNewFileMenu.sizeHint().width(), 0));
    });

    // Window-level requests are forwarded to mdlMain; the restore request is connected only when
    // the menus object exists.
    connect(&m_form, &frmMain::lockRequested, this, [] { mdlMain::LockDatabase(true, true); });
    connect(&m_form, &frmMain::openDatabaseRequested, this, [] { mdlMain::OpenDatabaseDialog(); });
    connect(&m_form, &frmMain::newDatabaseRequested, this, [] { mdlMain::NewDatabase(); });
    if (m_form.Menus)
        connect(m_form.Menus.get(), &frmMainMenus::restoreRequested, this,
                [] { mdlMain::OpenRestorePage(); });

    // Each of these widgets gets this object as its event filter; what a click on each does is
    // decided in eventFilter.
    for (QWidget *target : std::initializer_list<QWidget *>{
             m_form.icoNewfile, m_form.Label2, m_form.icoOpenfile, m_form.Label10, m_form.icoRestorefile,
             m_form.Label13, m_form.pctFS1, m_form.lblFS.at(0), m_form.pctFS2, m_form.lblFS.at(1), m_form.lblFS.at(3), m_form.lblFS.at(4),
             m_form.lblFS.at(5), m_form.lblFS.at(6), m_form.imgPin, m_form.lblWWW, m_form.pctEnter, m_form.pctLock,
             m_form.lblLO, m_form.pctLO, m_form.lblLO1, m_form.pctLO1, m_form.lblLO2, m_form.pctLO2,
             m_form.lblFS.at(2), m_form.pctFS3, m_form.pctBackup.at(0), m_form.pctBackup.at(1)})
        clickable(target);
    // The label shows only the host part of the site address, while a click opens the full
    // address.
    m_form.lblWWW->setText(QUrl(QString::fromUtf8(BuildSettings::SiteUrl)).host());
}

LifecyclePanels::~LifecyclePanels()
{
    // The password kept for the quick PIN does not outlive the window.
    mdlMain::ForgetQuickPin();
    // QPointer is null once the dialog has been destroyed elsewhere, so only a living dialog is
    // deleted here.
    if (m_pin)
        delete m_pin.data();
}

void LifecyclePanels::clickable(QWidget *target)
{
    target->installEventFilter(this);
    // Clicks on pctEnter and pctLock only move focus to the password box, so these two keep the
    // normal cursor; other labels show a pointing hand.
    if (qobject_cast<QLabel *>(target) != nullptr && target != m_form.pctEnter && target != m_form.pctLock)
        target->setCursor(Qt::PointingHandCursor);
}

bool LifecyclePanels::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release acts, so a press and release on a target fire once; every other event
    // passes to the base filter.
    if (event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    frmMain &f = m_form;
    // Each icon and its label share one action, so either can be clicked.
    if (watched == f.icoNewfile || watched == f.Label2) {
        mdlMain::NewDatabase();
    } else if (watched == f.icoOpenfile || watched == f.Label10) {
        mdlMain::OpenDatabaseDialog();
    } else if (watched == f.icoRestorefile || watched == f.Label13) {
        mdlMain::OpenRestorePage();
    } else if (watched == f.lblWWW) {
        OpenSitePage(BuildSettings::SiteUrl);
    } else if (watched == f.lblFS.at(2) || watched == f.pctFS3) {
        mdlMain::ShowBackupDialog();
    } else if (watched == f.pctBackup.at(0)) {
        mdlMain::UploadDatabase();
    } else if (watched == f.pctBackup.at(1)) {
        // The right button opens the settings of the backup; any other backs up now.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            mdlMain::ShowBackupDialog();
        else
            mdlMain::UploadDatabase();
    } else if (watched == f.pctFS1 || watched == f.lblFS.at(0)) {
        mdlMain::EditAtPosition(QString(), 0);
    } else if (watched == f.pctFS2 || watched == f.lblFS.at(1)) {
        mdlTemplates::InsertParam(QStringLiteral("Password"), QStringLiteral("{Generate}"));
    } else if (watched == f.lblFS.at(3)) {
        mdlMain::ShowChangePassword();
    } else if (watched == f.lblFS.at(4)) {
        mdlMain::LockDatabase(true, true);
    } else if (watched == f.lblFS.at(5)) {
        mdlMain::ShowStartPage(true, true);
    } else if (watched == f.lblFS.at(6)) {
        mdlMain::ShowSearchPanel(false);
    } else if (watched == f.imgPin) {
        mnuQuickPin_Click();
    } else if (watched == f.pctEnter || watched == f.pctLock) {
        f.txtPassword->setFocus();
        return QObject::eventFilter(watched, event);
    } else {
        // Only the keyboard-layout labels and pictures (lblLO, pctLO and their 1 and 2 copies)
        // reach this branch, since every other filtered widget has its own case above.
        api::SwitchKeyboardLayout(&f);
    }
    return true;
}

void LifecyclePanels::defaultButtonFollows(QWidget *now)
{
    frmMain &f = m_form;
    QPushButton *button = nullptr;
    // Focus in a box of one panel picks that panel's button; focus anywhere else keeps the current
    // default.
    if (now == f.txtPassword)
        button = f.cmdEnter;
    else if (now == f.txtPath || now == f.txtCreatePassword || now == f.txtCreateRepeat)
        button = f.cmdCreate;
    else if (now == f.txtChangeCurPass || now == f.txtChangeNewPass || now == f.txtChangeRepeat)
        button = f.cmdChange;
    if (button == nullptr)
        return;
    // Exactly one of the three buttons becomes default, so Enter in a box presses its own panel's
    // button.
    for (QPushButton *b : {f.cmdEnter, f.cmdCreate, f.cmdChange})
        b->setDefault(b == button);
}

void LifecyclePanels::CheckCmdCreate()
{
    // The button is enabled only while CreateReady accepts the path and both password texts
    // together.
    m_form.cmdCreate->setEnabled(
        mdlMain::CreateReady(m_form.txtPath->text(), m_form.txtCreatePassword->text(), m_form.txtCreateRepeat->text()));
}

void LifecyclePanels::CheckCmdChange()
{
    m_form.cmdChange->setEnabled(mdlMain::ChangeReady(m_form.txtChangeCurPass->text(), m_form.txtChangeNewPass->text(),
                                                      m_form.txtChangeRepeat->text()));
}

void LifecyclePanels::cmdEnter_Click()
{
    // The open lets window events run; a second press meanwhile is dropped.
    if (m_entering)
        return;
    // The flag is set around the unlock so a press delivered while UnlockDatabase lets events run
    // returns early.
    m_entering = true;
    mdlMain::UnlockDatabase(m_form.txtPassword->text());
    m_entering = false;
}

void LifecyclePanels::cmdCreate_Click()
{
    if (mdlMain::CreateDatabase(m_form.txtPath->text(), m_form.txtCreatePassword->text(), m_form.txtCreateRepeat->text(),
                                OverwriteConfirmed)
        != mdlMain::DatabaseCreation::Created)
        return;
    // The boxes are emptied only after a successful creation; on failure the user's input stays
    // for correction.
    m_form.txtPath->clear();
    m_form.txtCreatePassword->clear();
    m_form.txtCreateRepeat->clear();
}

void LifecyclePanels::cmdChange_Click()
{
    // On success the panel is closed by clicking its cancel button, reusing that button's
    // handling.
    if (mdlMain::ChangePassword(m_form.txtChangeCurPass->text(), m_form.txtChangeNewPass->text(),
                                m_form.txtChangeRepeat->text())
        == mdlMain::PasswordChange::Changed)
        m_form.cmdCancelChange->click();
}

void LifecyclePanels::cmdPin_Click(int index)
{
    QLineEdit *box = m_form.txtPassword;
    box->setFocus();
    // The caption is appended at the end of whatever is in the box, and the caret is moved there.
    box->setText(box->text() + m_form.cmdPin.at(std::size_t(index))->text());
    box->setCursorPosition(int(box->text().size()));
    // Unlock fires on its own when the box holds exactly four characters, for example after the
    // fourth press of one-character captions.
    if (box->text().size() == 4)
        cmdEnter_Click();
}

void LifecyclePanels::SelectFileName()
{
    // The front view's slide timer is paused while the modal dialog is open and resumed
    // afterwards, when a front view exists.
    FrontView *view = mdlMain::Views().front;
    if (view != nullptr)
        view->setSlideTimerEnabled(false);
    bool chosen = false;
    // The dialog repeats until it is cancelled, a path that does not exist yet is chosen, or a
    // replace is confirmed; declining the replace reopens it from the unchanged box.
    for (;;) {
        const QString shown = m_form.txtPath->text();
        // The shown path is made friendly and split into folder and file name to start the dialog
        // there; an empty box starts with empty parts.
        const QString current = shown.isEmpty() ? QString() : api::FriendlyPath(shown);
        QStringList files;
        const QString result = api::SelectFile(api::GetFolderPart(current), api::GetFileNamePart(current), QString(),
                                               mdlLocalize::Translate(Msg::SaveNewDatabaseAs), false, files, true);
        if (result.isEmpty())
            break;
        // A new path goes into the box compacted; the textChanged reset leaves OverwriteConfirmed
        // false.
        if (!api::PathExists(result)) {
            m_form.txtPath->setText(api::CompactPath(result, false));
            chosen = true;
            break;
        }
        // A non-zero answer means replace: the path is accepted and the confirmation is remembered
        // for cmdCreate_Click.
        if (api::AskQuestion(mdlLocalize::Translate(Msg::FileExistsReplace), QString(), true) != 0) {
            m_form.txtPath->setText(api::CompactPath(result, false));
            OverwriteConfirmed = true;
            chosen = true;
            break;
        }
    }
    // Focus moves to the password box only when a path was taken; a cancel leaves focus as it was.
    if (chosen)
        m_form.txtCreatePassword->setFocus();
    if (view != nullptr)
        view->setSlideTimerEnabled(true);
}

QString LifecyclePanels::PassInfo(const QString &password, QLabel *label)
{
    // An emptied box (a new visit to the panel) has nothing to rate.
    if (password.isEmpty()) {
        label->clear();
        return QString();
    }
    const LifecycleServices &services = mdlMain::Lifecycle();
    // The weak-password list is optional; without that service an empty list is passed to the
    // meter.
    const PasswordMeter::Reading reading
        = PasswordMeter::Read(password, services.weakPasswords ? services.weakPasswords() : QStringList());
    label->setText(reading.caption);
    QPalette palette = label->palette();
    // Weak readings are shown in red, all others in the state's light blue.
    palette.setColor(QPalette::WindowText, reading.weak() ? QColor(255, 0, 0) : mdlMain::StateView().ColorLightBlue);
    label->setPalette(palette);
    return reading.caption;
}

void LifecyclePanels::mnuQuickPin_Click()
{
    // Nothing opens unless mdlMain allows the quick PIN; the dialog is created once, parented to
    // the window, and reused.
    if (!mdlMain::QuickPinShowable())
        return;
    if (!m_pin)
        m_pin = new frmPin(&m_form);
    m_pin->setWindowFlag(Qt::WindowStaysOnTopHint);
    api::ShowModalForm(m_pin);
}

void LifecyclePanels::setCaption(const QString &text)
{
    m_form.lblCaption->setText(text);
    // A new caption can change how many lines the notice needs, so the lines are refitted after
    // each change.
    m_form.fitNoticeLines();
}

void LifecyclePanels::startNewDatabase(const QString &displayPath)
{
    m_form.txtPath->setText(displayPath);
    m_form.txtCreatePassword->setFocus();
}

void LifecyclePanels::focusChangePassword()
{
    m_form.txtChangeCurPass->setFocus();
}

void LifecyclePanels::focusPassword()
{
    m_form.txtPassword->setFocus();
}

void LifecyclePanels::setPinCaptions(const std::array<QString, 9> &captions)
{
    for (std::size_t i = 0; i < captions.size(); ++i)
        m_form.cmdPin.at(i)->setText(captions.at(i));
}

void LifecyclePanels::setRecentMenu(const QList<RecentMenuEntry> &entries, bool separatorVisible)
{
    // Without the menus object the recent list has nowhere to go and is dropped.
    if (m_form.Menus)
        m_form.Menus->setRecentMenu(entries, separatorVisible);
}

bool LifecyclePanels::windowVisible() const
{
    // Without a tray the window is minimised instead of hidden: out of sight all the same.
    return m_form.isVisible() && !m_form.isMinimized();
}
