/*
 * Edits the program's settings in a dialog. Form_Load fills every control from mdlINI::Settings(),
 * ApplySettings writes them back on OK, and cmdDef_Click resets the store to its defaults while
 * keeping a few keys. The SettingsDialogHost does the work outside the dialog: help, hot-key text,
 * capture and polling, applying settings and refreshing the skin. Seven lock boxes map to a
 * security level through LevelOf and CheckLevel, and picking a level ticks the boxes in turn.
 * Picking another language reloads the dialog's texts through m_texts without changing the
 * program's language until OK stores it.
 */
#include "tools/frmSetting.h"
#include "foundation/SettingKeys.h"

#include "foundation/RichText.h"
#include "foundation/VbConv.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_input.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {


// The mask the proxy password box shows for a stored password; the password itself never
// goes into the box.
const QString PasswordMask = QStringLiteral("******");
// Frame and margins of the port box beside its digits.
constexpr int PortBoxRoom = 12;
// The double-press window of the hot-key capture, in seconds.
constexpr double CaptureWindow = 0.5;
// An idle lock of 10 minutes: the longest the high security level allows.
constexpr int HighLevelLockAfter = 4;
// Kept over a reset to the defaults.
const char *const KeptOverReset[] = {"Database", "Recent", "PasswordLayout", "Lang", "LangH"};

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString text(const char *key)
{
    return mdlINI::Settings().text(QString::fromLatin1(key));
}

bool flag(const char *key)
{
    return VbConv::ReadBool(text(key));
}

// The clamp keeps the cast to int in range: a stored "1e12" reads as 1000000.
int number(const char *key)
{
    constexpr double Bound = 1e6;
    return static_cast<int>(std::clamp(VbConv::Val(text(key)), -Bound, Bound));
}

void store(const char *key, const QVariant &value)
{
    mdlINI::Settings().set(QString::fromLatin1(key), value);
}

void storeBox(const char *key, const QCheckBox *box)
{
    // Check boxes are stored as 1 or 0 and read back with VbConv::ReadBool.
    store(key, box->isChecked() ? 1 : 0);
}

// A list's selection; a list without one leaves the stored value as it is.
void storeIndex(const char *key, const QComboBox *list)
{
    if (list->currentIndex() >= 0)
        store(key, list->currentIndex());
}

void selectIndex(QComboBox *list, int index)
{
    // An index outside the list selects nothing: a stored 7 for a five-item list leaves the box
    // blank, and storeIndex then keeps the stored 7.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void fillList(QComboBox *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
}

// A list of texts in the current language, as wide as its longest item at once: the width the
// list measures for itself follows only after a delay, and from ink bounds narrower than the text.
void fillLocalizedList(QComboBox *list, const QStringList &items)
{
    fillList(list, items);
    int widest = 0;
    for (const QString &item : items)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(item));
    // The style's combo-box size for the widest text adds the arrow and the frame, so the minimum
    // width fits the longest item.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QSize contents(widest, list->fontMetrics().height());
    list->setMinimumWidth(list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, list).width());
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    // Captions are UTF-8, so quotes or non-ASCII characters in them survive.
    return named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

} // namespace

frmSetting::frmSetting(SettingsDialogHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    createControls();
    layOutControls();
    connectHandlers();
    // The program's language is read before Form_Load, which selects m_language in cmbLang, and
    // m_texts stays empty until another language is picked.
    m_programLanguage = number("Lang");
    m_language = m_programLanguage;
    Form_Load();
    // Form_Load asks the host whether the hot key is taken, which releases the program's own grab,
    // so polling is switched back on here.
    takeHotKeyBack();
}

