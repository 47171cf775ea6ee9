#pragma once

#include "app/CommandBarView.h"
#include "app/EditorPanelView.h"
#include "app/FrontView.h"
#include "app/InfoBarView.h"
#include "app/ModePanelsView.h"
#include "app/OpeningView.h"
#include "app/RecordsPanelView.h"
#include "app/mdlIcon.h"
#include "database/ListMode.h"
#include "foundation/ShellHooks.h"
#include "mainwindow/frmMain_keys.h"
#include "mainwindow/frmMain_layout.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class RichText;
class SearchBox;
class SearchBoxHost;
class frmFix;
class CaretBlink;
class PointerWatch;
class frmMainEditor;
class frmMainMenus;
class TrayIcon;
class frmAbout;
class frmMainRecords;
class RecordsViewActions;

// The main window: every panel of every mode, the caption and info bars and the toolbars. Child
// widgets carry the control names as member names and object names. Application control drives
// it through the views of its parts (ModePanelsView, RecordsPanelView, CommandBarView, InfoBarView,
// OpeningView, EditorPanelView, FrontView); the foundation reaches it through ShellHooks.
class frmMain : public QWidget,
                public ShellHooks,
                public ModePanelsView,
                public RecordsPanelView,
                public CommandBarView,
                public InfoBarView,
                public OpeningView,
                public EditorPanelView,
                public FrontView,
                public TrayHost {
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Registers the window with the lower layers, places it and applies the language.
    void Form_Load();
    // Unregisters the window; the program is ending or reloading it.
    void Form_Unload();
    // Follows the global hot key of the settings (on) or gives it up (off: the settings dialog is
    // open, the window unloaded): a grabbed combination needs nothing more; any other hot key is
    // checked at each key event of the desktop, or polled where the desktop sends none.
    void watchHotKey(bool on);
    // Lets the next close through: the program itself unloads the window.
    void UnloadByProgram();

    // Esc anywhere in the window and the caption bar's close box.
    void cmdCancel_Click();
    // Enter and the keys the window handles before its controls; true when the key was taken.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // One step of the window slide (10 ms); a tick never runs inside another.
    void tmrSlide_Timer();

    // Places every panel and control for the current size and mode.
    void Form_Resize() override;
    // Opens or closes the tag strip above the editor's bottom edge.
    void ShowTags(bool show);
    // Lays the editor panel out; with show an open strip is fitted to its text.
    void ResizeTags(bool show) override;
    void RefreshSkin() override;

    // The about box, made once and filled afresh on every showing.
    void ShowAbout();

    // Enabled state of a main-menu entry as the command state last set it (true when never set).
    [[nodiscard]] bool menuEnabled(const QString &entry) const;
    // The search row: search box, drop list, sort tabs and their timers.
    [[nodiscard]] SearchBox *searchBox() const { return m_search.get(); }
    // The main toolbar's action for a button.
    [[nodiscard]] QAction *toolbarAction(ToolbarButton button) const;

    // ShellHooks (the slide timer also for FrontView)
    [[nodiscard]] QWidget *ownerWindow() const override;
    void setSlideTimerEnabled(bool enabled) override;
    void wheel() override;
    // Starts the slide's ticks unless they are held; they stop again once nothing is moving.
    void wakeSlide();

    // The records view's handlers, from Form_Load to Form_Unload; their calls into editing,
    // deleting and the menus go to the given actions, which must outlive the window's load
    // (nullptr: the window's own, those of its menus).
    void setRecordsActions(RecordsViewActions *actions);
    [[nodiscard]] frmMainRecords *records() const { return m_records.get(); }
    // The carets' blink after input, from Form_Load to Form_Unload.
    [[nodiscard]] CaretBlink *caretBlink() const { return m_caretBlink.get(); }

    // ModePanelsView
    void applyMode(const ModeView &view) override;
    void setAlertIconVisible(bool visible) override;
    void SetSaveIconVisible(bool visible) override;

    // RecordsPanelView
    void setFileStartVisible(bool show) override;
    void setLockInfo(bool show, const QString &text, const QColor &colour) override;
    void clearSearchBox() override;
    void FillSearchList() override;
    void setMouseCursor(MouseCursor kind) override;
    void startPreventClickTimer(int milliseconds) override;

    // CommandBarView
    [[nodiscard]] bool toolbarButtonEnabled(ToolbarButton button) const override;
    void setToolbarButtonEnabled(ToolbarButton button, bool enabled) override;
    void setToolbarButtonPressed(ToolbarButton button, bool pressed) override;
    void setToolbarButtonTip(ToolbarButton button, const QString &tip) override;
    void setMenuEnabled(MenuEntry menuEntry, bool enabled) override;
    // The editor menu's Undo and Redo entries follow the editor's undo stack.
    void RefreshUndoCommands(bool canUndo, bool canRedo) override;

    // InfoBarView
    void setInfoText(const QString &text) override;
    // Places the window again when the status line or the caption needs another number of lines
    // for its text (a notice too long for one line is wrapped onto more).
    void fitNoticeLines();
    void startInfoTimer(int milliseconds) override;
    void stopInfoTimer() override;
    void setBackupIcon(BackupIconKind shown, const QString &tip) override;

    // OpeningView
    void resetOpenWindow() override;
    void setLockError(const QString &text) override;
    void showLockNotice(bool show, const QString &text) override;
    void setPasswordEntryEnabled(bool enabled) override;
    void retryMissingFile(const QString &path) override;
    void showLockPrompt(const QString &prompt) override;
    void showLoadingText(const QString &text) override;

    // EditorPanelView
    [[nodiscard]] EditorControl *RecordEditor() override;
    [[nodiscard]] EditorControl *TagStrip() override;
    [[nodiscard]] int editorSelLength() const override;
    [[nodiscard]] int TextMargin() const override;
    void SetAutoSaveTimer(bool enabled) override;
    void ParamIco() override;
    [[nodiscard]] bool PickListVisible() const override;
    void ClosePickList() override;

    // FrontView
    void showOnTop() override;
    void bringToFront() override;
    void focusForMode(WindowMode mode) override;
    void fadeOutAndHide() override;
    void showTrayIcon(const QString &tip) override;
    // Takes the tray icon away (exit, and a re-run of start-up before the window is made anew).
    void RemoveTrayIcon();
    [[nodiscard]] TrayIcon *trayIcon() const { return m_tray.get(); }
    void closeQuestions() override;

    // TrayHost
    [[nodiscard]] bool trayShown() const override;
    void showBalloon(const QString &title, const QString &body, BalloonIcon icon) override;
    [[nodiscard]] bool windowShown() const override;

    // The window's spacing unit in pixels.
    int Gap = 10;

    // Timers of this window's own procedures.
    QTimer tmrInfo;         // empties the status line
    QTimer tmrPreventClick; // link clicks of the records view are ignored while it runs
    QTimer tmrSlide;        // steps the window slide at a screen edge and keeps the pin button on it
    QTimer tmrHotKey;       // polls a global hot key that is not grabbed where no key events come
    QTimer tmrAct;          // idle lock, every second
    QTimer tmrEvents;       // reminders, every second
    QTimer tmrCheckApp;     // database path and window placement, every second
    QTimer tmrBackup;       // the daily online backup, every minute
    QTimer tmrTryFile;      // opens a missing database again a second later

    // Starts the periodic timers; the program does so once the window is loaded.
    void startTimers();
    // The window part of the watchdog's tick: a moved window stores its placement.
    void tmrCheckApp_Timer();
    // The password panels show the active keyboard layout while the window is up.
    void ShowKeyboardLayout();
    // The missing-file retry's tick: in "Lock" only, opens the file again.
    void tmrTryFile_Timer();

    // "Start"
    QWidget *pctStart = nullptr;
    QLabel *icoNewfile = nullptr, *icoOpenfile = nullptr, *icoRestorefile = nullptr;
    QLabel *Label2 = nullptr, *Label10 = nullptr, *Label13 = nullptr;
    QLabel *Label9 = nullptr, *Label11 = nullptr, *Label12 = nullptr;

    // "New"
    QWidget *pctNew = nullptr, *pctCrt = nullptr;
    QLabel *lblCreate = nullptr, *Label3 = nullptr;
    QFrame *Line3 = nullptr, *Line4 = nullptr;
    QLineEdit *txtPath = nullptr, *txtCreatePassword = nullptr, *txtCreateRepeat = nullptr;
    QPushButton *cmdPath = nullptr, *cmdCreate = nullptr, *cmdCancelCreate = nullptr;
    QLabel *lblPath = nullptr, *Label1 = nullptr, *Label5 = nullptr, *lblPassQ = nullptr;
    QWidget *pctLO1 = nullptr;
    QLabel *lblLO1 = nullptr;

    // "Lock"
    QWidget *pctLock = nullptr, *pctEnter = nullptr, *pctPass = nullptr, *pctPass1 = nullptr;
    QLabel *pctZamok = nullptr, *lblErr = nullptr, *lblEnter = nullptr;
    QPushButton *cmdEnter = nullptr;
    QLineEdit *txtPassword = nullptr;
    QWidget *pctLO = nullptr;
    QLabel *lblLO = nullptr;
    QWidget *pctPin = nullptr;
    std::array<QPushButton *, 9> cmdPin{};
    QLabel *imgPin = nullptr;
    QWidget *pctLockInfo = nullptr;
    QLabel *imgLockInfo = nullptr, *lblLockInfo = nullptr, *lblWWW = nullptr;

    // "Main"
    QWidget *pctMain = nullptr, *pctSearch = nullptr, *pctSearchIco = nullptr;
    RichText *txtSearch = nullptr;
    QFrame *shpSearch = nullptr, *lnSearch = nullptr;
    QLabel *imgSearch = nullptr, *imgCalc = nullptr, *pctClearSearch = nullptr, *pctDropdown = nullptr;
    QTableView *lstSearch = nullptr;
    RichText *text = nullptr;
    QWidget *pctSortTab = nullptr;
    std::array<QLabel *, Database::ListMode::Count> pctSort{};
    QLabel *pctSelector = nullptr, *pctScrollTop = nullptr, *pctScrollBottom = nullptr, *pctCopyIco = nullptr;
    QWidget *pctFileStart = nullptr, *pctFS = nullptr;
    QLabel *pctFS1 = nullptr, *pctFS2 = nullptr, *pctFS3 = nullptr;
    std::array<QLabel *, 7> lblFS{}; // lblFS1 .. lblFS7
    QFrame *Line2 = nullptr, *Line6 = nullptr;

    // "Edit"
    QWidget *pctEdit = nullptr;
    QToolBar *TBE = nullptr;
    RichText *txtEdit = nullptr;
    QLabel *pctParamIco = nullptr;
    QWidget *pctTags = nullptr;
    RichText *txtTags = nullptr;
    std::array<QLabel *, 2> pctExp{};
    QFrame *lnTBE = nullptr;

    // "Change"
    QWidget *pctChange = nullptr;
    QLineEdit *txtChangeCurPass = nullptr, *txtChangeNewPass = nullptr, *txtChangeRepeat = nullptr;
    QLabel *Label8 = nullptr, *Label7 = nullptr, *Label6 = nullptr, *lblChangePass = nullptr, *lblChange = nullptr;
    QPushButton *cmdChange = nullptr, *cmdCancelChange = nullptr;
    QWidget *pctLO2 = nullptr;
    QLabel *lblLO2 = nullptr;
    QFrame *Line5 = nullptr;

    // Always present
    QWidget *pctCaption = nullptr;
    QLabel *lblCaption = nullptr, *pctAlertIco = nullptr, *pctSave = nullptr, *pctCaptionClose = nullptr;
    QFrame *lnCaption = nullptr;
    QToolBar *TB = nullptr;
    QWidget *pctInfo = nullptr;
    QLabel *lblInfo = nullptr;
    std::array<QLabel *, 3> pctBackup{};
    std::array<QLabel *, 4> pctCS{};
    QFrame *line1 = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPixmap imgSkin; // the skin picture tiled over the search row
    // The pin button on the top edge while the window is an edge panel.
    frmFix *Fix = nullptr;
    // The record editor's handlers, pick list and date dialog; made by Form_Load.
    std::unique_ptr<frmMainEditor> Editor;
    // The pop-up menus and the main toolbar's clicks; from the first load on.
    std::unique_ptr<frmMainMenus> Menus;
    QPointer<frmAbout> About;

signals:
    // Commands whose procedures live elsewhere: F1, F4, Ctrl+O, Ctrl+N.
    void helpRequested();
    void lockRequested();
    void openDatabaseRequested();
    void newDatabaseRequested();
    // The search box's text changed under the program: run the search now.
    void searchRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Files dropped on the window and on its panels that take no drop of their own (the start
    // page and the lock panel) open as a database.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Moves, resizes, shows, hides and activation changes wake the window slide.
    bool event(QEvent *event) override;

private:
    // The keyboard layout is followed, through the desktop's reports of its changes, only while a
    // password panel is shown; the indicator reads it when the panel comes up.
    void updateLayoutWatch();
    void buildCaptionAndBars();
    void buildStart();
    void buildNew();
    void buildLock();
    void buildMain();
    void buildEdit();
    void buildChange();
    void applyLayout(const frmMainLayout::Result &layout);
    // Shows the pin on the window's top edge at its place for this frame (screen pixels).
    void placePin(const QRect &frame);
    [[nodiscard]] frmMainLayout::Input layoutInput() const;
    void tmrSearch_Timer();
    // The control that receives the keys typed in this window.
    [[nodiscard]] QWidget *keyFocus() const;
    void cmdCancelCreate_Click();
    void cmdCancelChange_Click();
    void CloseStartPage();
    [[nodiscard]] CancelContext cancelContext() const;
    void runCancel(CancelAction action);

    QHash<QString, QWidget *> m_controls; // by layout name, control arrays with their index
    std::array<QAction *, ToolbarButtonCount> m_buttons{}; // main toolbar
    QHash<QString, bool> m_menuEnabled;
    QHash<QString, QPointer<QAction>> m_menuActions; // menu entries found by name, looked up once
    std::unique_ptr<TrayIcon> m_tray;
    // The search row's behaviour; a member, so it goes before the controls it watches.
    std::unique_ptr<SearchBoxHost> m_searchHost;
    std::unique_ptr<SearchBox> m_search;
    RecordsViewActions *m_recordsActions = nullptr;
    QString m_missingPath; // the database the missing-file retry opens
    std::unique_ptr<frmMainRecords> m_records;
    std::unique_ptr<CaretBlink> m_caretBlink;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_hiding = false;
    // A hide asked for while a question box was open, done once it is answered.
    bool m_hideAfterQuestion = false;
    // Where the window stood at the watchdog's last tick.
    QPoint m_placedAt;
    bool m_inSlideTick = false;
    // The slide's ticks may run: from the first show on, except while a question box holds them.
    bool m_slideAllowed = false;
    bool m_timersStarted = false;
    // Wakes the slide when the pointer, a button or the focus changes.
    std::unique_ptr<PointerWatch> m_pointerWatch;
    // The empty stretch of the main toolbar between its buttons and the menu button.
    QWidget *m_toolbarSpace = nullptr;
};
