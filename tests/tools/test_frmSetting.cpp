/*
 * Tests frmSetting, the settings dialog, against a settings store held by a ModelContextGuard. A
 * fake desktop supplies message boxes, file dialogs and key state, and a RecordingHost logs every
 * call the dialog makes to the program. The fixture fills the store with the keys start-up
 * registers, and open() builds and shows the dialog, which reads the store as it loads. The tests
 * cover round trips of every key, Cancel and Defaults, the proxy password mask, hot-key polling
 * and capture, the security level and its seven lock boxes, live language switching and layout,
 * and the skin, sound and help buttons.
 */
#include "tools/frmSetting.h"

#include "database/ModelContext.h"
#include "foundation/RichText.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "platform/MessageBoxPresenter.h"

#include "common/FakeDesktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Records what the dialog asks of the program; a capture hands out the combination queued.
class RecordingHost : public SettingsDialogHost {
public:
    // Each on or off value the dialog passes to setHotKeyPoll, in order; tests compare whole
    // sequences such as true, false, true.
    QList<bool> poll;
    QList<bool> applied; // reopen flag of each apply
    int skinRefreshes = 0;
    QStringList help;
    // Counts every captureHotKey call, including those that found nothing queued.
    int captureCalls = 0;
    struct Combination {
        int key;
        int shift;
        double dbl;
    };
    // Combinations handed out one per captureHotKey call; an empty queue makes the call report no
    // capture.
    QList<Combination> captures;
    QList<Combination> taken; // combinations another program holds
    // Every combination the dialog asked hotKeyTaken about, so a test can count the checks.
    QList<Combination> takenAsked;

    void setHotKeyPoll(bool on) override { poll.append(on); }
    // Copies the next queued combination into the out-parameters and returns true. With the queue
    // empty it leaves them as they were and returns false. Every call must pass a window of 0.5.
    bool captureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window) override
    {
        ++captureCalls;
        EXPECT_EQ(window, 0.5);
        if (captures.isEmpty())
            return false;
        const Combination c = captures.takeFirst();
        hotKey = c.key;
        hotShift = c.shift;
        hotDbl = c.dbl;
        return true;
    }
    // Joins the values as "key/shift/dbl/speed" or ".../plain", so tests can read back what the
    // dialog showed: 81, 91, 0 with showSpeed gives "81/91/0/speed".
    QString hotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed) override
    {
        return QStringLiteral("%1/%2/%3/%4").arg(hotKey).arg(hotShift).arg(hotDbl).arg(showSpeed ? "speed" : "plain");
    }
    // Logs the question, then reports taken when all three fields equal an entry of taken; the
    // double is compared exactly.
    bool hotKeyTaken(int hotKey, int hotShift, double hotDbl) override
    {
        takenAsked.append({hotKey, hotShift, hotDbl});
        return std::any_of(taken.begin(), taken.end(), [&](const Combination &c) {
            return c.key == hotKey && c.shift == hotShift && c.dbl == hotDbl;
        });
    }
    void applySettings(bool reopen) override { applied.append(reopen); }
    void refreshSkin() override { ++skinRefreshes; }
    void showHelp(const QString &topic) override { help.append(topic); }
};

// The 34 keys of the dialog, each with a value other than its default, as text the settings file
// gives back. lockrestart is on, so the quick PIN is off with it.
const std::map<QString, QString> &nonDefaults()
{
    // Built once, on the first call; the round-trip test checks that it holds 34 keys.
    static const std::map<QString, QString> values{
        {QStringLiteral("Lang"), QStringLiteral("1")},
        {QStringLiteral("FontSize"), QStringLiteral("12")},
        {QStringLiteral("DblClick"), QStringLiteral("1")},
        {QStringLiteral("usehotkeys"), QStringLiteral("0")},
        {QStringLiteral("HotKey"), QStringLiteral("123")},
        {QStringLiteral("HotShift"), QStringLiteral("17")},
        {QStringLiteral("HotDbl"), QStringLiteral("0.25")},
        {QStringLiteral("autorun"), QStringLiteral("0")},
        {QStringLiteral("CheckUpdates"), QStringLiteral("0")},
        {QStringLiteral("Proxy"), QStringLiteral("1")},
        {QStringLiteral("ProxyServer"), QStringLiteral("10.1.2.3")},
        {QStringLiteral("ProxyPort"), QStringLiteral("3128")},
        {QStringLiteral("ProxyLogin"), QStringLiteral("jane")},
        {QStringLiteral("Proxypassword"), QStringLiteral("s3cret pw")},
        {QStringLiteral("eventssound"), QStringLiteral("0")},
        {QStringLiteral("eventssoundfile"), QStringLiteral("/sounds/bell.wav")},
        {QStringLiteral("showsupertagsicon"), QStringLiteral("0")},
        {QStringLiteral("showcopyselectionicon"), QStringLiteral("0")},
        {QStringLiteral("showcopylineicon"), QStringLiteral("1")},
        {QStringLiteral("skin"), QStringLiteral("0")},
        {QStringLiteral("randomskin"), QStringLiteral("1")},
        {QStringLiteral("skinfile"), QStringLiteral("/pictures/sea.jpg")},
        {QStringLiteral("AutoSave"), QStringLiteral("0")},
        {QStringLiteral("emptyline"), QStringLiteral("0")},
        {QStringLiteral("DeleteWithoutPrompt"), QStringLiteral("1")},
        {QStringLiteral("DefTags"), QStringLiteral("Alpha, Beta")},
        {QStringLiteral("lockrestart"), QStringLiteral("1")},
        {QStringLiteral("disallowquickpin"), QStringLiteral("1")},
        {QStringLiteral("disallowshortpasswords"), QStringLiteral("1")},
        {QStringLiteral("disallowRecent"), QStringLiteral("1")},
        {QStringLiteral("LockNoActivity"), QStringLiteral("0")},
        {QStringLiteral("lockaftertime"), QStringLiteral("7")},
        {QStringLiteral("LockWhenHide"), QStringLiteral("0")},
        {QStringLiteral("HideWhenLock"), QStringLiteral("0")}};
    return values;
}

class frmSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 0 is loaded so that every translated text compared below comes from the same
        // language.
        mdlLocalize::LoadLanguage(0);
        // What start-up registers, so that every key the dialog reads exists.
        const std::map<QString, QString> defaults{
            {QStringLiteral("Database"), QStringLiteral("/data/notes.kvl")},
            {QStringLiteral("Recent"), QStringLiteral("/data/notes.kvl\t/data/old.kvl")},
            {QStringLiteral("PasswordLayout"), QStringLiteral("2")},
            {QStringLiteral("LangH"), QStringLiteral("0")},
            {QStringLiteral("Lang"), QStringLiteral("0")},
            {QStringLiteral("FontSize"), QStringLiteral("8")},
            {QStringLiteral("DblClick"), QStringLiteral("0")},
            {QStringLiteral("usehotkeys"), QStringLiteral("1")},
            {QStringLiteral("HotKey"), QStringLiteral("81")},
            {QStringLiteral("HotShift"), QStringLiteral("91")},
            {QStringLiteral("HotDbl"), QStringLiteral("0")},
            {QStringLiteral("autorun"), QStringLiteral("1")},
            {QStringLiteral("CheckUpdates"), QStringLiteral("1")},
            {QStringLiteral("Proxy"), QStringLiteral("0")},
            {QStringLiteral("ProxyServer"), QStringLiteral("192.0.2.1")},
            {QStringLiteral("ProxyPort"), QStringLiteral("8080")},
            {QStringLiteral("ProxyLogin"), QString()},
            {QStringLiteral("Proxypassword"), QString()},
            {QStringLiteral("eventssound"), QStringLiteral("1")},
            {QStringLiteral("eventssoundfile"), QStringLiteral("/program/event.wav")},
            {QStringLiteral("showsupertagsicon"), QStringLiteral("1")},
            {QStringLiteral("showcopyselectionicon"), QStringLiteral("1")},
            {QStringLiteral("showcopylineicon"), QStringLiteral("0")},
            {QStringLiteral("skin"), QStringLiteral("1")},
            {QStringLiteral("randomskin"), QStringLiteral("0")},
            {QStringLiteral("skinfile"), QStringLiteral("/program/skin/1.jpg")},
            {QStringLiteral("AutoSave"), QStringLiteral("1")},
            {QStringLiteral("emptyline"), QStringLiteral("1")},
            {QStringLiteral("DeleteWithoutPrompt"), QStringLiteral("0")},
            {QStringLiteral("DefTags"), QStringLiteral("Work, Home")},
            {QStringLiteral("lockrestart"), QStringLiteral("0")},
            {QStringLiteral("disallowquickpin"), QStringLiteral("0")},
            {QStringLiteral("disallowshortpasswords"), QStringLiteral("0")},
            {QStringLiteral("disallowRecent"), QStringLiteral("0")},
            {QStringLiteral("LockNoActivity"), QStringLiteral("1")},
            {QStringLiteral("lockaftertime"), QStringLiteral("4")},
            {QStringLiteral("LockWhenHide"), QStringLiteral("1")},
            {QStringLiteral("HideWhenLock"), QStringLiteral("1")}};
        // Writes each default into the store. Keys the dialog never shows, such as Database,
        // Recent and PasswordLayout, also take part in snapshots.
        for (const auto &[key, value] : defaults)
            store.settings().set(key, value);
    }
    void TearDown() override
    {
        // The dialog may have deleted itself on closing; the QPointer then yields null and delete
        // does nothing. Language 0 is reloaded because some tests switch the program's language.
        delete form.data();
        mdlLocalize::LoadLanguage(0);
    }

    void open()
    {
        // The dialog gets the host at construction and reads the store while it is built and
        // shown; the round-trip test checks that loading writes nothing.
        form = new frmSetting(host);
        form->show();
    }
    // Copies every key of the store with its text, so a comparison catches added, removed and
    // changed keys alike.
    [[nodiscard]] std::map<QString, QString> snapshot() const
    {
        std::map<QString, QString> all;
        for (const QString &key : store.settings().keys())
            all[key] = store.settings().text(key);
        return all;
    }
    [[nodiscard]] QString setting(const char *key) const { return store.settings().text(QString::fromLatin1(key)); }
    void set(const char *key, const QString &value) { store.settings().set(QString::fromLatin1(key), value); }
    // The user picks a level from the list.
    void chooseLevel(int level)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks;
        // emitting it by hand makes the dialog react as it would to a pick.
        form->cmbSesurityLevel->setCurrentIndex(level);
        emit form->cmbSesurityLevel->activated(level);
    }
    // Box order as LevelOf takes it: restart on lock, no quick PIN, no short passwords, no recent
    // list, lock when idle, lock when hidden, hide when locked.
    [[nodiscard]] std::array<bool, 7> lockBoxes() const
    {
        return {form->chkLockRestart->isChecked(),    form->chkDisallowQuickPin->isChecked(),
                form->chkDisallowShortPasswords->isChecked(), form->chkDisallowRecent->isChecked(),
                form->chkLockNoActivity->isChecked(), form->chkLockWhenHide->isChecked(),
                form->chkHideWhenLock->isChecked()};
    }

    TestSupport::FakeDesktop desktop;
    ModelContextGuard ctx;
    SettingsStore &store = ctx->settings;
    RecordingHost host;
    QPointer<frmSetting> form;
};