void frmSetting::createControls()
{
    Label3 = named(new QLabel(QStringLiteral("Select language:"), this), "Label3");
    cmbLang = named(new QComboBox(this), "cmbLang");
    Label4 = named(new QLabel(QStringLiteral("Font size:"), this), "Label4");
    txtFontsize = named(new QComboBox(this), "txtFontsize");
    txtFontsize->setEditable(true);
    // This text is a placeholder: Form_Load replaces it with the stored FontSize.
    txtFontsize->setEditText(QStringLiteral("10"));
    lblDblClick = named(new QLabel(QStringLiteral("Double click:"), this), "lblDblClick");
    cmbDblClick = named(new QComboBox(this), "cmbDblClick");

    chkUseHotkeys = checkBox(this, "chkUseHotkeys", "Use Hot Keys:");
    txtHotKey = named(new QLineEdit(this), "txtHotKey");
    txtHotKey->setReadOnly(true);
    txtHotKey->setToolTip(QStringLiteral("For example: Double press F12 or Ctrl+Q..."));
    lblHotKeyNotice = named(new QLabel(QStringLiteral("The hot key needs X11: this desktop session does not "
                                                      "let programs see the keyboard."),
                                       this),
                            "lblHotKeyNotice");
    lblHotKeyNotice->setWordWrap(true);
    // The notice shows only on Wayland platforms, where HotKeyUnavailable holds.
    lblHotKeyNotice->setVisible(HotKeyUnavailable(QGuiApplication::platformName()));
    lblHotKeyTaken = named(new QLabel(this), "lblHotKeyTaken");
    lblHotKeyTaken->setWordWrap(true);
    lblHotKeyTaken->hide();
    chkAutorun = checkBox(this, "chkAutorun", "Korvanlet Autorun");
    chkUpdates = checkBox(this, "chkUpdates", "Receive Updates Alerts");

    chkProxy = checkBox(this, "chkProxy", "Use Proxy Server");
    txtProxy = named(new QLineEdit(this), "txtProxy");
    lblPort = named(new QLabel(QStringLiteral("Port"), this), "lblPort");
    txtPort = named(new QLineEdit(this), "txtPort");
    lblLogin = named(new QLabel(QStringLiteral("Login"), this), "lblLogin");
    txtLogin = named(new QLineEdit(this), "txtLogin");
    lblPassword = named(new QLabel(QStringLiteral("Password"), this), "lblPassword");
    txtPassword = named(new QLineEdit(this), "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    // The filter swaps the password mask in and out as the box gains and loses the focus.
    txtPassword->installEventFilter(this);

    chkEventsSound = checkBox(this, "chkEventsSound", "Play events sound");
    txtEventsSound = named(new QLineEdit(this), "txtEventsSound");
    cmdEventsSound = named(new QPushButton(QStringLiteral("..."), this), "cmdEventsSound");

    chkShowSupertagsIcon = checkBox(this, "chkShowSupertagsIcon", "Show \"Insert Supertags\" icon");
    chkShowCopySelectionIcon = checkBox(this, "chkShowCopySelectionIcon", "Show \"Copy selection\" icon");
    chkShowCopyLineIcon = checkBox(this, "chkShowCopyLineIcon", "Show \"Copy line\" icon");
    chkSkin = checkBox(this, "chkSkin", "Skin");
    chkRandomSkin = checkBox(this, "chkRandomSkin", "Random");
    pctSkin = named(new QLabel(this), "pctSkin");
    pctSkin->setFixedSize(120, 60);
    pctSkin->setFrameShape(QFrame::Box);
    pctSkin->setScaledContents(true);
    pctSkin->setCursor(Qt::PointingHandCursor);
    // The picture is a label, so its clicks reach pctSkin_Click only through the event filter.
    pctSkin->installEventFilter(this);
    chkAutosave = checkBox(this, "chkAutosave", "Auto-Save notes");
    chkEmptyLine = checkBox(this, "chkEmptyLine", "Add empty line");
    chkDeleteWithoutPrompt = checkBox(this, "chkDeleteWithoutPrompt", "Delete without prompt");
    lblDefTags = named(new QLabel(QStringLiteral("Default Tags (comma separated):"), this), "lblDefTags");
    txtTags = named(new RichText(this), "txtTags");
    txtTags->setFixedHeight(48);

    lblSecurity = named(new QLabel(QStringLiteral("Security level:"), this), "lblSecurity");
    cmbSesurityLevel = named(new QComboBox(this), "cmbSesurityLevel");
    chkLockRestart = checkBox(this, "chkLockRestart", "Restart when lock");
    chkDisallowQuickPin = checkBox(this, "chkDisallowQuickPin", "Disallow QuickPin");
    chkDisallowShortPasswords = checkBox(this, "chkDisallowShortPasswords", "Disallow Short Passwords");
    chkDisallowRecent = checkBox(this, "chkDisallowRecent", "Disallow Show Recent");
    chkLockNoActivity = checkBox(this, "chkLockNoActivity", "Lock if no activity after:");
    cmbLockAfterTime = named(new QComboBox(this), "cmbLockAfterTime");
    chkLockWhenHide = checkBox(this, "chkLockWhenHide", "Lock database when Hide");
    chkHideWhenLock = checkBox(this, "chkHideWhenLock", "Hide when Lock database");

    // Lists refilled in another language take their width from their items when filled.
    for (QComboBox *list : {cmbDblClick, cmbSesurityLevel, cmbLockAfterTime})
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdDef = named(new QPushButton(QStringLiteral("Default Settings"), this), "cmdDef");
    cmdHelp = named(new QPushButton(QStringLiteral("Help"), this), "cmdHelp");
    cmdHelp->setFlat(true);
}

void frmSetting::layOutControls()
{
    // Left column: language, look and editor; right column: hot key, network, sound, security.
    QVBoxLayout *left = leftColumn();
    QVBoxLayout *right = rightColumn();

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(15);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdDef);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

QVBoxLayout *frmSetting::leftColumn()
{
    auto *general = new QGridLayout;
    general->addWidget(Label3, 0, 0);
    general->addWidget(cmbLang, 0, 1);
    general->addWidget(Label4, 1, 0);
    general->addWidget(txtFontsize, 1, 1);
    general->addWidget(lblDblClick, 2, 0);
    general->addWidget(cmbDblClick, 2, 1);
    auto *skinRow = new QHBoxLayout;
    auto *skinBoxes = new QVBoxLayout;
    skinBoxes->addWidget(chkSkin);
    skinBoxes->addWidget(chkRandomSkin);
    skinRow->addLayout(skinBoxes);
    skinRow->addWidget(pctSkin);
    skinRow->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(general);
    for (QWidget *w : std::initializer_list<QWidget *>{chkShowSupertagsIcon, chkShowCopySelectionIcon,
                                                       chkShowCopyLineIcon, chkAutosave, chkEmptyLine,
                                                       chkDeleteWithoutPrompt})
        left->addWidget(w);
    left->addLayout(skinRow);
    left->addWidget(lblDefTags);
    left->addWidget(txtTags);
    left->addStretch(1);
    return left;
}

QVBoxLayout *frmSetting::rightColumn()
{
    auto *hotKeyRow = new QHBoxLayout;
    hotKeyRow->addWidget(chkUseHotkeys);
    hotKeyRow->addWidget(txtHotKey, 1);
    // The server gets a row of its own under its box, the port box beside it as wide as a port
    // number; login and password have a row each, their boxes as wide as the column.
    txtPort->setMaximumWidth(txtPort->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + PortBoxRoom);
    auto *proxyRow = new QHBoxLayout;
    proxyRow->addWidget(txtProxy, 1);
    proxyRow->addWidget(lblPort);
    proxyRow->addWidget(txtPort);
    auto *credentials = new QFormLayout;
    credentials->addRow(lblLogin, txtLogin);
    credentials->addRow(lblPassword, txtPassword);
    credentials->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *proxy = new QVBoxLayout;
    proxy->addWidget(chkProxy);
    proxy->addLayout(proxyRow);
    proxy->addLayout(credentials);
    // The sound file's path gets a row of its own under its box, as wide as the column.
    auto *soundRow = new QHBoxLayout;
    soundRow->addWidget(txtEventsSound, 1);
    soundRow->addWidget(cmdEventsSound);
    auto *security = new QGroupBox(this);
    auto *securityLayout = new QGridLayout(security);
    securityLayout->addWidget(lblSecurity, 0, 0);
    securityLayout->addWidget(cmbSesurityLevel, 0, 1);
    // The first four boxes take rows 1 to 4 across both columns. Lock-after and its list share row
    // 5, and the last two boxes take rows 6 and 7.
    int row = 1;
    for (QCheckBox *box : {chkLockRestart, chkDisallowQuickPin, chkDisallowShortPasswords, chkDisallowRecent})
        securityLayout->addWidget(box, row++, 0, 1, 2);
    securityLayout->addWidget(chkLockNoActivity, row, 0);
    securityLayout->addWidget(cmbLockAfterTime, row++, 1);
    for (QCheckBox *box : {chkLockWhenHide, chkHideWhenLock})
        securityLayout->addWidget(box, row++, 0, 1, 2);
    auto *right = new QVBoxLayout;
    right->addLayout(hotKeyRow);
    right->addWidget(lblHotKeyNotice);
    right->addWidget(lblHotKeyTaken);
    right->addWidget(chkAutorun);
    right->addWidget(chkUpdates);
    right->addLayout(proxy);
    right->addWidget(chkEventsSound);
    right->addLayout(soundRow);
    right->addWidget(security);
    right->addStretch(1);
    return right;
}

void frmSetting::connectHandlers()
{
    // While the hot-key box is capturing, the host is asked for the pressed keys every 10 ms.
    tmrGetKey.setInterval(10);
    connect(&tmrGetKey, &QTimer::timeout, this, &frmSetting::tmrGetKey_Timer);
    // Focus-in on the hot-key box starts the capture through eventFilter.
    txtHotKey->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetting::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdDef, &QPushButton::clicked, this, &frmSetting::cmdDef_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_host.showHelp(QStringLiteral("Settings")); });
    connect(cmdEventsSound, &QPushButton::clicked, this, &frmSetting::cmdEventsSound_Click);
    // Form_Load blocks this signal while it fills the list, so only the user's picks reload the
    // dialog.
    connect(cmbLang, &QComboBox::currentIndexChanged, this, &frmSetting::cmbLang_Click);
    // The user's choice, also of the level already shown: the custom level then restores the boxes.
    connect(cmbSesurityLevel, &QComboBox::activated, this, &frmSetting::cmbSesurityLevel_Click);
    connect(chkProxy, &QCheckBox::toggled, this, &frmSetting::chkProxy_Click);
    connect(chkUseHotkeys, &QCheckBox::toggled, this, &frmSetting::chkUseHotkeys_Click);
    connect(chkEventsSound, &QCheckBox::toggled, this, &frmSetting::chkEventsSound_Click);
    connect(chkLockRestart, &QCheckBox::toggled, this, &frmSetting::chkLockRestart_Click);
    connect(chkLockNoActivity, &QCheckBox::toggled, this, &frmSetting::chkLockNoActivity_Click);
    // These five boxes only recompute the level, while chkLockRestart and chkLockNoActivity have
    // handlers of their own that also call CheckLevel.
    for (QCheckBox *box : {chkDisallowQuickPin, chkDisallowShortPasswords, chkDisallowRecent, chkLockWhenHide,
                           chkHideWhenLock})
        connect(box, &QCheckBox::toggled, this, &frmSetting::CheckLevel);
    // textEdited fires only for the user's typing, not for setText, so showing or clearing the
    // mask never counts as an edit.
    connect(txtPassword, &QLineEdit::textEdited, this, [this] { m_proxyPasswordEdited = true; });
}

