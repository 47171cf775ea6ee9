/*
 * Lays out and updates the main window's controls. frmMainLayout::Compute turns the snapshot from
 * layoutInput into geometries keyed by control name, and applyLayout or ResizeTags sets them on
 * the controls in m_controls. lblInfo and lblCaption may span several lines, so every text change
 * runs fitNoticeLines, which lays out again only when a label's height no longer suits its line
 * count. The rest are the window's small setters for panels, timers, tray, toolbar actions and
 * menus, together with fadeOutAndHide, which hides or minimises the window.
 */
#include "mainwindow/frmMain.h"
#include "mainwindow/frmFix.h"
#include "foundation/SettingKeys.h"

#include "app/mdlMain.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_startup.h"
#include "app/mdlMain_database.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/api_paths.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_icons.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_search.h"
#include "platform/TrayIcon.h"

#include "mainwindow/FittedLabel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QToolBar>

#include <utility>

namespace {

// The controls inside the editor panel, placed again whenever the tag strip changes.
const char *const EditPanelControls[] = {"pctTags", "txtTags", "pctExp(0)", "pctExp(1)", "TBE", "lnTBE", "txtEdit"};

} // namespace

// Gathers what the layout depends on: the window's size, its mode, the alert icon, the tag strip's
// and drop list's heights, and the notice heights.
frmMainLayout::Input frmMain::layoutInput() const
{
    frmMainLayout::Input input;
    input.inner = size();
    input.mode = mdlMain::StateView().Mode;
    input.alertIconVisible = !pctAlertIco->isHidden();
    input.tagStripHeight = pctTags->height();
    input.searchListHeight = lstSearch->height();
    input.design.gap = Gap;
    // A notice too long for one line takes the lines it needs.
    const auto noticeHeight = [](const QLabel *label, int oneLine) {
        const auto *fitted = qobject_cast<const FittedLabel *>(label);
        const int lines = fitted != nullptr ? fitted->linesNeeded(fitted->width()) : 1;
        return lines > 1 ? std::max(oneLine, lines * label->fontMetrics().lineSpacing()) : oneLine;
    };
    input.design.lblInfoHeight = noticeHeight(lblInfo, input.design.lblInfoHeight);
    input.design.lblCaptionHeight = noticeHeight(lblCaption, input.design.lblCaptionHeight);
    return input;
}

// A one-line label fits when it is less than two line spacings tall, and an n-line label when it
// is at least n but less than n+1 spacings. Example: spacing 16 and three lines accept 48 to 63
// px. Labels that are not FittedLabels always count as fitted.
void frmMain::fitNoticeLines()
{
    const auto placed = [](const QLabel *label) {
        const auto *fitted = qobject_cast<const FittedLabel *>(label);
        if (fitted == nullptr)
            return true;
        const int lines = fitted->linesNeeded(fitted->width());
        const int lineSpacing = fitted->fontMetrics().lineSpacing();
        return lines == 1 ? fitted->height() < 2 * lineSpacing
                          : fitted->height() >= lines * lineSpacing && fitted->height() < (lines + 1) * lineSpacing;
    };
    if (!placed(lblInfo) || !placed(lblCaption))
        applyLayout(frmMainLayout::Compute(layoutInput()));
}

// Names with no control in m_controls are skipped.
void frmMain::applyLayout(const frmMainLayout::Result &layout)
{
    for (auto it = layout.cbegin(); it != layout.cend(); ++it) {
        if (QWidget *control = m_controls.value(it.key()))
            control->setGeometry(it.value());
    }
}