TEST_F(frmSettingTest, EveryKeyRoundTripsThroughOkUntouched)
{
    for (const auto &[key, value] : nonDefaults())
        store.settings().set(key, value);
    // before includes the start-up keys too, so any write to them would show up as well.
    const std::map<QString, QString> before = snapshot();
    open();
    EXPECT_EQ(snapshot(), before) << "loading the dialog changed a setting";
    // A stored proxy password is shown only as six mask characters.
    EXPECT_EQ(form->txtPassword->text(), QStringLiteral("******"));
    // OK writes every control back, and each key must come back as its non-default text.
    form->cmdOK->click();
    std::map<QString, QString> after = snapshot();
    // "disallowRecent" is on: OK empties the recent list and touches nothing else.
    EXPECT_EQ(after[QStringLiteral("Recent")], QString());
    // Putting Recent back into the copy lets the final comparison show that nothing else changed.
    after[QStringLiteral("Recent")] = before.at(QStringLiteral("Recent"));
    for (const auto &[key, value] : nonDefaults())
        EXPECT_EQ(after[key], value) << key.toStdString();
    EXPECT_EQ(after, before);
    // One apply, without reopening.
    EXPECT_EQ(host.applied, QList<bool>{false});
    EXPECT_EQ(nonDefaults().size(), 34U);
}

TEST_F(frmSettingTest, DefaultsRoundTripAndCancelWritesNothing)
{
    const std::map<QString, QString> before = snapshot();
    open();
    // An empty stored proxy password shows an empty box, not the mask.
    EXPECT_EQ(form->txtPassword->text(), QString());
    // The box text comes from hotKeyText with the stored 81, 91, 0 and showSpeed true.
    EXPECT_EQ(form->txtHotKey->text(), QStringLiteral("81/91/0/speed"));
    // The default lock boxes, {0,0,0,0,1,1,1}, give the medium level.
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelMedium);
    form->chkAutorun->setChecked(false);
    form->txtLogin->setText(QStringLiteral("someone"));
    // Edits made before Cancel must reach neither the store nor the host.
    form->cmdCancel->click();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(host.applied.isEmpty());
    // After Cancel the dialog may be either deleted or only hidden, and both pass.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
}

TEST_F(frmSettingTest, OkStoresWhatTheUserChanged)
{
    open();
    form->chkAutorun->setChecked(false);
    // Spaces around the login are trimmed on OK.
    form->txtLogin->setText(QStringLiteral("  jane  "));
    // txtFontsize is an editable combo box, and the typed text is what gets stored.
    form->txtFontsize->setEditText(QStringLiteral("14"));
    form->cmbDblClick->setCurrentIndex(1);
    form->txtTags->setText(QStringLiteral("Bank, Mail"));
    // Hot-key fields set directly on the dialog are written on OK, with HotDbl rounded to two
    // decimals: 0.456 becomes 0.46.
    form->HotKey = 17;
    form->HotShift = 0;
    form->HotDbl = 0.456;
    form->cmdOK->click();
    EXPECT_EQ(setting("autorun"), QStringLiteral("0"));
    EXPECT_EQ(setting("ProxyLogin"), QStringLiteral("jane"));
    EXPECT_EQ(setting("FontSize"), QStringLiteral("14"));
    EXPECT_EQ(setting("DblClick"), QStringLiteral("1"));
    EXPECT_EQ(setting("DefTags"), QStringLiteral("Bank, Mail"));
    EXPECT_EQ(setting("HotKey"), QStringLiteral("17"));
    EXPECT_EQ(setting("HotShift"), QStringLiteral("0"));
    EXPECT_EQ(setting("HotDbl"), QStringLiteral("0.46"));
    // disallowRecent is off by default, so the recent list is kept.
    EXPECT_EQ(setting("Recent"), QStringLiteral("/data/notes.kvl\t/data/old.kvl"));
}