int frmSetting::LevelOf(const std::array<bool, 7> &boxes)
{
    // The order of the boxes is lockBoxes(): indices 0 to 3 are restart and the three disallow
    // boxes, and 4 to 6 are the three lock-or-hide boxes.
    const bool firstFourClear = std::none_of(boxes.begin(), boxes.begin() + 4, [](bool on) { return on; });
    const bool lastThreeTicked = std::all_of(boxes.begin() + 4, boxes.end(), [](bool on) { return on; });
    // The checks run in order: all ticked gives High, and only 4 to 6 ticked gives Medium. For
    // example, ticking DisallowRecent as well as 4 to 6 gives Custom.
    if (std::all_of(boxes.begin(), boxes.end(), [](bool on) { return on; }))
        return LevelHigh;
    if (firstFourClear && lastThreeTicked)
        return LevelMedium;
    if (std::none_of(boxes.begin(), boxes.end(), [](bool on) { return on; }))
        return LevelLow;
    return LevelCustom;
}

bool frmSetting::HotKeyUnavailable(const QString &platformName)
{
    return platformName.startsWith(QLatin1String("wayland"));
}

std::array<QCheckBox *, 7> frmSetting::lockBoxes() const
{
    // The order must match LevelOf's split at index 4 and the keys table in
    // cmbSesurityLevel_Click.
    return {chkLockRestart,    chkDisallowQuickPin, chkDisallowShortPasswords, chkDisallowRecent,
            chkLockNoActivity, chkLockWhenHide,     chkHideWhenLock};
}