void frmMain::Form_Resize()
{
    // Nothing is placed while a saved placement is being applied.
    if (api::RestoringPlacement())
        return;
    // The notice heights in layoutInput are read at the labels' old widths, so the check below may
    // lay out a second time.
    applyLayout(frmMainLayout::Compute(layoutInput()));
    // The new widths may want another number of lines for the notices.
    fitNoticeLines();
    // The position is saved only once the window has loaded and is shown.
    if (m_loaded && isVisible())
        api::SaveFormPosition(this);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Whether pctExp[0] is visible is what ResizeTags checks for an open strip. The strip first takes
// a height of 100 or Gap before it is fitted.
void frmMain::ShowTags(bool show)
{
    pctExp[0]->setVisible(show);
    pctExp[1]->setVisible(!show);
    pctTags->resize(pctTags->width(), show ? 100 : Gap);
    ResizeTags(show);
    txtEdit->setFocus();
}

// Only an open strip is fitted to its text; otherwise it keeps its height. From the full layout,
// only the edit panel's controls are placed.
void frmMain::ResizeTags(bool show)
{
    int height = pctTags->height();
    if (!pctExp[0]->isHidden() && show) {
        // The open strip fits its text: the last character's line, or the caret's when empty.
        const int last = txtTags->textLength() - 1;
        const int y = last >= 0 ? txtTags->charPos(last).y() : txtTags->cursorRect().top();
        height = frmMainLayout::FitTagStripHeight(y, txtTags->font().pointSizeF(), Gap);
    }
    pctTags->resize(pctTags->width(), height);
    const frmMainLayout::Result layout = frmMainLayout::Compute(layoutInput());
    for (const char *name : EditPanelControls) {
        const QString key = QString::fromLatin1(name);
        if (QWidget *control = m_controls.value(key))
            control->setGeometry(layout.value(key));
    }
}

// A missing, non-regular or unreadable picture keeps the previous imgSkin; with no usable image at
// all, pctSearch's palette stays as it is.
void frmMain::RefreshSkin()
{
    const QString picturePath = mdlMain::SkinPicture();
    if (picturePath.isEmpty())
        return;
    // Only a regular file: a FIFO named as the skin would wait for a writer.
    QFile file;
    if (api::OpenRegularFile(file, picturePath)) {
        const QImage picture = QImageReader(&file).read();
        if (!picture.isNull())
            imgSkin = QPixmap::fromImage(picture);
    }
    if (imgSkin.width() <= 0 || imgSkin.height() <= 0)
        return;
    QPalette palette = pctSearch->palette();
    palette.setBrush(QPalette::Window, QBrush(imgSkin));
    pctSearch->setPalette(palette);
}

// An entry that was never set counts as enabled.
bool frmMain::menuEnabled(const QString &entry) const
{
    return m_menuEnabled.value(entry, true);
}

QAction *frmMain::toolbarAction(ToolbarButton button) const
{
    return m_buttons.at(ToolbarIndex(button));
}

void frmMain::applyMode(const ModeView &view)
{
    // The panel of the mode is never hidden, not even for a moment, when a mode is set again.
    pctMain->setVisible(view.pctMain);
    pctLock->setVisible(view.pctLock);
    pctEdit->setVisible(view.pctEdit);
    pctSave->setVisible(view.pctSave);
    pctNew->setVisible(view.pctNew);
    pctChange->setVisible(view.pctChange);
    pctStart->setVisible(view.pctStart);
    pctPin->setVisible(view.pctPin);
    imgPin->setVisible(view.pctPin);
    pctInfo->setVisible(view.pctInfo);
    // The caption and its colour are optional in ModeView; an unset one keeps the current text or
    // colour.
    if (view.caption) {
        lblCaption->setText(*view.caption);
        fitNoticeLines();
    }
    if (view.captionColor) {
        QPalette palette = lblCaption->palette();
        palette.setColor(QPalette::WindowText, *view.captionColor);
        lblCaption->setPalette(palette);
    }
    if (view.pctCaptionClose)
        pctCaptionClose->setVisible(*view.pctCaptionClose);
    pctCaption->setVisible(view.pctCaption);
    updateLayoutWatch();
    switch (view.focus) {
    case ModeView::Focus::Keep:
        break;
    case ModeView::Focus::Password:
        txtPassword->setFocus();
        break;
    // The focus moves to the records only if neither the records nor the search box holds it.
    case ModeView::Focus::RecordsUnlessSearch:
        if (focusWidget() != text && focusWidget() != txtSearch)
            text->setFocus();
        break;
    }
}

// Only lblCaption is placed again from the new layout.
void frmMain::setAlertIconVisible(bool visible)
{
    pctAlertIco->setVisible(visible);
    const frmMainLayout::Result layout = frmMainLayout::Compute(layoutInput());
    lblCaption->setGeometry(layout.value(QStringLiteral("lblCaption")));
}

void frmMain::setFileStartVisible(bool show)
{
    pctFileStart->setVisible(show);
    if (show)
        txtSearch->setFocus();
}

// The caption row and the search row swap places: showing one hides the other together with its
// line.
void frmMain::setLockInfo(bool show, const QString &message, const QColor &colour)
{
    lblCaption->setText(message);
    fitNoticeLines();
    QPalette palette = lblCaption->palette();
    palette.setColor(QPalette::WindowText, colour);
    lblCaption->setPalette(palette);
    pctCaption->setVisible(show);
    pctCaptionClose->setVisible(show);
    pctSearch->setVisible(!show);
    lnSearch->setVisible(!show);
}

void frmMain::setInfoText(const QString &message)
{
    lblInfo->setText(message);
    fitNoticeLines();
}

void frmMain::startInfoTimer(int milliseconds)
{
    tmrInfo.start(milliseconds);
}

void frmMain::stopInfoTimer()
{
    tmrInfo.stop();
}

void frmMain::showLockNotice(bool show, const QString &message)
{
    pctLockInfo->setVisible(show);
    lblLockInfo->setText(message);
}

void frmMain::startPreventClickTimer(int milliseconds)
{
    tmrPreventClick.start(milliseconds);
}

void frmMain::setMouseCursor(MouseCursor kind)
{
    // The program's own cursors, loaded by start-up.
    text->viewport()->setCursor(mdlMain::StartupView().cursor(kind));
}

void frmMain::showTrayIcon(const QString &tip)
{
    m_tray->show(GlyphIcon(Glyph::Program, 32), tip);
}

void frmMain::RemoveTrayIcon()
{
    m_tray->hide();
}

bool frmMain::trayShown() const
{
    return TrayIcon::available() && m_tray->isShown();
}

void frmMain::showBalloon(const QString &title, const QString &body, BalloonIcon icon)
{
    m_tray->showMessage(title, body, icon);
}

bool frmMain::windowShown() const
{
    return isVisible() && !isMinimized();
}

// Stopping the timer after setText discards any delayed sort the emptied text started.
void frmMain::clearSearchBox()
{
    txtSearch->setText(QString());
    m_search->tmrSearch.stop();
}

void frmMain::resetOpenWindow()
{
    txtPassword->clear();
    lblErr->clear();
    text->setText(QString());
    tmrTryFile.stop();
}

void frmMain::setLockError(const QString &message)
{
    lblErr->setText(message);
    lblErr->repaint();
}

void frmMain::setPasswordEntryEnabled(bool enabled)
{
    txtPassword->setEnabled(enabled);
    cmdEnter->setEnabled(enabled);
}

void frmMain::retryMissingFile(const QString &path)
{
    m_missingPath = path;
    tmrTryFile.start();
}

// Acts only in Lock mode. The path is checked before the open, and the window comes up only if the
// file existed and a database path is now set.
void frmMain::tmrTryFile_Timer()
{
    if (mdlMain::StateView().Mode != WindowMode::Lock)
        return;
    // A file still missing starts the retry again; one that is back comes up on its lock panel
    // with the search cleared.
    const bool back = api::PathExists(m_missingPath);
    mdlMain::OpenDatabase(m_missingPath, QString(), true);
    if (back && !Database::StateView().DatabasePath.isEmpty())
        mdlMain::ShowMainWindow(true);
}

void frmMain::showLockPrompt(const QString &prompt)
{
    lblEnter->setText(prompt);
    if (txtPassword->isEnabled())
        txtPassword->setFocus();
}

void frmMain::showLoadingText(const QString &loading)
{
    text->setText(loading);
    text->repaint();
}

void frmMain::showOnTop()
{
    // Cancels a hide waiting for a question to be answered, so the window stays up.
    m_hideAfterQuestion = false;
    api::SetTransparency(this, 0);
    if (isMinimized())
        showNormal();
    api::SetTopMost(this, true, true);
}

void frmMain::bringToFront()
{
    api::ForceForeground(this);
    // Raised without a window manager to keep it there, the window would cover its pin.
    if (Fix->isVisible())
        Fix->raise();
}

void frmMain::focusForMode(WindowMode mode)
{
    if (mode == WindowMode::Lock)
        txtPassword->setFocus();
    else if (mode == WindowMode::Main)
        text->setFocus();
}

void frmMain::fadeOutAndHide()
{
    // A call made while a fade is underway returns at once.
    if (m_hiding)
        return;
    // A question of the program (a modal box) keeps the window shown: put away, the window would
    // take the box along (a window manager minimises a window's dialogs with it) and nothing would
    // be on screen while the program waits for the answer. The hide follows the answer.
    if (QWidget *question = QApplication::activeModalWidget(); question != nullptr && question != this) {
        // The flag makes sure only one connection is made per pending question.
        if (!m_hideAfterQuestion) {
            m_hideAfterQuestion = true;
            const auto hideWhenAnswered = [this] {
                // exchange clears the flag; if showOnTop cleared it in the meantime, the hide is
                // dropped.
                if (std::exchange(m_hideAfterQuestion, false))
                    fadeOutAndHide();
            };
            // A dialog reports its answer through finished; any other modal widget is awaited
            // until it is destroyed.
            if (auto *box = qobject_cast<QDialog *>(question))
                connect(box, &QDialog::finished, this, hideWhenAnswered, Qt::QueuedConnection);
            else
                connect(question, &QObject::destroyed, this, hideWhenAnswered, Qt::QueuedConnection);
        }
        return;
    }
    m_hiding = true;
    Fix->hide();
    const bool abort = false;
    api::FadeWindow(this, 0, 255, 5, abort);
    if (trayShown()) {
        hide();
    } else {
        // Without a tray to come back from, the window stays reachable from the task bar.
        api::SetTransparency(this, 0);
        showMinimized();
    }
    m_hiding = false;
}

// A missing action counts as disabled.
bool frmMain::toolbarButtonEnabled(ToolbarButton button) const
{
    const QAction *action = toolbarAction(button);
    return action != nullptr && action->isEnabled();
}

void frmMain::setToolbarButtonEnabled(ToolbarButton button, bool enabled)
{
    if (QAction *action = toolbarAction(button))
        action->setEnabled(enabled);
}

void frmMain::setToolbarButtonPressed(ToolbarButton button, bool pressed)
{
    if (QAction *action = toolbarAction(button))
        action->setChecked(pressed);
}

void frmMain::setToolbarButtonTip(ToolbarButton button, const QString &tip)
{
    if (QAction *action = toolbarAction(button))
        action->setToolTip(tip);
}

void frmMain::setMenuEnabled(MenuEntry menuEntry, bool enabled)
{
    const QString entry = QString::fromLatin1(MenuObjectName(menuEntry));
    // The state is recorded even when no action is found, so menuEnabled answers for it.
    m_menuEnabled.insert(entry, enabled);
    // Every rendering refreshes the entries: the window's tree is searched only for an entry not
    // found yet or deleted since.
    QPointer<QAction> &action = m_menuActions[entry];
    // QPointer turns null when the action is deleted, so the tree is searched again only in that
    // case or for an entry not found before.
    if (!action)
        action = findChild<QAction *>(entry);
    if (action)
        action->setEnabled(enabled);
}

int frmMain::editorSelLength() const
{
    return txtEdit->selLength();
}

void frmMain::FillSearchList()
{
    // Without a search box nothing is filled.
    if (SearchBox *search = searchBox())
        search->FillSearchList();
}

EditorControl *frmMain::RecordEditor()
{
    // These calls go to the editor when there is one and otherwise return nullptr, false or
    // nothing.
    return Editor ? Editor->RecordEditor() : nullptr;
}

EditorControl *frmMain::TagStrip()
{
    return Editor ? Editor->TagStrip() : nullptr;
}

int frmMain::TextMargin() const
{
    return Gap;
}

void frmMain::SetAutoSaveTimer(bool enabled)
{
    if (Editor)
        Editor->SetAutoSaveTimer(enabled);
}

void frmMain::SetSaveIconVisible(bool visible)
{
    if (Editor)
        Editor->SetSaveIconVisible(visible);
}

void frmMain::ParamIco()
{
    if (Editor)
        Editor->ParamIco();
}

bool frmMain::PickListVisible() const
{
    return Editor && Editor->PickListVisible();
}

void frmMain::ClosePickList()
{
    if (Editor)
        Editor->ClosePickList();
}

void frmMain::RefreshUndoCommands(bool canUndo, bool canRedo)
{
    // Without menus the undo state is not shown anywhere.
    if (!Menus)
        return;
    Menus->mnuEditUndo->setEnabled(canUndo);
    Menus->mnuEditRedo->setEnabled(canRedo);
}

void frmMain::closeQuestions()
{
    // Every visible message box among the window's children is closed as rejected.
    for (QMessageBox *box : findChildren<QMessageBox *>()) {
        if (box->isVisible())
            box->reject();
    }
}
