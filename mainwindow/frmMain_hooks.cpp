#include "mainwindow/frmMain_hooks.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_paths.h"
#include "mainwindow/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmMainDatabaseHooks::frmMainDatabaseHooks(frmMain &form) : m_form(form)
{
    m_tryFile.setSingleShot(true);
    m_tryFile.setInterval(1000);
    QObject::connect(&m_tryFile, &QTimer::timeout, &m_form, [this] { tmrTryFile_Timer(); });
}

void frmMainDatabaseHooks::tmrTryFile_Timer()
{
    if (mdlMain::State().Mode != WindowMode::Lock)
        return;
    // A file still missing starts the retry again; one that is back comes up on its lock panel
    // with the search cleared.
    const bool back = api::PathExists(m_missingPath);
    Database::OpenDatabase(m_missingPath, QString(), true);
    if (back && !Database::State().DatabasePath.isEmpty())
        mdlMain::ShowMainWindow(true);
}

void frmMainDatabaseHooks::resetOpenWindow(bool clearSearch)
{
    m_form.txtPassword->clear();
    m_form.lblErr->clear();
    m_form.text->setText(QString());
    RecordsView::instance().ForgetShownText();
    mdlMain::ShowLockNotice(false, QString());
    m_tryFile.stop();
    if (clearSearch)
        mdlMain::ClearSearchBox();
}

void frmMainDatabaseHooks::setLockError(const QString &text)
{
    m_form.lblErr->setText(text);
    // Also the busy text of a long open, which runs before any event is processed again.
    m_form.lblErr->repaint();
}

void frmMainDatabaseHooks::setPasswordEntryEnabled(bool enabled)
{
    m_form.txtPassword->setEnabled(enabled);
    m_form.cmdEnter->setEnabled(enabled);
}

void frmMainDatabaseHooks::retryMissingFile(const QString &path)
{
    m_missingPath = path;
    m_tryFile.start();
}

void frmMainDatabaseHooks::showLockPrompt(const QString &prompt)
{
    m_form.lblEnter->setText(prompt);
    if (m_form.txtPassword->isEnabled())
        m_form.txtPassword->setFocus();
}

void frmMainDatabaseHooks::showLoadingText(const QString &text)
{
    m_form.text->setText(text);
    m_form.text->repaint();
}

void frmMainDatabaseHooks::focusRecordsView()
{
    m_form.text->setFocus();
}

void frmMainDatabaseHooks::FillSearchList()
{
    m_form.FillSearchList();
}