void frmSetting::Form_Load()
{
    mdlLocalize::LocalizeForm(this);
    // Each load starts with an untouched password, so reloading for a language shows the mask
    // again.
    m_proxyPasswordEdited = false;

    // Filling and setting the controls runs none of their handlers: loading changes nothing.
    // The handlers that grey controls and the level then run once, at the end.
    const QList<QWidget *> controls = findChildren<QWidget *>();
    // Blocking every child widget means that filling and setting the controls fires none of their
    // handlers until blockers.clear().
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    blockers.reserve(static_cast<size_t>(controls.size()));
    for (QWidget *control : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    cmbLang->clear();
    const QStringList &languages = mdlLocalize::LanguageList();
    // Blank language names are skipped, and each item keeps its list index as data, so the combo
    // index can differ from the language number that findData looks up.
    for (int i = 0; i < languages.size(); ++i) {
        if (!languages.at(i).isEmpty())
            cmbLang->addItem(languages.at(i), i);
    }
    cmbLang->setCurrentIndex(cmbLang->findData(m_language));

    fillList(txtFontsize, {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                           QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                           QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                           QStringLiteral("28")});
    // The level names are one space-separated text, and their positions are the level values that
    // LevelOf returns.
    fillLocalizedList(cmbSesurityLevel, mdlLocalize::Translate(Msg::StrengthLevels).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    QStringList times;
    // The lock times come as one comma-separated text, and each entry is trimmed.
    for (const QString &item : mdlLocalize::Translate(Msg::LockTimes).split(QLatin1Char(',')))
        times.append(item.trimmed());
    fillLocalizedList(cmbLockAfterTime, times);
    fillLocalizedList(cmbDblClick, {mdlLocalize::Translate(Msg::DoubleClickEdits), mdlLocalize::Translate(Msg::DoubleClickSelectsWord)});
    selectIndex(cmbDblClick, number("DblClick"));

    chkUseHotkeys->setChecked(flag("usehotkeys"));
    chkAutorun->setChecked(flag("autorun"));
    txtFontsize->setEditText(text("FontSize"));
    chkProxy->setChecked(flag("Proxy"));
    txtProxy->setText(text("ProxyServer"));
    txtPort->setText(text("ProxyPort"));
    txtLogin->setText(text("ProxyLogin"));
    // Only the mask is shown, and only when a password is stored, so the stored password never
    // enters the box.
    txtPassword->setText(text("Proxypassword").isEmpty() ? QString() : PasswordMask);

    chkUpdates->setChecked(flag("CheckUpdates"));
    HotKey = number("HotKey");
    HotShift = number("HotShift");
    QString dbl = text("HotDbl");
    // A decimal comma is turned into a point before parsing.
    dbl.replace(QLatin1Char(','), QLatin1Char('.'));
    HotDbl = VbConv::Val(dbl);
    // A value that is not finite falls back to 0.
    if (!std::isfinite(HotDbl))
        HotDbl = 0;
    txtHotKey->setText(m_host.hotKeyText(HotKey, HotShift, HotDbl, true));
    ShowHotKeyTaken();

    chkEventsSound->setChecked(flag("eventssound"));
    txtEventsSound->setText(text("eventssoundfile"));

    chkShowSupertagsIcon->setChecked(flag("showsupertagsicon"));
    chkShowCopySelectionIcon->setChecked(flag("showcopyselectionicon"));
    chkShowCopyLineIcon->setChecked(flag("showcopylineicon"));
    chkSkin->setChecked(flag("skin"));
    chkRandomSkin->setChecked(flag("randomskin"));
    chkAutosave->setChecked(flag("AutoSave"));
    chkEmptyLine->setChecked(flag("emptyline"));
    chkLockRestart->setChecked(flag("lockrestart"));
    chkDisallowQuickPin->setChecked(flag("disallowquickpin"));
    chkDisallowShortPasswords->setChecked(flag("disallowshortpasswords"));
    chkDisallowRecent->setChecked(flag("disallowRecent"));
    chkLockNoActivity->setChecked(flag("LockNoActivity"));
    selectIndex(cmbLockAfterTime, number("lockaftertime"));
    chkLockWhenHide->setChecked(flag("LockWhenHide"));
    chkHideWhenLock->setChecked(flag("HideWhenLock"));
    chkDeleteWithoutPrompt->setChecked(flag("DeleteWithoutPrompt"));

    showSkin(text("skinfile"));
    txtTags->setText(text("DefTags"));
    // Releasing the blockers here lets the handlers below grey the dependent controls and set the
    // level once. The last two handlers call CheckLevel.
    blockers.clear();

    chkProxy_Click();
    chkUseHotkeys_Click();
    chkEventsSound_Click();
    chkLockNoActivity_Click();
    chkLockRestart_Click();
}

void frmSetting::showSkin(const QString &path)
{
    // A missing file shows an empty picture rather than a stale one.
    const QPixmap picture = api::PathExists(path) ? QPixmap(path) : QPixmap();
    pctSkin->setPixmap(picture);
}

void frmSetting::cmdOK_Click()
{
    ApplySettings();
}

void frmSetting::ApplySettings()
{
    store("FontSize", txtFontsize->currentText());
    storeBox("autorun", chkAutorun);
    store("HotKey", HotKey);
    store("HotShift", HotShift);
    // The double-press time is stored with two decimals: 0.456 becomes 0.46.
    store("HotDbl", std::round(HotDbl * 100) / 100);
    storeBox("usehotkeys", chkUseHotkeys);
    storeBox("CheckUpdates", chkUpdates);
    storeBox("Proxy", chkProxy);
    store("ProxyServer", txtProxy->text());
    store("ProxyPort", txtPort->text());
    store("ProxyLogin", txtLogin->text().trimmed());
    // The password is written only when the user typed in the box, so an untouched mask never
    // replaces the stored password.
    if (m_proxyPasswordEdited)
        store("Proxypassword", txtPassword->text().trimmed());
    storeBox("eventssound", chkEventsSound);
    store("eventssoundfile", txtEventsSound->text());
    storeBox("showsupertagsicon", chkShowSupertagsIcon);
    storeBox("showcopyselectionicon", chkShowCopySelectionIcon);
    storeBox("showcopylineicon", chkShowCopyLineIcon);
    if (cmbLang->currentIndex() >= 0)
        store("Lang", cmbLang->currentData().toInt());
    storeBox("skin", chkSkin);
    storeBox("randomskin", chkRandomSkin);
    storeBox("AutoSave", chkAutosave);
    storeBox("emptyline", chkEmptyLine);
    storeIndex("DblClick", cmbDblClick);
    storeBox("DeleteWithoutPrompt", chkDeleteWithoutPrompt);
    store("DefTags", txtTags->text());
    storeBox("lockrestart", chkLockRestart);
    storeBox("disallowquickpin", chkDisallowQuickPin);
    storeBox("disallowshortpasswords", chkDisallowShortPasswords);
    storeBox("disallowRecent", chkDisallowRecent);
    storeBox("LockNoActivity", chkLockNoActivity);
    storeIndex("lockaftertime", cmbLockAfterTime);
    storeBox("LockWhenHide", chkLockWhenHide);
    storeBox("HideWhenLock", chkHideWhenLock);
    if (chkDisallowRecent->isChecked())
        store("Recent", QString());
    // close goes through done, which stops the capture and turns hot-key polling back on before
    // the host applies the new settings.
    close();
    m_host.applySettings(false);
}

void frmSetting::cmdDef_Click()
{
    QString question;
    inDialogLanguage([&question] { question = mdlLocalize::Translate(Msg::ResetSettingsQuestion); });
    // An answer of 0 is taken as a refusal, and the dialog stays open.
    if (api::AskQuestion(question, QString(), true, false, false, this) == 0)
        return;
    close();
    // The language chosen in the dialog is kept over the reset.
    store("Lang", m_language);
    SettingsDictionary &settings = mdlINI::Settings();
    QList<std::pair<QString, QVariant>> kept;
    for (const char *key : KeptOverReset) {
        const QString name = QString::fromLatin1(key);
        // Only keys that exist are kept, so a key absent before the reset stays at its default.
        if (settings.contains(name))
            kept.append({name, settings.value(name)});
    }
    // The reset runs between collecting and restoring the kept keys, and the host then applies the
    // settings with true.
    mdlINI::ResetSettings();
    for (const auto &[key, value] : kept)
        settings.set(key, value);
    m_host.applySettings(true);
}

void frmSetting::inDialogLanguage(const std::function<void()> &work)
{
    // m_texts exists only while the dialog shows a language other than the program's, so without
    // it the work runs in the program's language.
    if (m_texts)
        m_texts->use(work);
    else
        work();
}

void frmSetting::cmbLang_Click()
{
    if (cmbLang->currentIndex() < 0)
        return;
    m_language = cmbLang->currentData().toInt();
    m_texts.reset();
    // Returning to the program's language leaves m_texts empty, so texts come from the program's
    // own language.
    if (m_language != m_programLanguage)
        m_texts = std::make_unique<mdlLocalize::LanguageTexts>(m_language);
    // Form_Load reads the stored values again, so changes not yet applied return to the stored
    // ones.
    inDialogLanguage([this] { Form_Load(); });
    // Form_Load asked again whether the hot key is taken, so polling has to be restored once more.
    takeHotKeyBack();
    // The new texts are laid out as a dialog opened in that language would be, about the same
    // centre: the dialog stays where the user has it.
    const QPoint centre = frameGeometry().center();
    // The lists and boxes inside the group boxes ask for their new sizes through posted layout
    // requests: those run first, so that the size taken is the one of the new texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    adjustSize();
    // The move is the shift of the centre: a centre at (500, 400) before and (520, 410) after
    // moves the dialog by (-20, -10).
    move(pos() + centre - frameGeometry().center());
}

void frmSetting::pctSkin_Click()
{
    QStringList files;
    QString title;
    inDialogLanguage([&title] { title = mdlLocalize::Translate(Msg::SkinFileTitle); });
    // The file dialog opens in the folder of the current skin file. An empty result is a cancel
    // and leaves everything unchanged.
    const QString path = api::SelectFile(api::GetFolderPart(text("skinfile")), QString(), QString(), title, false,
                                         files, false, QString(), this);
    if (path.isEmpty())
        return;
    // A picked skin is stored and shown at once, before OK and even if the dialog is cancelled.
    store("skinfile", path);
    showSkin(path);
    m_host.refreshSkin();
}

void frmSetting::cmdEventsSound_Click()
{
    QStringList files;
    QString title;
    inDialogLanguage([&title] { title = mdlLocalize::Translate(Msg::SoundFileTitle); });
    // Only .wav files are offered. The path goes only into the box and is stored on OK.
    const QString path = api::SelectFile(api::GetFolderPart(text("eventssoundfile")), QString(),
                                         QStringLiteral("*.wav"), title, false, files);
    if (!path.isEmpty())
        txtEventsSound->setText(path);
}

void frmSetting::chkProxy_Click()
{
    const bool on = chkProxy->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtProxy, txtPort, txtLogin, txtPassword, lblPort, lblLogin,
                                                       lblPassword})
        w->setEnabled(on);
}

