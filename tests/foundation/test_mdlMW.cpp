/*
 * Checks that hooking the wheel of a RichText box reports each wheel turn to the recorded shell
 * hooks while the box still scrolls, that a second hook adds no second report, and that an unhook
 * stops the reports until the box is hooked again.
 */
#include "foundation/RichText.h"
#include "foundation/mdlMW.h"

#include "common/FakeDesktop.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class MouseWheel : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString lines;
        // Two hundred lines in a box 100 pixels high leave room to scroll, so the scroll bar's
        // value can rise.
        for (int i = 0; i < 200; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        box.setText(lines);
        box.resize(200, 100);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void TearDown() override
    {
        mdlMW::UnhookMouseWheel();
    }
    void turnWheel()
    {
        const QPointF at(20, 20);
        // An angle delta of (0, -120) is one notch toward the user, which scrolls the text down.
        QWheelEvent event(at, box.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box.viewport(), &event);
    }

    TestSupport::RecordingShellHooks hooks;
    RichText box;
};

TEST_F(MouseWheel, ReportsEachTurnAndStillScrolls)
{
    mdlMW::HookMouseWheel(&box);
    mdlMW::HookMouseWheel(&box); // a second hook changes nothing
    const int before = box.verticalScrollBar()->value();
    turnWheel();
    EXPECT_EQ(hooks.wheels, 1);
    EXPECT_GT(box.verticalScrollBar()->value(), before);

    mdlMW::UnhookMouseWheel();
    turnWheel();
    // Unhooked, the turn still reaches the box but is not reported.
    EXPECT_EQ(hooks.wheels, 1);

    mdlMW::HookMouseWheel(&box);
    turnWheel();
    EXPECT_EQ(hooks.wheels, 2);
}

} // namespace
