/*
 * Builds the main window's panels and timers, wires their signals to the application's procedures,
 * and handles the window's loading, keys, cancels, drops and slide wake-ups. The constructor makes
 * the controls and connects the timers, pointer watch, tray and search row once. Form_Load then
 * makes the menus, editor and records handlers, restores the placement, localises the window and
 * starts key watching. Form_Unload undoes the per-load parts, so the same window can be loaded
 * again. Keys are caught by an application-wide event filter and routed through PreviewKey and
 * ChooseCancel, either to actions here or to signals handled elsewhere.
 */
#include "mainwindow/frmMain.h"
#include "app/mdlMain_listing.h"
#include "foundation/SettingKeys.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_records.h"

#include "app/CopyStackService.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_events.h"
#include "app/mdlMain_help.h"
#include "app/mdlMain_export.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_sort.h"
#include "app/mdlMain_timers.h"
#include "foundation/RichText.h"
#include "foundation/api_text.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "foundation/mdlMW.h"
#include "mainwindow/CaretBlink.h"
#include "mainwindow/frmFix.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_icons.h"
#include "mainwindow/frmMain_search.h"
#include "platform/PointerWatch.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

frmMain::frmMain(QWidget *parent) : QWidget(parent), m_tray(std::make_unique<TrayIcon>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Korvanlet"));
    setWindowIcon(GlyphIcon(Glyph::Program, 32));
    // The window background is the system's window colour, the white of text boxes.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    setPalette(palette);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    setMinimumSize(frmMainLayout::MinWidth, frmMainLayout::MinHeight);
    setMaximumWidth(frmMainLayout::MaxWidth);

    // The build steps must run before the raise calls: a sibling created after raise() would stack
    // above the toolbar and caption again.
    buildCaptionAndBars();
    buildStart();
    buildNew();
    buildLock();
    buildMain();
    buildEdit();
    buildChange();
    // The toolbar and the caption bar stay above the panels they may overlap.
    TB->raise();
    pctCaption->raise();

    tmrInfo.setSingleShot(true);
    // Clearing the notice can change how many lines the status line needs, so the layout is fitted
    // again.
    connect(&tmrInfo, &QTimer::timeout, this, [this] {
        lblInfo->clear();
        fitNoticeLines();
    });
    tmrPreventClick.setSingleShot(true);
    // Single-shot: each start gives exactly one retry, a second later.
    tmrTryFile.setSingleShot(true);
    tmrTryFile.setInterval(1000);
    connect(&tmrTryFile, &QTimer::timeout, this, &frmMain::tmrTryFile_Timer);
    connect(&tmrAct, &QTimer::timeout, this, [] { mdlMain::tmrAct_Timer(); });
    connect(&tmrEvents, &QTimer::timeout, this, [] { mdlMain::tmrEvents_Timer(); });
    connect(&tmrCheckApp, &QTimer::timeout, this, &frmMain::tmrCheckApp_Timer);
    connect(this, &frmMain::helpRequested, this, [] { mdlMain::ShowHelp(QString()); });
    connect(&tmrBackup, &QTimer::timeout, this, [] { mdlMain::tmrBackup_Timer(); });
    // While running, the slide steps every 10 ms. wakeSlide starts it again on pointer,
    // key-layout, focus-window and window-state changes, so nothing has to tick while nothing
    // moves.
    tmrSlide.setInterval(10);
    connect(&tmrSlide, &QTimer::timeout, this, &frmMain::tmrSlide_Timer);
    m_pointerWatch = std::make_unique<PointerWatch>();
    connect(m_pointerWatch.get(), &PointerWatch::changed, this, &frmMain::wakeSlide);
    connect(m_pointerWatch.get(), &PointerWatch::layoutChanged, this, &frmMain::ShowKeyboardLayout);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmMain::wakeSlide);
    // Fix is parented to this window, so Qt deletes it with the window; Form_Load sets its
    // opacity.
    Fix = new frmFix(this);
    tmrHotKey.setInterval(10);
    // A grab taken at last (another program let the combination go) needs neither the poll nor
    // the desktop's key events any more.
    const auto checkHotKey = [this] {
        if (!mdlMain::tmrHotKey_Timer())
            watchHotKey(true);
    };
    // The same check serves the 10 ms poll and the desktop's key events, whichever of the two
    // watchHotKey turns on.
    connect(&tmrHotKey, &QTimer::timeout, this, checkHotKey);
    connect(m_pointerWatch.get(), &PointerWatch::keysChanged, this, checkHotKey);
    SearchBox::Controls search{txtSearch, lstSearch, pctClearSearch, pctDropdown, {}, imgSearch, imgCalc};
    // The {} in the aggregate leaves the sort tabs empty; they are copied in here, one per list
    // mode.
    std::copy(pctSort.begin(), pctSort.end(), search.pctSort.begin());
    m_search = std::make_unique<SearchBox>(search);
    // The host reads the actions and the records handler through lambdas, so it always sees the
    // current ones, including after setRecordsActions or a reload. m_records is null before
    // Form_Load.
    m_searchHost = std::make_unique<WindowSearchHost>([this] { return m_recordsActions; },
                                                      [this] { return m_records.get(); });
    m_search->setHost(m_searchHost.get());
    const std::pair<void (TrayIcon::*)(), TrayMessage> trayMessages[] = {
        {&TrayIcon::leftClicked, TrayMessage::LeftClick},
        {&TrayIcon::doubleClicked, TrayMessage::DoubleClick},
        {&TrayIcon::rightClicked, TrayMessage::RightClick},
        {&TrayIcon::messageClicked, TrayMessage::BalloonClick},
    };
    // Each lambda captures its TrayMessage by value, so it does not depend on the loop variable
    // after the loop ends.
    for (const auto &[signal, message] : trayMessages)
        connect(m_tray.get(), signal, this, [message] { mdlIcon::TrayIconMouse(message); });
}