void frmSetting::chkUseHotkeys_Click()
{
    txtHotKey->setEnabled(chkUseHotkeys->isChecked());
}

void frmSetting::chkEventsSound_Click()
{
    txtEventsSound->setEnabled(chkEventsSound->isChecked());
    cmdEventsSound->setEnabled(chkEventsSound->isChecked());
}

void frmSetting::chkLockRestart_Click()
{
    if (chkLockRestart->isChecked())
        chkDisallowQuickPin->setChecked(true);
    chkDisallowQuickPin->setEnabled(!chkLockRestart->isChecked());
    CheckLevel();
}

void frmSetting::chkLockNoActivity_Click()
{
    cmbLockAfterTime->setEnabled(chkLockNoActivity->isChecked());
    CheckLevel();
}

void frmSetting::CheckLevel()
{
    // While flgLevel holds, cmbSesurityLevel_Click returns at once, so showing a level never
    // rewrites the boxes.
    flgLevel = true;
    std::array<bool, 7> boxes{};
    const std::array<QCheckBox *, 7> controls = lockBoxes();
    std::transform(controls.begin(), controls.end(), boxes.begin(), [](const QCheckBox *box) { return box->isChecked(); });
    // LevelOf's result is used directly as the list index.
    selectIndex(cmbSesurityLevel, LevelOf(boxes));
    flgLevel = false;
}