TEST_F(frmSettingTest, TickingDisallowRecentEmptiesTheRecentList)
{
    open();
    form->chkDisallowRecent->setChecked(true);
    form->cmdOK->click();
    EXPECT_EQ(setting("disallowRecent"), QStringLiteral("1"));
    EXPECT_EQ(setting("Recent"), QString());
}

TEST_F(frmSettingTest, AListWithoutSelectionKeepsTheStoredIndex)
{
    set("lockaftertime", QStringLiteral("25"));
    set("DblClick", QStringLiteral("-3"));
    // Stored 25 matches no item of the idle-time list, so its index is -1, and -3 is no index
    // either. A list without a selection must leave its stored value as it was.
    open();
    EXPECT_EQ(form->cmbLockAfterTime->currentIndex(), -1);
    form->cmdOK->click();
    EXPECT_EQ(setting("lockaftertime"), QStringLiteral("25"));
    EXPECT_EQ(setting("DblClick"), QStringLiteral("-3"));
}

TEST_F(frmSettingTest, TheProxyPasswordIsNeverShownNorSavedAsItsMask)
{
    set("Proxy", QStringLiteral("1"));
    set("Proxypassword", QStringLiteral("hunter2"));
    open();
    form->activateWindow();
    // The focus changes below need the dialog to be the active window, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->txtPassword->text(), QStringLiteral("******"));
    EXPECT_EQ(form->txtPassword->echoMode(), QLineEdit::Password);
    // Visiting the box without typing keeps the stored password and brings the mask back.
    form->txtPassword->setFocus();
    // Focus clears the box, so typing starts from empty.
    EXPECT_EQ(form->txtPassword->text(), QString());
    form->txtLogin->setFocus();
    EXPECT_EQ(form->txtPassword->text(), QStringLiteral("******"));
    form->cmdOK->click();
    EXPECT_EQ(setting("Proxypassword"), QStringLiteral("hunter2"));

    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->txtPassword->setFocus();
    // Text with spaces around it is shown as typed, then stored trimmed on OK.
    QTest::keyClicks(form->txtPassword, QStringLiteral(" new pass "));
    form->txtLogin->setFocus();
    EXPECT_EQ(form->txtPassword->text(), QStringLiteral(" new pass "));
    form->cmdOK->click();
    EXPECT_EQ(setting("Proxypassword"), QStringLiteral("new pass"));
}

TEST_F(frmSettingTest, EveryWayOfClosingTurnsTheHotKeyPollBackOn)
{
    // Five ways to close: OK, Cancel, the close box, Escape, and Defaults clicked while the fake
    // desktop reports key 16 down, the path that resets without asking.
    const std::vector<std::function<void(frmSetting &)>> closers{
        [](frmSetting &f) { f.cmdOK->click(); },
        [](frmSetting &f) { f.cmdCancel->click(); },
        [](frmSetting &f) { f.close(); },
        [](frmSetting &f) { QTest::keyClick(&f, Qt::Key_Escape); },
        [this](frmSetting &f) {
            // Key 16 is down only around the click, so later iterations see no key held.
            desktop.input->keysDown = {16};
            f.cmdDef->click();
            desktop.input->keysDown.clear();
        }};
    for (size_t i = 0; i < closers.size(); ++i) {
        host.poll.clear();
        open();
        // The hot key stays on while the dialog is open; here the hot-key box captures.
        ASSERT_EQ(host.poll, QList<bool>{true}) << i;
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->txtHotKey->setFocus();
        ASSERT_EQ(host.poll, (QList<bool>{true, false})) << i;
        // Whichever way the dialog closes, the poll must end on, after the hot-key box turned it
        // off when it took the focus.
        closers[i](*form);
        EXPECT_EQ(host.poll, (QList<bool>{true, false, true})) << i;
        EXPECT_FALSE(form->isVisible()) << i;
        // Deletes the closed dialog before the next iteration opens a new one; a null QPointer
        // makes this do nothing.
        delete form.data();
    }
}

TEST_F(frmSettingTest, DefaultsWithShiftResetAllButFiveKeysWithoutAsking)
{
    for (const auto &[key, value] : nonDefaults())
        store.settings().set(key, value);
    open();
    // With key 16 down, Defaults shows no message box and asks the host to apply with reopen true.
    desktop.input->keysDown = {16};
    form->cmdDef->click();
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
    EXPECT_EQ(host.applied, QList<bool>{true});
    // After the reset only these five keys remain, so the dialog removes every other key rather
    // than writing defaults. Lang keeps the 1 set from nonDefaults.
    const std::map<QString, QString> kept{{QStringLiteral("Database"), QStringLiteral("/data/notes.kvl")},
                                          {QStringLiteral("Recent"), QStringLiteral("/data/notes.kvl\t/data/old.kvl")},
                                          {QStringLiteral("PasswordLayout"), QStringLiteral("2")},
                                          {QStringLiteral("Lang"), QStringLiteral("1")},
                                          {QStringLiteral("LangH"), QStringLiteral("0")}};
    EXPECT_EQ(snapshot(), kept);
}

