#include "platform/ReceivedKeys.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void send(QObject &to, QEvent::Type type, quint32 keycode, bool autoRepeat = false)
{
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, keycode, 0, 0, QString(), autoRepeat);
    QCoreApplication::sendEvent(&to, &event);
}

// The key events the application handles, whoever they go to, make the state: a press until its
// release, through key repeat; events without a keycode (made by the program) do not count; when
// the application loses the activation, held keys are up.
TEST(ReceivedKeys, FollowsTheKeyEventsTheApplicationHandles)
{
    ReceivedKeys keys;
    QWidget widget;
    QObject other;
    EXPECT_FALSE(keys.isDown(38));

    send(widget, QEvent::KeyPress, 38);
    send(other, QEvent::KeyPress, 50);
    EXPECT_TRUE(keys.isDown(38));
    EXPECT_TRUE(keys.isDown(50));
    EXPECT_FALSE(keys.isDown(39));

    // Each repeat is a release and a press: the key is down between the two as well.
    for (int repeat = 0; repeat < 2; ++repeat) {
        send(widget, QEvent::KeyRelease, 38, true);
        EXPECT_TRUE(keys.isDown(38)) << repeat;
        send(widget, QEvent::KeyPress, 38, true);
        EXPECT_TRUE(keys.isDown(38)) << repeat;
    }
    send(widget, QEvent::KeyRelease, 38);
    EXPECT_FALSE(keys.isDown(38));

    send(widget, QEvent::KeyPress, 0);
    EXPECT_FALSE(keys.isDown(0));

    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    EXPECT_FALSE(keys.isDown(50));
}

// A key held in a window when a dialog modal to it opens is up: Qt sends a blocked window no key
// events, so its release would never be seen and the key would stay down for good. Keys pressed
// in the dialog count again.
TEST(ReceivedKeys, KeysHeldInAWindowThatAModalDialogBlocksAreUp)
{
    const struct Row {
        const char *what;
        Qt::WindowModality modality;
        bool heldKeyDown;
    } rows[] = {
        {"a dialog modal to the window", Qt::WindowModal, false},
        {"a dialog modal to the application", Qt::ApplicationModal, false},
        {"a dialog beside the window", Qt::NonModal, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ReceivedKeys keys;
        QWidget window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        send(window, QEvent::KeyPress, 36);
        ASSERT_TRUE(keys.isDown(36));

        QDialog dialog(&window);
        dialog.setWindowModality(row.modality);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(keys.isDown(36), row.heldKeyDown);

        send(dialog, QEvent::KeyPress, 26);
        EXPECT_TRUE(keys.isDown(26));
    }
}

} // namespace