void frmSetting::cmbSesurityLevel_Click()
{
    // Each setChecked below fires CheckLevel through toggled, and this guard keeps those updates
    // from re-entering.
    if (flgLevel)
        return;
    const int level = cmbSesurityLevel->currentIndex();
    static const char *const keys[] = {"lockrestart",    "disallowquickpin", "disallowshortpasswords",
                                       "disallowRecent", "LockNoActivity",   "LockWhenHide",
                                       "HideWhenLock"};
    const std::array<QCheckBox *, 7> boxes = lockBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        switch (level) {
        case LevelHigh: boxes[i]->setChecked(true); break;
        // Medium ticks only the last three boxes: the inactivity lock and the two lock-or-hide
        // boxes.
        case LevelMedium: boxes[i]->setChecked(i >= 4); break;
        case LevelLow: boxes[i]->setChecked(false); break;
        // Custom brings back the boxes' stored values. If those match another level, CheckLevel
        // shows that level instead.
        case LevelCustom: boxes[i]->setChecked(flag(keys[i])); break;
        // With no level selected, the boxes are left as they are.
        default: return;
        }
    }
    // High caps the lock time at HighLevelLockAfter, so a longer time is lowered to that entry.
    if (level == LevelHigh && cmbLockAfterTime->currentIndex() > HighLevelLockAfter)
        cmbLockAfterTime->setCurrentIndex(HighLevelLockAfter);
}