frmMain::~frmMain()
{
    // Unloading here too means the event filter, the mouse-wheel hook and the hot key do not
    // outlive a window destroyed while it is still loaded.
    if (m_loaded)
        Form_Unload();
}

void frmMain::Form_Load()
{
    const MainState &state = mdlMain::StateView();
    m_loaded = true;
    // Menus, the records actions and Editor are made on the first load only and survive unloads.
    // m_records is made anew on every load.
    if (!Menus) {
        Menus = std::make_unique<frmMainMenus>(*this);
        connect(Menus.get(), &frmMainMenus::aboutRequested, this, &frmMain::ShowAbout);
        connect(Menus.get(), &frmMainMenus::backupDialogRequested, this, [] { mdlMain::ShowBackupDialog(); });
        connect(Menus.get(), &frmMainMenus::uploadRequested, this, [] { mdlMain::UploadDatabase(); });
    }
    m_tray->setContextMenu(Menus->mnuMain);
    // Actions passed to setRecordsActions before the first load are kept; otherwise the menus' own
    // actions are used.
    if (!m_recordsActions)
        m_recordsActions = &Menus->recordsActions();
    m_records = std::make_unique<frmMainRecords>(*this, *m_recordsActions);
    mdlMW::HookMouseWheel(txtSearch);
    // Without a saved placement: a tall, narrow window against the left screen edge.
    api::RestoreFormPosition(this, false, false, -1, std::nullopt, frmMainLayout::MinWidth, frmMainLayout::MinHeight);
    txtPath->setPlaceholderText(mdlLocalize::Translate(Msg::NewDatabasePathTitle));
    setMenuEnabled(MenuEntry::QuickPin,
                   !mdlINI::SettingOn(Setting::DisallowQuickPin));
    Gap = 10;
    // The selector strip is narrowed to 5 pixels and keeps its y and height.
    pctSelector->setGeometry(0, pctSelector->y(), 5, pctSelector->height());
    for (QLabel *strip : {pctSelector, pctScrollTop, pctScrollBottom}) {
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, state.ColorCyan);
        strip->setPalette(p);
    }
    pctParamIco->hide();
    if (!Editor) {
        Editor = std::make_unique<frmMainEditor>(*txtEdit, txtTags, this);
        Editor->Attach(pctSave, pctParamIco, TBE, pctExp, [this](bool show) { ShowTags(show); });
        Editor->AttachTemplateMenu(toolbarAction(ToolbarButton::NewRecord), false);
    }
    {
        QPalette p = lstSearch->palette();
        p.setColor(QPalette::Base, text->palette().color(QPalette::Base));
        p.setColor(QPalette::Window, text->palette().color(QPalette::Base));
        lstSearch->setPalette(p);
    }
    api::TimerStamp();
    Fix->Init();
    mdlLocalize::LocalizeForm(this);
    const std::pair<ToolbarButton, Msg> tips[] = {{ToolbarButton::Lock, Msg::LockTip},   {ToolbarButton::NewRecord, Msg::NewRecordTip},
                                        {ToolbarButton::Copy, Msg::CopyTip},   {ToolbarButton::Paste, Msg::PasteTip},
                                        {ToolbarButton::Menu, Msg::MenuTip}};
    for (const auto &[button, message] : tips)
        setToolbarButtonTip(button, mdlLocalize::Translate(message));
    // The lock panel's dots open what the menu entry opens, and are named after it.
    const QString quickPin = Menus->mnuQuickPin->iconText();
    imgPin->setToolTip(quickPin);
    imgPin->setAccessibleName(quickPin);
    // The sort tabs stand one below the other in their layout order; each keeps the tooltip of its
    // own list mode.
    const QSize tabs = frmMainLayout::Design().pctSortTab;
    pctSortTab->resize(tabs);
    // The seven tabs share the design height, e.g. 140 gives 20 pixels each. Integer division
    // leaves any remainder unused at the bottom, and y advances by each tab's actual height.
    const int tabHeight = tabs.height() / 7;
    int y = 0;
    // SortTabOrder sets the on-screen order, while the tooltips below go by list-mode index, so
    // the two orders may differ.
    for (const int index : mdlMain::SortTabOrder) {
        QLabel *tab = pctSort[static_cast<std::size_t>(index)];
        tab->setGeometry(0, y, pctSortTab->width(), tabHeight);
        y += tab->height();
    }
    const Msg sortTips[] = {Msg::SortTabNewestFirst,      Msg::SortTabRecentlyUsed, Msg::SortTabReminders,
                            Msg::SortTabRecentlyChanged, Msg::SortTabOldestFirst,  Msg::SortTabDeleted,
                            Msg::SortTabCalculator};
    // sortTips must list one message per mode, in ListMode index order, up to Count.
    for (int i = 0; i < mdlMain::ListMode::Count; ++i)
        pctSort[static_cast<std::size_t>(i)]->setToolTip(mdlLocalize::Translate(sortTips[i]));
    {
        QPalette p = txtTags->palette();
        p.setColor(QPalette::Base, pctTags->palette().color(QPalette::Window));
        txtTags->setPalette(p);
    }
    txtTags->setPlaceholderText(mdlLocalize::Translate(Msg::ChooseTag));
    ShowTags(mdlINI::OptionOn(Setting::ShowTags, 1));
    for (QLabel *label : {lblWWW, Label9, Label11, Label12}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, state.ColorGrey);
        label->setPalette(p);
    }
    const Msg csTips[] = {Msg::CopyStackOff, Msg::CopyStackClickAddsValue, Msg::CopyStackCtrlClickAddsValue,
                          Msg::CopyStackInUse};
    // csTips uses the same indexes 0..3 that eventFilter passes to pctCS_Click for these icons.
    for (int i = 0; i < 4; ++i)
        pctCS[static_cast<std::size_t>(i)]->setToolTip(mdlLocalize::Translate(csTips[i]));
    for (QWidget *page : {pctFileStart, pctFS}) {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Window));
        page->setPalette(p);
    }
    // From here on the filter sees the events of every object in the application, until
    // Form_Unload removes it.
    qApp->installEventFilter(this);
    m_caretBlink = std::make_unique<CaretBlink>();
    mdlINI::Store().startDeferredWrite();
    watchHotKey(true);
    // Form_Resize runs last, once the tabs, tags and notice texts are set, so it lays out the
    // finished controls.
    Form_Resize();
}