TEST_F(frmSettingTest, DefaultsAnsweredNoChangeNothing)
{
    const std::map<QString, QString> before = snapshot();
    // The fake message box answers No to the first question.
    desktop.boxes->answers = {MessageBoxAnswer::No};
    open();
    form->cmdDef->click();
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown.first().text, mdlLocalize::Translate(Msg::ResetSettingsQuestion));
    // The question stands over the dialog that asks it.
    EXPECT_EQ(desktop.boxes->shown.first().owner, form.data());
    // Answering No keeps the dialog open and leaves the store and the host untouched.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(host.applied.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(frmSettingTest, ControlsAreGreyedByTheirBoxes)
{
    open();
    const QList<QWidget *> proxy{form->txtProxy, form->txtPort,  form->txtLogin,   form->txtPassword,
                                 form->lblPort,  form->lblLogin, form->lblPassword};
    // Going on, off, then on again checks both greying and re-enabling, each from the opposite
    // state.
    for (const bool on : {true, false, true}) {
        form->chkProxy->setChecked(on);
        for (QWidget *w : proxy)
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        form->chkEventsSound->setChecked(on);
        EXPECT_EQ(form->txtEventsSound->isEnabled(), on);
        EXPECT_EQ(form->cmdEventsSound->isEnabled(), on);
        form->chkUseHotkeys->setChecked(on);
        EXPECT_EQ(form->txtHotKey->isEnabled(), on);
    }
}

TEST(SecurityLevel, FollowsTheSevenLockBoxes)
{
    struct Row {
        std::array<bool, 7> boxes;
        int level;
    };
    // Only three patterns name a level: all seven on, the last three on, or none on. Every other
    // pattern is custom, including one box short of high and a single box on its own.
    const Row rows[] = {{{1, 1, 1, 1, 1, 1, 1}, frmSetting::LevelHigh},
                        {{0, 0, 0, 0, 1, 1, 1}, frmSetting::LevelMedium},
                        {{0, 0, 0, 0, 0, 0, 0}, frmSetting::LevelLow},
                        {{1, 1, 1, 1, 1, 1, 0}, frmSetting::LevelCustom},
                        {{0, 0, 0, 1, 1, 1, 1}, frmSetting::LevelCustom},
                        {{0, 0, 0, 0, 1, 0, 1}, frmSetting::LevelCustom},
                        {{1, 0, 0, 0, 0, 0, 0}, frmSetting::LevelCustom},
                        {{0, 0, 0, 0, 0, 0, 1}, frmSetting::LevelCustom}};
    for (const Row &row : rows)
        EXPECT_EQ(frmSetting::LevelOf(row.boxes), row.level);
}

TEST_F(frmSettingTest, ChoosingALevelSetsTheBoxes)
{
    set("lockaftertime", QStringLiteral("8"));
    open();
    // High ticks all seven boxes and picks idle index 4. It also greys the quick PIN box, since
    // restart on lock is ticked.
    chooseLevel(frmSetting::LevelHigh);
    EXPECT_EQ(lockBoxes(), (std::array<bool, 7>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(form->cmbLockAfterTime->currentIndex(), 4);
    EXPECT_FALSE(form->chkDisallowQuickPin->isEnabled());

    // Low clears every box and greys the idle-time list, because lock when idle is off.
    chooseLevel(frmSetting::LevelLow);
    EXPECT_EQ(lockBoxes(), (std::array<bool, 7>{}));
    EXPECT_FALSE(form->cmbLockAfterTime->isEnabled());
    EXPECT_TRUE(form->chkDisallowQuickPin->isEnabled());

    chooseLevel(frmSetting::LevelMedium);
    EXPECT_EQ(lockBoxes(), (std::array<bool, 7>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(form->cmbLockAfterTime->isEnabled());

    // After the user has picked index 3, choosing High again keeps 3 instead of setting 4.
    form->cmbLockAfterTime->setCurrentIndex(3);
    chooseLevel(frmSetting::LevelHigh);
    EXPECT_EQ(form->cmbLockAfterTime->currentIndex(), 3);
    // Seven ticked boxes stay the high level whatever the idle time.
    form->cmbLockAfterTime->setCurrentIndex(9);
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelHigh);

    // Clearing a box leaves the high level; ticking it again comes back.
    form->chkLockWhenHide->setChecked(false);
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelCustom);
    form->chkLockWhenHide->setChecked(true);
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelHigh);

    // The custom level brings back the boxes the dialog was loaded with: the defaults, level 1.
    form->chkLockWhenHide->setChecked(false);
    chooseLevel(frmSetting::LevelCustom);
    EXPECT_EQ(lockBoxes(), (std::array<bool, 7>{0, 0, 0, 0, 1, 1, 1}));
    // The restored boxes form the medium pattern, so the list shows medium rather than custom.
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelMedium);
}