void frmSetting::takeHotKeyBack()
{
    // Telling whether another program holds the combination lets go of the program's own grab:
    // the hot key works again while the dialog is open, unless the hot-key box is capturing.
    if (!tmrGetKey.isActive())
        m_host.setHotKeyPoll(true);
}

void frmSetting::setCapturing(bool on)
{
    // Repeated calls with the same state do nothing, so polling is switched only on a real change.
    if (on == tmrGetKey.isActive())
        return;
    if (on)
        tmrGetKey.start();
    else
        tmrGetKey.stop();
    // Host polling is off while capturing and on otherwise.
    m_host.setHotKeyPoll(!on);
}

void frmSetting::tmrGetKey_Timer()
{
    // Capture ends as soon as the box loses the focus or the dialog stops being the active window.
    if (focusWidget() != txtHotKey || !isActiveWindow()) {
        setCapturing(false);
        return;
    }
    const bool captured = m_host.captureHotKey(HotKey, HotShift, HotDbl, CaptureWindow);
    // The hot-key text is built inside the dialog's language so that its key names match the rest
    // of the dialog.
    inDialogLanguage([this, captured] {
        if (HotKey != 0) {
            txtHotKey->setText(m_host.hotKeyText(HotKey, HotShift, HotDbl, true));
            // The cursor moves to the end so that a long combination shows its last part.
            txtHotKey->end(false);
        }
        if (captured)
            ShowHotKeyTaken();
    });
}

