/*
 * Checks the copy-stack parts of the main window: the info-bar icon that cycles the allowcopystack
 * setting, the floating stack window that queued values bring up, Escape ending the stack, and how
 * SystemCopyStackDesktop marks and clears clipboard text. The fixture points the global state
 * holders at its own members and loads the window. It then wraps a SystemCopyStackDesktop in a
 * CopyStackController and registers it with mdlMain. TearDown undoes this in reverse, so no global
 * is left pointing at a freed object.
 */
#include "mainwindow/frmMain.h"

#include "app/CopyStackController.h"
#include "app/mdlMain.h"
#include "database/DatabaseState.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/frmCopyStack.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QLabel>
#include <QTest>

namespace {

class CopyStackWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlMain::SetState(&state);
        Database::SetState(&db);
        mdlINI::SetStore(&store);
        mdlLocalize::LoadLanguage(0);
        window = std::make_unique<frmMain>();
        window->Form_Load();
        window->resize(300, 560);
        window->show();
        // The stack window pointer is taken before the desktop is moved into the controller,
        // because the local pointer is empty after the move.
        auto desktop = std::make_unique<SystemCopyStackDesktop>(window.get());
        stackWindow = desktop->window();
        stack = std::make_unique<CopyStackController>(std::move(desktop));
        mdlMain::SetCopyStack(stack.get());
        // The setting starts at 1, which the first test expects as the shown icon.
        mdlINI::Settings().set(QStringLiteral("allowcopystack"), 1);
        mdlMain::SetMode(QStringLiteral("Main"));
    }
    void TearDown() override
    {
        mdlMain::SetCopyStack(nullptr);
        stack.reset();
        window.reset();
        mdlMain::SetState(nullptr);
        Database::SetState(nullptr);
        mdlINI::SetStore(nullptr);
    }

    // The one copy-stack icon shown in the info bar.
    int shownIcon() const
    {
        // Returns -1 when no icon is visible; a second visible icon records a failure but the loop
        // goes on, so the last one found is returned.
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            if (window->pctCS[static_cast<std::size_t>(i)]->isVisibleTo(window.get())) {
                EXPECT_EQ(shown, -1) << "two icons shown";
                shown = i;
            }
        }
        return shown;
    }

    MainState state;
    DatabaseState db;
    SettingsStore store;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<CopyStackController> stack;
    // Not owned here; it belongs to the desktop now held by the controller.
    frmCopyStack *stackWindow = nullptr;
};

TEST_F(CopyStackWindowTest, IconClicksCycleTheSettingOneTwoOff)
{
    EXPECT_EQ(shownIcon(), 1);
    // From setting 1, each click on the shown icon steps 1 to 2, 2 to 0 and 0 back to 1, and the
    // info label then shows the new icon's tooltip.
    for (const int next : {2, 0, 1}) {
        QTest::mouseClick(window->pctCS[static_cast<std::size_t>(shownIcon())], Qt::LeftButton);
        EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("allowcopystack")).toInt(), next);
        EXPECT_EQ(shownIcon(), next);
        EXPECT_EQ(window->lblInfo->text(), window->pctCS[static_cast<std::size_t>(next)]->toolTip());
    }
}

TEST_F(CopyStackWindowTest, QueuedValuesShowTheWindowAndIconThreeEndsThem)
{
    stack->AddCopyStackItem(1, QStringLiteral("login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(1, QStringLiteral("password"), QStringLiteral("s3cret"));
    // While values are queued, icon 3 replaces the setting icon; the window is two label rows high
    // plus 6 pixels, with only the first row bold.
    EXPECT_EQ(shownIcon(), 3);
    ASSERT_TRUE(stackWindow->isVisible());
    EXPECT_EQ(stackWindow->rowTexts(), (QStringList{QStringLiteral("Login"), QStringLiteral("Password")}));
    EXPECT_TRUE(stackWindow->lblSI.first()->font().bold());
    EXPECT_FALSE(stackWindow->lblSI.last()->font().bold());
    EXPECT_TRUE(stackWindow->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(stackWindow->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(stackWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(stackWindow->height(), 2 * stackWindow->lblSI0->sizeHint().height() + 6);

    // Clicking icon 3 empties the stack and hides its window, and the setting is left at 1.
    QTest::mouseClick(window->pctCS[3], Qt::LeftButton);
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(stackWindow->isVisible());
    EXPECT_EQ(shownIcon(), 1);
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("allowcopystack")).toInt(), 1);
}

TEST_F(CopyStackWindowTest, EscapeEndsTheStackBeforeAnythingElse)
{
    stack->AddCopyStackItem(1, QStringLiteral("login"), QStringLiteral("alice"));
    window->cmdCancel_Click();
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(stackWindow->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Ownership of the clipboard is an X11 matter: the end-to-end copy-stack test checks it there.
TEST_F(CopyStackWindowTest, PastedValuesAreMarkedSecretAndCanBeCleared)
{
    SystemCopyStackDesktop desktop(window.get());
    desktop.putOnClipboard(QStringLiteral("s3cret"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("s3cret"));
    EXPECT_FALSE(desktop.clipboardHolds(QStringLiteral("other")));
    desktop.clearClipboard();
    EXPECT_TRUE(clipboard->text().isEmpty());
    EXPECT_FALSE(desktop.clipboardHolds(QStringLiteral("s3cret")));
}

} // namespace