void frmMain::watchHotKey(bool on)
{
    // If FollowHotKey reports nothing to follow, both the key events and the poll stay off.
    // Otherwise the desktop's key events are used when PointerWatch has them, and the 10 ms poll
    // when it does not. Turning off also releases the hot key.
    const bool follow = on && mdlMain::FollowHotKey();
    if (!on)
        mdlMain::ReleaseHotKey();
    const bool events = follow && m_pointerWatch->hasKeyEvents();
    m_pointerWatch->setKeysWatched(events);
    if (follow && !events)
        tmrHotKey.start();
    else
        tmrHotKey.stop();
}

void frmMain::Form_Unload()
{
    watchHotKey(false);
    // The periodic timers stop and m_timersStarted is cleared, so the flag matches the stopped
    // timers for the next load.
    for (QTimer *timer : {&tmrAct, &tmrEvents, &tmrCheckApp, &tmrBackup})
        timer->stop();
    m_timersStarted = false;
    qApp->removeEventFilter(this);
    m_caretBlink.reset();
    mdlMW::UnhookMouseWheel();
    // Only the records handler goes; Menus, Editor and the records actions stay for the next
    // Form_Load.
    m_records.reset();
    m_loaded = false;
}

void frmMain::setRecordsActions(RecordsViewActions *actions)
{
    // Null falls back to the menus' actions. Before the first load Menus is null too, so
    // m_recordsActions stays null and Form_Load picks the menus' actions then.
    if (!actions && Menus)
        actions = &Menus->recordsActions();
    m_recordsActions = actions;
    // A loaded records view is switched to the new actions at once.
    if (m_records)
        m_records->setActions(*m_recordsActions);
}