void frmSetting::ShowHotKeyTaken()
{
    lblHotKeyTaken->setText(mdlLocalize::Translate(Msg::HotKeyTaken));
    // The notice shows only for a set key (HotKey nonzero) that the host reports as held by
    // another program.
    lblHotKeyTaken->setVisible(HotKey != 0 && m_host.hotKeyTaken(HotKey, HotShift, HotDbl));
}

void frmSetting::done(int result)
{
    tmrGetKey.stop();
    // Whatever route closes the dialog, m_unloaded makes the polling restore run once.
    if (!m_unloaded) {
        m_unloaded = true;
        m_host.setHotKeyPoll(true);
    }
    QDialog::done(result);
}

bool frmSetting::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtHotKey && event->type() == QEvent::FocusIn)
        setCapturing(true);
    if (watched == pctSkin && event->type() == QEvent::MouseButtonRelease)
        pctSkin_Click();
    // The mask stands for the stored password: the box is empty while it has the focus, and the
    // mask comes back when it is left untouched.
    if (watched == txtPassword && !m_proxyPasswordEdited && !text("Proxypassword").isEmpty()) {
        if (event->type() == QEvent::FocusIn)
            txtPassword->clear();
        else if (event->type() == QEvent::FocusOut)
            txtPassword->setText(PasswordMask);
    }
    // Every event still reaches the base filter, so the widgets handle their focus and clicks as
    // usual.
    return QDialog::eventFilter(watched, event);
}
