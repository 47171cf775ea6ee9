#pragma once

#include <QDialog>
#include <QTimer>

#include "foundation/mdlLocalize.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RichText;

// What the settings dialog asks of the program around it: the main window's hot-key poll, the
// hot-key procedures of application control, the re-run of start-up, the skin and the help.
class SettingsDialogHost {
public:
    virtual ~SettingsDialogHost() = default;

    // The main window's global hot-key poll; off while the dialog's hot-key box captures a
    // combination, so that the one pressed there does not show or hide the window.
    virtual void setHotKeyPoll(bool on) = 0;
    // One tick of the hot-key capture; writes the three values only when a combination is taken.
    [[nodiscard]] virtual bool captureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window) = 0;
    [[nodiscard]] virtual QString hotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed) = 0;
    // Another program holds the combination: the program can only poll it.
    [[nodiscard]] virtual bool hotKeyTaken(int hotKey, int hotShift, double hotDbl) = 0;
    // After the dialog has closed: writes the settings file, runs start-up again with the open
    // database's password kept, paints the skin, brings the login entry in line with "autorun",
    // and with reopen shows a fresh settings dialog.
    virtual void applySettings(bool reopen) = 0;
    // Paints the main window's skin from the settings.
    virtual void refreshSkin() = 0;
    virtual void showHelp(const QString &topic) = 0;
};

// The settings dialog: every user setting in one window. Nothing is written to the settings
// until OK, except the skin picture, which applies at once. A language chosen relabels the dialog
// at once and nothing else: the program takes it up with OK or the defaults.
class frmSetting : public QDialog {
    Q_OBJECT

public:
    // The security levels of cmbSesurityLevel.
    static constexpr int LevelHigh = 0;
    static constexpr int LevelMedium = 1;
    static constexpr int LevelLow = 2;
    static constexpr int LevelCustom = 3;

    explicit frmSetting(SettingsDialogHost &host, QWidget *parent = nullptr);

    // The level that matches the seven lock boxes, in the order lockrestart, disallowquickpin,
    // disallowshortpasswords, disallowRecent, LockNoActivity, LockWhenHide, HideWhenLock.
    [[nodiscard]] static int LevelOf(const std::array<bool, 7> &boxes);
    // The hot key cannot work under this Qt platform (a Wayland session without X11).
    [[nodiscard]] static bool HotKeyUnavailable(const QString &platformName);

    // Fills every control from the settings; changes no setting.
    void Form_Load();
    void cmdOK_Click();
    void cmdDef_Click();
    // tmrGetKey's tick: one step of the capture while the hot-key box has the keyboard; ends the
    // capture once it has not.
    void tmrGetKey_Timer();

    // The hot key being edited, written on OK.
    int HotKey = 0;
    int HotShift = 0;
    double HotDbl = 0;
    // True only while CheckLevel selects a level.
    bool flgLevel = false;

    QComboBox *cmbLang = nullptr, *txtFontsize = nullptr, *cmbDblClick = nullptr;
    QCheckBox *chkUseHotkeys = nullptr;
    QLineEdit *txtHotKey = nullptr;
    QLabel *lblHotKeyNotice = nullptr;
    QLabel *lblHotKeyTaken = nullptr; // shown while another program holds the combination
    QCheckBox *chkAutorun = nullptr, *chkUpdates = nullptr, *chkProxy = nullptr;
    QLineEdit *txtProxy = nullptr, *txtPort = nullptr, *txtLogin = nullptr, *txtPassword = nullptr;
    QLabel *lblPort = nullptr, *lblLogin = nullptr, *lblPassword = nullptr;
    QCheckBox *chkEventsSound = nullptr;
    QLineEdit *txtEventsSound = nullptr;
    QPushButton *cmdEventsSound = nullptr;
    QCheckBox *chkShowSupertagsIcon = nullptr, *chkShowCopySelectionIcon = nullptr, *chkShowCopyLineIcon = nullptr;
    QCheckBox *chkSkin = nullptr, *chkRandomSkin = nullptr;
    QLabel *pctSkin = nullptr;
    QCheckBox *chkAutosave = nullptr, *chkEmptyLine = nullptr, *chkDeleteWithoutPrompt = nullptr;
    QLabel *lblDefTags = nullptr;
    RichText *txtTags = nullptr;
    QCheckBox *chkLockRestart = nullptr, *chkDisallowQuickPin = nullptr, *chkDisallowShortPasswords = nullptr,
              *chkDisallowRecent = nullptr, *chkLockNoActivity = nullptr, *chkLockWhenHide = nullptr,
              *chkHideWhenLock = nullptr;
    QComboBox *cmbLockAfterTime = nullptr, *cmbSesurityLevel = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *lblDblClick = nullptr, *lblSecurity = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr, *cmdDef = nullptr, *cmdHelp = nullptr;
    QTimer tmrGetKey;

public slots:
    // Every way of closing ends here: the hot-key poll runs, also after a capture.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts: every control with its designed text, the two columns and the
    // buttons row, the handlers.
    void createControls();
    void layOutControls();
    [[nodiscard]] QVBoxLayout *leftColumn();
    [[nodiscard]] QVBoxLayout *rightColumn();
    void connectHandlers();
    [[nodiscard]] std::array<QCheckBox *, 7> lockBoxes() const;
    void ApplySettings();
    void CheckLevel();
    void cmbSesurityLevel_Click();
    void cmbLang_Click();
    void pctSkin_Click();
    void cmdEventsSound_Click();
    void chkProxy_Click();
    void chkUseHotkeys_Click();
    void ShowHotKeyTaken();
    // Starts or ends the hot-key capture: the main window's hot key is off while it runs.
    void setCapturing(bool on);
    // After the controls were filled: the main window holds its hot key again, unless capturing.
    void takeHotKeyBack();
    void chkEventsSound_Click();
    void chkLockRestart_Click();
    void chkLockNoActivity_Click();
    void showSkin(const QString &path);

    SettingsDialogHost &m_host;
    bool m_unloaded = false;
    // Runs work in the dialog's language: what the dialog shows and asks is in the language
    // chosen in it, the program's own texts stay in the program's.
    void inDialogLanguage(const std::function<void()> &work);

    // The program's language, the one chosen in the dialog, and that one's texts when the two
    // differ.
    int m_programLanguage = 0;
    int m_language = 0;
    std::unique_ptr<mdlLocalize::LanguageTexts> m_texts;
    // The user typed into the proxy password box; until then the stored password stays.
    bool m_proxyPasswordEdited = false;
};
