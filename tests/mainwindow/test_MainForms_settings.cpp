#include "mainwindow/MainForms.h"

#include "app/AppContext.h"
#include "app/mdlMain.h"
#include "database/DatabaseState.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "tools/frmSetting.h"

#include "common/FakeDesktop.h"
#include "app/mdlMain_lifecycle.h"

#include <QAction>
#include <QPointer>
#include <QUrl>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The program's forms with the real main window: its menu opens the one settings dialog, beside
// which the window's hot key stays on.
class FormsSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        store.settings().set(QStringLiteral("autorun"), 1);
        store.settings().set(QStringLiteral("usehotkeys"), 1);
        forms.LoadMainWindow();
    }
    void TearDown() override
    {
        forms.UnloadAllForms();
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    MainState &state = ctx->main;
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    MainForms forms;
};

TEST_F(FormsSettings, TheMenuOpensOneDialogBesideWhichTheHotKeyStaysOn)
{
    frmMain *window = forms.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->tmrHotKey.isActive());
    EXPECT_EQ(forms.settingsDialog(), nullptr);

    window->Menus->mnuSettings->trigger();
    frmSetting *dialog = forms.settingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(window->tmrHotKey.isActive());
    ASSERT_TRUE(dialog->chkAutorun->isChecked());
    dialog->chkAutorun->setChecked(false);

    // Again from the menu: the same dialog comes to the front with its edit.
    window->Menus->mnuSettings->trigger();
    EXPECT_EQ(forms.settingsDialog(), dialog);
    EXPECT_FALSE(dialog->chkAutorun->isChecked());

    dialog->cmdHelp->click();
    ASSERT_EQ(desktop.shell->opened.size(), 1);
    EXPECT_EQ(desktop.shell->opened.first().fragment(), QStringLiteral("Settings"));

    dialog->cmdCancel->click();
    EXPECT_TRUE(window->tmrHotKey.isActive());
    EXPECT_EQ(store.settings().text(QStringLiteral("autorun")), QStringLiteral("1"));
}

// The hot-key box of the dialog gives the window's grabbed hot key back while it captures, so
// that the combination can be captured again; the open dialog says when another program holds
// it. Otherwise, and once the dialog is closed, the window holds its hot key.
TEST_F(FormsSettings, TheDialogGivesTheGrabBackAndNamesACombinationAnotherProgramHolds)
{
    for (const auto &[key, value] : {std::pair{"usehotkeys", 1}, {"HotKey", 81}, {"HotShift", 91}, {"HotDbl", 0}})
        store.settings().set(QString::fromLatin1(key), value);
    FakeDesktopInput &input = *desktop.input;
    input.grabAnswer = HotKeyGrabber::Grab::Held;
    frmMain *window = forms.window();
    // The window takes the settings up where they change: here, as the dialog's close does.
    forms.setHotKeyPoll(true);
    ASSERT_EQ(input.held, (std::pair{81, 91}));

    window->Menus->mnuSettings->trigger();
    QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(input.held, (std::pair{81, 91}));
    EXPECT_FALSE(dialog->lblHotKeyTaken->isVisibleTo(dialog));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->txtHotKey->setFocus();
    EXPECT_EQ(input.held, (std::pair{0, 0}));
    QTest::qWait(50);
    EXPECT_EQ(input.held, (std::pair{0, 0}));
    dialog->cmdCancel->click();
    EXPECT_EQ(input.held, (std::pair{81, 91}));
    // Back in the event loop, as before the user's next click: the closed dialog is gone.
    QTest::qWait(50);

    input.grabAnswer = HotKeyGrabber::Grab::Taken;
    window->Menus->mnuSettings->trigger();
    dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->lblHotKeyTaken->isVisibleTo(dialog));
    EXPECT_EQ(dialog->lblHotKeyTaken->text(), mdlLocalize::Translate(Msg::HotKeyTaken));
    dialog->cmdCancel->click();
}

// A lock with the settings dialog open, and no tray to click, leaves the hot key to bring the
// window back: the window holds it.
TEST_F(FormsSettings, TheHotKeyBringsALockedWindowBackWithTheDialogOpen)
{
    for (const auto &[key, value] : {std::pair{"usehotkeys", 1}, {"HotKey", 81}, {"HotShift", 91}, {"HotDbl", 0},
                                     {"HideWhenLock", 1}})
        store.settings().set(QString::fromLatin1(key), value);
    FakeDesktopInput &input = *desktop.input;
    input.grabAnswer = HotKeyGrabber::Grab::Held;
    frmMain *window = forms.window();
    forms.setHotKeyPoll(true);
    window->show();
    window->Menus->mnuSettings->trigger();
    const QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());

    db.MasterPassword = QStringLiteral("open");
    state.Mode = WindowMode::Main;
    mdlMain::LockDatabase(true, false, true);
    EXPECT_FALSE(window->isVisible() && !window->isMinimized()) << "the lock puts the window away";
    // The window holds its hot key, whose press shows the window (the hot-key tests follow it).
    EXPECT_EQ(input.held, (std::pair{81, 91}));
    EXPECT_TRUE(input.hotKeyHandler);
    if (!dialog.isNull())
        dialog->cmdCancel->click();
}

TEST_F(FormsSettings, UnloadingTheFormsClosesAnOpenDialog)
{
    forms.window()->Menus->mnuSettings->trigger();
    const QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    forms.UnloadAllForms();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

} // namespace