TEST_F(frmSettingTest, RestartWhenLockTicksAndGreysTheQuickPinBox)
{
    open();
    form->chkLockRestart->setChecked(true);
    // Ticking restart on lock also ticks and greys the quick PIN box. Unticking it ungreys the box
    // but leaves it ticked, so {0,1,0,0,1,1,1} is custom.
    EXPECT_TRUE(form->chkDisallowQuickPin->isChecked());
    EXPECT_FALSE(form->chkDisallowQuickPin->isEnabled());
    form->chkLockRestart->setChecked(false);
    EXPECT_TRUE(form->chkDisallowQuickPin->isChecked());
    EXPECT_TRUE(form->chkDisallowQuickPin->isEnabled());
    EXPECT_EQ(form->cmbSesurityLevel->currentIndex(), frmSetting::LevelCustom);
}

// A language chosen relabels the dialog at once, and only the dialog: the program's texts and the
// stored choice wait for OK.
TEST_F(frmSettingTest, ChangingTheLanguageRelabelsTheDialogAtOnceAndDropsUnappliedEdits)
{
    QString russianLevels;
    // LanguageTexts(1).use runs the lambda with language 1's texts; the English text read next
    // shows the loaded language is unchanged.
    mdlLocalize::LanguageTexts(1).use([&russianLevels] { russianLevels = mdlLocalize::Translate(Msg::StrengthLevels); });
    const QString englishLevels = mdlLocalize::Translate(Msg::StrengthLevels);
    ASSERT_NE(russianLevels, englishLevels);
    open();
    ASSERT_GE(form->cmbLang->count(), 2);
    const QString englishTitle = form->windowTitle();
    form->chkAutorun->setChecked(false);
    // Picking language 1 relabels the dialog at once, without writing Lang and without changing
    // the program's texts.
    form->cmbLang->setCurrentIndex(1);
    EXPECT_EQ(setting("Lang"), QStringLiteral("0"));
    EXPECT_EQ(mdlLocalize::Translate(Msg::StrengthLevels), englishLevels);
    EXPECT_NE(form->windowTitle(), englishTitle);
    // The level list's first item is the first space-separated word of the StrengthLevels text.
    EXPECT_EQ(form->cmbSesurityLevel->itemText(0), russianLevels.split(u' ').first());
    // The lists are rebuilt with all their items: 13 font sizes and 11 idle times.
    EXPECT_EQ(form->txtFontsize->count(), 13);
    EXPECT_EQ(form->cmbLockAfterTime->count(), 11);
    // The relabelled dialog reloads from the store, so the unticked autorun box is ticked again.
    EXPECT_TRUE(form->chkAutorun->isChecked());
    EXPECT_EQ(form->cmbLang->currentIndex(), 1);
}

// Closing the dialog without OK leaves the language stored as it was; OK and the defaults store
// the one chosen, for the program to take up. The dialog itself never changes the program's
// language, and asks its question about the defaults in its own.
TEST_F(frmSettingTest, OnlyOkAndTheDefaultsKeepALanguageChosenInTheDialog)
{
    const QString english = mdlLocalize::Translate(Msg::ResetSettingsQuestion);
    QString russian;
    mdlLocalize::LanguageTexts(1).use([&russian] { russian = mdlLocalize::Translate(Msg::ResetSettingsQuestion); });
    struct Case {
        const char *how;
        std::function<void(frmSetting &)> close;
        const char *lang;
    };
    const Case cases[] = {
        {"Cancel", [](frmSetting &f) { f.cmdCancel->click(); }, "0"},
        {"close box", [](frmSetting &f) { f.close(); }, "0"},
        {"OK", [](frmSetting &f) { f.cmdOK->click(); }, "1"},
        {"defaults", [](frmSetting &f) { f.cmdDef->click(); }, "1"},
    };
    // Every question is answered Yes, so Defaults resets and closes.
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts with language 0 both loaded and stored.
        mdlLocalize::LoadLanguage(0);
        set("Lang", QStringLiteral("0"));
        open();
        form->cmbLang->setCurrentIndex(1);
        desktop.boxes->shown.clear();
        c.close(*form);
        EXPECT_EQ(setting("Lang"), QString::fromLatin1(c.lang));
        EXPECT_EQ(mdlLocalize::Translate(Msg::ResetSettingsQuestion), english);
        QStringList asked;
        for (const FakeMessageBoxPresenter::Shown &box : desktop.boxes->shown)
            asked.append(box.text);
        // Only the Defaults case shows a box, and its text is the language-1 one.
        EXPECT_EQ(asked, QLatin1String(c.how) == QLatin1String("defaults") ? QStringList{russian} : QStringList());
        delete form.data();
    }
}