void frmMain::wheel()
{
    if (m_records)
        m_records->Wheel();
}

void frmMain::UnloadByProgram()
{
    // closeEvent reads this flag: once it is set, every close is accepted.
    m_unloading = true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The placement is saved on every close, even one that turns into a hide.
    api::SaveFormPosition(this);
    // The user's close puts the window away; the program keeps running in the tray.
    if (!m_unloading && event->spontaneous()) {
        event->ignore();
        mdlMain::HideMainWindow();
        return;
    }
    event->accept();
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Only URL drops are accepted, both on enter and on move, so any other data shows the no-drop
    // cursor.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    // The whole URL list is passed on, not just the first entry.
    mdlMain::OpenDroppedFile(event->mimeData()->urls());
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The caption's close box is a label, so its release is caught here, acts as Esc, and is
    // consumed.
    if (event->type() == QEvent::MouseButtonRelease && watched == pctCaptionClose) {
        cmdCancel_Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release on one of the copy-stack icons passes its index; e.g. the third icon gives 2.
        const auto icon = std::find(pctCS.cbegin(), pctCS.cend(), watched);
        if (icon != pctCS.cend()) {
            mdlMain::pctCS_Click(static_cast<int>(icon - pctCS.cbegin()));
            return true;
        }
    }
    // Any mouse press in this window is noted as user activity and still goes on to its target.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this)
        mdlMain::NoteUserActivity();
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    // The key is seen once, on its way to the focused control of this window.
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = keyFocus();
    // Because the filter is application-wide, a key press passes through it for each object on its
    // propagation path. When keyFocus is null, only the window itself matches.
    if (widget->window() != this || (focus != nullptr ? widget != focus : widget != this))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Returning true swallows the key before the control sees it.
    return Form_KeyDown(key->key(), key->modifiers());
}

QWidget *frmMain::keyFocus() const
{
    // Keys can reach the window before the application counts itself active again (a window
    // brought back from the tray): the window's own focus control receives them then.
    QWidget *focus = QApplication::focusWidget();
    // Even the window's own focus child may be null, and callers handle that.
    return focus != nullptr ? focus : focusWidget();
}

