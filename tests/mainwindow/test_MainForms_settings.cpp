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

#include <QAction>
#include <QUrl>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The program's forms with the real main window: its menu opens the one settings dialog, which
// holds the window's hot-key poll while it is open.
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

TEST_F(FormsSettings, TheMenuOpensOneDialogThatHoldsTheHotKeyPoll)
{
    frmMain *window = forms.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->tmrHotKey.isActive());
    EXPECT_EQ(forms.settingsDialog(), nullptr);

    window->Menus->mnuSettings->trigger();
    frmSetting *dialog = forms.settingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->tmrHotKey.isActive());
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

// The open dialog gives the window's grabbed hot key back, so that the combination can be captured
// again, and says when another program holds it; closed, the window grabs it again.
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
    EXPECT_EQ(input.held, (std::pair{0, 0}));
    EXPECT_FALSE(dialog->lblHotKeyTaken->isVisibleTo(dialog));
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

TEST_F(FormsSettings, UnloadingTheFormsClosesAnOpenDialog)
{
    forms.window()->Menus->mnuSettings->trigger();
    const QPointer<frmSetting> dialog = forms.settingsDialog();
    ASSERT_FALSE(dialog.isNull());
    forms.UnloadAllForms();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

} // namespace