TEST_F(frmSettingTest, ALanguageChosenInTheOpenDialogLaysItOutAsAFreshDialogInThatLanguage)
{
    open();
    // Processing events lets layout and resizing settle before sizes are read.
    QCoreApplication::processEvents();
    ASSERT_GE(form->cmbLang->count(), 2);
    const int englishWidth = form->width();
    const QPoint centre = form->frameGeometry().center();
    form->cmbLang->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // The longer texts widen the dialog instead of squeezing its lists and boxes, to both sides
    // alike: it keeps its centre.
    EXPECT_GT(form->width(), englishWidth);
    EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 1)
        << form->frameGeometry().center().x() << " against " << centre.x();
    // The size hints of the switched dialog and of two of its lists must equal those of a dialog
    // opened in language 1 from the start.
    const QSize switchedHint = form->sizeHint();
    const QSize levelHint = form->cmbSesurityLevel->sizeHint();
    const QSize clickHint = form->cmbDblClick->sizeHint();
    delete form.data();

    // A dialog opened in that language.
    set("Lang", QStringLiteral("1"));
    // Storing Lang 1 and loading language 1 makes the new dialog start in that language.
    mdlLocalize::LoadLanguage(1);
    open();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->cmbLang->currentIndex(), 1);
    EXPECT_EQ(switchedHint, form->sizeHint());
    EXPECT_EQ(levelHint, form->cmbSesurityLevel->sizeHint());
    EXPECT_EQ(clickHint, form->cmbDblClick->sizeHint());
}

// In each language the lists show their longest item whole, and a dialog switched to a language
// and back takes the size it has in that language.
TEST_F(frmSettingTest, ListsFitTheirItemsAndTheDialogTakesTheSizeOfItsLanguage)
{
    open();
    QCoreApplication::processEvents();
    const QSize english = form->size();
    int measured = 0;
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        form->cmbLang->setCurrentIndex(form->cmbLang->findData(language));
        QCoreApplication::processEvents();
        // Each list's edit field, as the style computes it, must be at least as wide as every
        // item's text in pixels.
        for (QComboBox *list : {form->cmbSesurityLevel, form->cmbLockAfterTime, form->cmbDblClick}) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            const int field =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
            for (int i = 0; i < list->count(); ++i) {
                EXPECT_GE(field, list->fontMetrics().horizontalAdvance(list->itemText(i)))
                    << list->objectName().toStdString() << ": " << list->itemText(i).toStdString();
                ++measured;
            }
        }
    }
    // Two passes over lists of at least 4, 11 and 2 items give at least 34 measurements, proving
    // the loops ran.
    EXPECT_GE(measured, 2 * (4 + 11 + 2));
    // Switching to language 1 and back to 0 returns the dialog to its first size.
    EXPECT_EQ(form->size(), english);
}

// The hot-key box captures only while it has the keyboard, and only then is the window's hot key
// off: the dialog open leaves it on, so that a locked window can always be brought back.
TEST_F(frmSettingTest, TheHotKeyBoxCapturesOnlyWhileItHasTheFocus)
{
    open();
    // Opening turns the poll on once.
    EXPECT_EQ(host.poll, QList<bool>{true});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->txtLogin->setFocus();
    // A tick while another control has the focus stops the capture timer without trying to
    // capture.
    form->tmrGetKey_Timer();
    EXPECT_FALSE(form->tmrGetKey.isActive());
    EXPECT_EQ(host.captureCalls, 0);

    form->txtHotKey->setFocus();
    // Focusing the hot-key box starts the timer and turns the poll off.
    EXPECT_TRUE(form->tmrGetKey.isActive());
    EXPECT_EQ(host.poll, (QList<bool>{true, false}));
    form->txtFontsize->setFocus();
    // Once the box has lost the focus, the next tick stops the timer and turns the poll back on.
    form->tmrGetKey_Timer();
    EXPECT_FALSE(form->tmrGetKey.isActive());
    EXPECT_EQ(host.poll, (QList<bool>{true, false, true}));
    EXPECT_EQ(host.captureCalls, 0);

    form->txtHotKey->setFocus();
    EXPECT_TRUE(form->tmrGetKey.isActive());
    host.captures = {{17, 0, 0.2}};
    // A queued capture is shown through hotKeyText with the caret at the end. The next tick finds
    // the queue empty but still calls capture, which makes 2 calls.
    form->tmrGetKey_Timer();
    EXPECT_EQ(form->txtHotKey->text(), QStringLiteral("17/0/0.2/speed"));
    EXPECT_EQ(form->txtHotKey->cursorPosition(), form->txtHotKey->text().size());
    form->tmrGetKey_Timer();
    EXPECT_EQ(host.captureCalls, 2);
    // OK stores the captured combination.
    form->cmdOK->click();
    EXPECT_EQ(setting("HotKey"), QStringLiteral("17"));
    EXPECT_EQ(setting("HotShift"), QStringLiteral("0"));
    EXPECT_EQ(setting("HotDbl"), QStringLiteral("0.2"));
}