bool frmMain::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    mdlMain::NoteUserActivity();
    QWidget *focus = keyFocus();
    // The kind of box that has the focus decides both how PreviewKey reads the key and which
    // panel's button confirms.
    const bool passwordBox = focus == txtPassword;
    const bool createBox = focus == txtPath || focus == txtCreatePassword || focus == txtCreateRepeat;
    const bool changeBox = focus == txtChangeCurPass || focus == txtChangeNewPass || focus == txtChangeRepeat;
    switch (PreviewKey(key, modifiers, passwordBox, createBox || changeBox)) {
    case KeyAction::None:
        return false;
    case KeyAction::Help:
        emit helpRequested();
        // The key is not taken, so F1 still reaches the focused control after the help is
        // requested.
        return false;
    case KeyAction::ConfirmPanel:
        // The focused box's panel confirms with its OK button.
        (passwordBox ? cmdEnter : createBox ? cmdCreate : cmdChange)->click();
        return true;
    case KeyAction::Cancel:
        cmdCancel->click();
        return true;
    case KeyAction::Lock:
        emit lockRequested();
        return true;
    case KeyAction::NewRecord:
        // A new record needs an unlocked database to go into.
        if (!mdlMain::NoDatabase())
            mdlMain::EditAtPosition(QString(), 0);
        // The key is taken even when there is no database for a new record.
        return true;
    case KeyAction::OpenDatabase:
        emit openDatabaseRequested();
        return true;
    case KeyAction::NewDatabase:
        emit newDatabaseRequested();
        return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

CancelContext frmMain::cancelContext() const
{
    CancelContext context;
    context.mode = mdlMain::StateView().Mode;
    const CopyStackService *stack = mdlMain::CopyStack();
    // No stack at all and an empty stack both count as not running.
    context.copyStackRunning = stack != nullptr && !stack->isEmpty();
    context.lockInfoShown = mdlMain::StateView().LockInfoShown;
    context.searchListVisible = lstSearch->isVisibleTo(this);
    // Only a search box that has the focus and holds text counts here.
    context.searchBoxActiveWithText = QApplication::focusWidget() == txtSearch && txtSearch->textLength() > 0;
    // False while Editor is not made yet, before the first load.
    context.pickListVisible = Editor && Editor->PickListVisible();
    return context;
}

void frmMain::cmdCancel_Click()
{
    runCancel(ChooseCancel(cancelContext()));
}

void frmMain::runCancel(CancelAction action)
{
    switch (action) {
    case CancelAction::CloseCopyStack:
        mdlMain::CopyStack()->ResetCopyStack();
        break;
    case CancelAction::ClosePickList:
        Editor->ClosePickList();
        break;
    case CancelAction::CancelEdit:
        mdlMain::EndEdit();
        break;
    case CancelAction::CancelCreate:
        cmdCancelCreate_Click();
        break;
    case CancelAction::CancelChange:
        cmdCancelChange_Click();
        break;
    case CancelAction::CloseStartPage:
        CloseStartPage();
        break;
    case CancelAction::HideLockInfo: {
        // The notice goes and the list shown before the reminders comes back.
        mdlMain::SetLockInfo(false);
        const mdlMain::SortState &sort = RecordsView::instance().sort;
        // Example: an AppliedSortMode of -1 (none applied yet) or of Reminders goes back to
        // DefaultSortMode; any other applied mode, such as the deleted list, is shown again.
        const int back = sort.AppliedSortMode < 0 || sort.AppliedSortMode == mdlMain::ListMode::Reminders
                             ? sort.DefaultSortMode
                             : sort.AppliedSortMode;
        mdlMain::ShowListSortedBy(back, false);
        mdlMain::AcknowledgeEvents();
        break;
    }
    case CancelAction::HideSearchList:
        lstSearch->hide();
        txtSearch->setFocus();
        break;
    case CancelAction::ClearSearch:
        txtSearch->setText(QString());
        // The search tick runs at once, so the list follows the empty box without waiting, and
        // searchRequested tells the other listeners.
        tmrSearch_Timer();
        break;
    case CancelAction::HideWindow:
        mdlMain::HideMainWindow();
        break;
    }
}

void frmMain::cmdCancelCreate_Click()
{
    // Every box of the panel is cleared before it closes, so no typed path or password stays in a
    // hidden field.
    txtPath->clear();
    txtCreatePassword->clear();
    txtCreateRepeat->clear();
    mdlMain::ClosePanel(WindowMode::New);
}

void frmMain::cmdCancelChange_Click()
{
    // As with the create panel, all three password boxes are emptied before the panel closes.
    txtChangeCurPass->clear();
    txtChangeNewPass->clear();
    txtChangeRepeat->clear();
    mdlMain::ClosePanel(WindowMode::Change);
}

void frmMain::CloseStartPage()
{
    mdlMain::ClosePanel(WindowMode::Start);
}

void frmMain::tmrSearch_Timer()
{
    m_search->tmrSearch_Timer();
    emit searchRequested();
}

void frmMain::setSlideTimerEnabled(bool enabled)
{
    // Question boxes hold the slide; let go, it looks at the window at once.
    m_slideAllowed = enabled;
    if (enabled)
        tmrSlide.start();
    else
        tmrSlide.stop();
}

void frmMain::wakeSlide()
{
    // QTimer::start on an active timer would restart its interval, so a slide that is already
    // running is left alone.
    if (m_slideAllowed && !tmrSlide.isActive())
        tmrSlide.start();
}

bool frmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
        wakeSlide();
        break;
    default:
        break;
    }
    // Show and Hide also switch the keyboard-layout watch on or off.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        updateLayoutWatch();
    return QWidget::event(event);
}

QWidget *frmMain::ownerWindow() const
{
    // The override is const, but callers get a mutable pointer to the window, hence the cast.
    return const_cast<frmMain *>(this);
}
