#include "platform/ReceivedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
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

    send(widget, QEvent::KeyRelease, 38, true);
    send(widget, QEvent::KeyPress, 38, true);
    EXPECT_TRUE(keys.isDown(38));
    send(widget, QEvent::KeyRelease, 38);
    EXPECT_FALSE(keys.isDown(38));

    send(widget, QEvent::KeyPress, 0);
    EXPECT_FALSE(keys.isDown(0));

    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    EXPECT_FALSE(keys.isDown(50));
}

} // namespace