// Below the hot-key box a note says when another program holds the combination shown: at load
// and after each capture, in the dialog's language.
TEST_F(frmSettingTest, TheNoteSaysWhenAnotherProgramHoldsTheHotKey)
{
    // The stored combination 81, 91, 0 is marked taken, so the note shows from loading onwards.
    host.taken = {{81, 91, 0}};
    open();
    EXPECT_TRUE(form->lblHotKeyTaken->isVisibleTo(form));
    EXPECT_EQ(form->lblHotKeyTaken->text(), mdlLocalize::Translate(Msg::HotKeyTaken));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->txtHotKey->setFocus();
    // Each capture sets the note from its own combination, so the note both shows and hides.
    const struct {
        RecordingHost::Combination captured;
        bool noted;
    } captures[] = {{{69, 17, 0}, false}, {{81, 91, 0}, true}, {{17, 0, 0.2}, false}};
    int checked = 0;
    for (const auto &c : captures) {
        host.captures = {c.captured};
        form->tmrGetKey_Timer();
        EXPECT_EQ(form->lblHotKeyTaken->isVisibleTo(form), c.noted) << c.captured.key;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    // A tick that captures nothing asks nothing.
    const qsizetype asked = host.takenAsked.size();
    form->tmrGetKey_Timer();
    EXPECT_EQ(host.takenAsked.size(), asked);
    // Four questions in all: one at load and one for each of the three captures.
    EXPECT_EQ(asked, 4);

    const QString english = form->lblHotKeyTaken->text();
    // Switching the program's texts to language 1 and capturing again translates the note anew.
    mdlLocalize::LoadLanguage(1);
    host.captures = {{81, 91, 0}};
    form->tmrGetKey_Timer();
    EXPECT_EQ(form->lblHotKeyTaken->text(), mdlLocalize::Translate(Msg::HotKeyTaken));
    EXPECT_NE(form->lblHotKeyTaken->text(), english);
}

TEST_F(frmSettingTest, ChoosingASkinStoresAndAppliesItAtOnce)
{
    desktop.fileDialogs->answers = {{QStringLiteral("/pictures/forest.jpg")}};
    open();
    // Clicking the skin picture opens a file dialog that the fake answers. The choice is stored
    // and applied at once, and Cancel does not undo it.
    QTest::mouseClick(form->pctSkin, Qt::LeftButton);
    EXPECT_EQ(setting("skinfile"), QStringLiteral("/pictures/forest.jpg"));
    EXPECT_EQ(host.skinRefreshes, 1);
    form->cmdCancel->click();
    EXPECT_EQ(setting("skinfile"), QStringLiteral("/pictures/forest.jpg"));
}

TEST_F(frmSettingTest, TheSoundButtonFillsTheBoxAndHelpOpensTheSettingsTopic)
{
    desktop.fileDialogs->answers = {{QStringLiteral("/sounds/chime.wav")}};
    open();
    // The sound button only fills the box; the store keeps the old file until OK.
    form->cmdEventsSound->click();
    ASSERT_EQ(desktop.fileDialogs->requests.size(), 1);
    EXPECT_EQ(form->txtEventsSound->text(), QStringLiteral("/sounds/chime.wav"));
    EXPECT_EQ(setting("eventssoundfile"), QStringLiteral("/program/event.wav"));
    form->cmdHelp->click();
    // Help asks the host for the Settings topic.
    EXPECT_EQ(host.help, QStringList{QStringLiteral("Settings")});
}

TEST(HotKeyNotice, OnlyAWaylandSessionWithoutX11)
{
    // Decided from the platform name alone: wayland and wayland-egl count as unavailable, while
    // xcb and offscreen do not.
    EXPECT_TRUE(frmSetting::HotKeyUnavailable(QStringLiteral("wayland")));
    EXPECT_TRUE(frmSetting::HotKeyUnavailable(QStringLiteral("wayland-egl")));
    EXPECT_FALSE(frmSetting::HotKeyUnavailable(QStringLiteral("xcb")));
    EXPECT_FALSE(frmSetting::HotKeyUnavailable(QStringLiteral("offscreen")));
}

} // namespace
// In either language the proxy server box takes a host name, the sound box a path, the login box a dozen characters
// and the password box the mask of a stored password, each with room to its frame.
TEST_F(frmSettingTest, TheProxyAndSoundBoxesHoldAHostNameAPasswordMaskAndAPathInEveryLanguage)
{
    set("Proxy", QStringLiteral("1"));
    set("Proxypassword", QStringLiteral("stored"));
    open();
    QCoreApplication::processEvents();
    int reached = 0;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        form->cmbLang->setCurrentIndex(language);
        QCoreApplication::processEvents();
        const QFontMetrics metrics = form->txtProxy->fontMetrics();
        // The mask character as the style draws it in a password box, so the width check uses the
        // real glyph.
        const QChar mask(form->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form->txtPassword));
        // Frame, margins and caret of a line edit.
        const int room = 12;
        EXPECT_GE(form->txtProxy->width(), metrics.horizontalAdvance(QStringLiteral("proxy.example.org")) + room);
        EXPECT_GE(form->txtPort->width(), metrics.horizontalAdvance(QStringLiteral("65535")) + room);
        // Twelve zeros stand for a dozen login characters, and six mask characters for the mask of
        // the stored password.
        EXPECT_GE(form->txtLogin->width(), metrics.horizontalAdvance(QString(12, u'0')) + room);
        EXPECT_GE(form->txtPassword->width(), metrics.horizontalAdvance(QString(6, mask)) + room);
        // The sound file's box shows a path of the program's folder.
        EXPECT_GE(form->txtEventsSound->width(), metrics.horizontalAdvance(QStringLiteral("/usr/lib/korvanlet/event.wav")) + room);
        ++reached;
    }
    // Both languages were checked.
    EXPECT_EQ(reached, 2);
}
