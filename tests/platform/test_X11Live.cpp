// Run against a real X server by tests/e2e/test_x11_input.sh (Xvfb, a window manager, xdotool);
// skipped on the offscreen platform of the ordinary test run.
#include "platform/X11Input.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <optional>

namespace {

class X11Live : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform";
        ASSERT_TRUE(input.hasDisplay());
    }

    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("a")});
        run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us")});
    }

    static void run(QStringList command)
    {
        const QString program = command.takeFirst();
        ASSERT_EQ(QProcess::execute(program, command), 0) << program.toStdString();
    }

    X11Input input;
};

TEST_F(X11Live, KeysHeldWithXdotoolAreSeenGlobally)
{
    const QList<int> shiftCodes = input.keycodesFor(16);
    EXPECT_EQ(shiftCodes.size(), 2);
    EXPECT_FALSE(input.isKeyDown(16));
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("shift")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(16); }, 5000));
    EXPECT_FALSE(input.isKeyDown(17));
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("a")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(65); }, 5000));
    EXPECT_FALSE(input.isKeyDown(66));
    run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("a")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDown(16) && !input.isKeyDown(65); }, 5000));
}

TEST_F(X11Live, SentKeyReachesTheFocusedWindow)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    // Qt takes the focus itself at once; keys sent before the window manager has made the window
    // its active one can land while it still moves the focus about.
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.activeWindow() == quint64(edit.winId()); }, 5000));
    edit.setFocus();
    for (int vk : {72, 73}) { // H, I
        ASSERT_TRUE(input.sendKey(vk, true));
        ASSERT_TRUE(input.sendKey(vk, false));
    }
    ASSERT_TRUE(input.sendKey(16, true));
    ASSERT_TRUE(input.sendKey(49, true)); // Shift+1
    ASSERT_TRUE(input.sendKey(49, false));
    ASSERT_TRUE(input.sendKey(16, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == QLatin1String("hi!"); }, 5000))
        << edit.text().toStdString();
    EXPECT_FALSE(input.sendKey(42, true)); // no key for this code
}

// A key held for another program is down on the desktop only; held in the program's own focused
// window it is down in the program too once its press was handled, and up after its release.
TEST_F(X11Live, TheProgramsKeyStateFollowsTheKeyEventsItHandled)
{
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(65); }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(input.isKeyDownInProgram(65));
    run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDown(65); }, 5000));

    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.activeWindow() == quint64(edit.winId()); }, 5000));
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("a")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDownInProgram(65); }, 5000));
    EXPECT_FALSE(input.isKeyDownInProgram(66));
    EXPECT_FALSE(input.isKeyDownInProgram(1));
    run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("a")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDownInProgram(65); }, 5000));
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

TEST_F(X11Live, PointerPositionAndButtons)
{
    run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("123"), QStringLiteral("234")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.pointerPosition() == QPoint(123, 234); }, 5000))
        << input.pointerPosition().x() << "," << input.pointerPosition().y();
    run({QStringLiteral("xdotool"), QStringLiteral("mousedown"), QStringLiteral("3")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(2); }, 5000));
    EXPECT_FALSE(input.isKeyDown(1));
    EXPECT_FALSE(input.isKeyDown(4));
    ASSERT_TRUE(input.sendButton(3, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDown(2); }, 5000));
}

TEST_F(X11Live, LayoutsAreTheKeyboardGroups)
{
    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,ru")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.layoutCount() == 2; }, 5000));
    EXPECT_EQ(input.layoutCodes(), (QStringList{QStringLiteral("us"), QStringLiteral("ru")}));
    EXPECT_EQ(input.currentLayout(), 0);
    ASSERT_TRUE(input.selectLayout(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.currentLayout() == 1; }, 5000));
    EXPECT_FALSE(input.selectLayout(2));
    ASSERT_TRUE(input.selectLayout(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.currentLayout() == 0; }, 5000));

    // A first layout without Latin letters: the letter keys are still found, after the remap.
    const QList<int> letterA = input.keycodesFor(65);
    ASSERT_EQ(letterA.size(), 1);
    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("ru,us")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.layoutCodes().value(0) == QLatin1String("ru"); }, 5000));
    EXPECT_EQ(input.keycodesFor(65), letterA);
    run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.layoutCount() == 1; }, 5000));
}

TEST_F(X11Live, ActiveWindowFollowsTheWindowManager)
{
    QLineEdit first;
    QLineEdit second;
    first.setWindowTitle(QStringLiteral("first"));
    second.setWindowTitle(QStringLiteral("second"));
    first.show();
    second.show();
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.activeWindow() == quint64(first.winId()); }, 5000));

    ASSERT_TRUE(input.requestActivation(quint64(second.winId())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.activeWindow() == quint64(second.winId()); }, 5000));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second));
}

TEST_F(X11Live, WindowFrameIsWhereTheServerHasItWithItsDecoration)
{
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("frame"));
    window.resize(200, 100);
    window.move(100, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::optional<QRect> frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = input.windowFrame(quint64(window.winId()));
            return frame && *frame == window.frameGeometry();
        },
        5000))
        << (frame ? frame->x() : -1) << "," << (frame ? frame->y() : -1);
    ASSERT_TRUE(frame);
    // The window manager's title bar and borders belong to it.
    EXPECT_GT(frame->height(), window.height());
    EXPECT_TRUE(frame->contains(window.geometry()));
    EXPECT_FALSE(input.windowFrame(0));
}

TEST_F(X11Live, AMinimisedWindowIsOffTheScreen)
{
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("viewable"));
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const quint64 id = quint64(window.winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.windowViewable(id) == true; }, 5000));
    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.windowViewable(id) == false; }, 5000));
    window.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.windowViewable(id) == true; }, 5000));
    EXPECT_FALSE(input.windowViewable(0));
}

TEST_F(X11Live, PrimaryButtonIsReleasedThroughALeftHandedMapping)
{
    // A second client swaps the physical buttons 1 and 3, as a left-handed user has them.
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    std::array<unsigned char, 256> original{};
    const int count = XGetPointerMapping(other, original.data(), int(original.size()));
    ASSERT_GE(count, 3);
    std::array<unsigned char, 256> swapped = original;
    std::swap(swapped[0], swapped[2]);
    ASSERT_EQ(XSetPointerMapping(other, swapped.data(), count), MappingSuccess);
    XSync(other, False);

    run({QStringLiteral("xdotool"), QStringLiteral("mousedown"), QStringLiteral("1")});
    // The physical button 1 is now the logical (secondary) button 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(2); }, 5000));
    ASSERT_TRUE(input.sendButton(3, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDown(2); }, 5000));
    ASSERT_TRUE(input.sendButton(1, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isKeyDown(1); }, 5000));
    ASSERT_TRUE(input.sendButton(1, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !input.isKeyDown(1); }, 5000));

    XSetPointerMapping(other, original.data(), count);
    XCloseDisplay(other);
}

// Shift+A grabbed: with or without Caps Lock and Num Lock its presses come to the program alone,
// each press once, whichever key is let go first, and the focused field gets nothing; given back,
// the combination types into the field again.
TEST_F(X11Live, AGrabbedHotKeyComesToTheProgramAlone)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.activeWindow() == quint64(edit.winId()); }, 5000));
    int hits = 0;
    input.setHotKeyHandler([&] { ++hits; });
    ASSERT_EQ(input.grabHotKey(65, 16), HotKeyGrabber::Grab::Held);
    const auto press = [&](const char *lock) {
        if (*lock != 0)
            run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(lock)});
        run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("keydown"),
             QStringLiteral("a"), QStringLiteral("keyup"), QStringLiteral("a"), QStringLiteral("keyup"),
             QStringLiteral("shift")});
    };
    // Each lock key is switched on, then both are switched off again.
    const char *const locks[] = {"", "Caps_Lock", "Num_Lock", "Caps_Lock", "Num_Lock"};
    int expected = 0;
    for (const char *lock : locks) {
        press(lock);
        ++expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return hits == expected; }, 5000)) << lock;
    }
    // Held past the key repeat's delay: the repeats are no new presses. Shift let go before A,
    // and a quick burst of three presses as a program types them (each letting go of Shift
    // first, one straight after the other): each press counts.
    const QStringList holds[] = {
        {QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("keydown"), QStringLiteral("a"),
         QStringLiteral("sleep"), QStringLiteral("1.2"), QStringLiteral("keyup"), QStringLiteral("a"),
         QStringLiteral("keyup"), QStringLiteral("shift")},
        {QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("keydown"), QStringLiteral("a"),
         QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("keyup"), QStringLiteral("a")},
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("shift+a"),
         QStringLiteral("shift+a"), QStringLiteral("shift+a")},
    };
    const int pressesOf[] = {1, 1, 3};
    for (std::size_t i = 0; i < std::size(holds); ++i) {
        run(QStringList{QStringLiteral("xdotool")} + holds[i]);
        expected += pressesOf[i];
        EXPECT_TRUE(QTest::qWaitFor([&] { return hits == expected; }, 5000)) << holds[i].join(QLatin1Char(' ')).toStdString();
    }
    // Nothing more comes.
    QTest::qWait(300);
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(expected, static_cast<int>(std::size(locks)) + 5);
    EXPECT_EQ(edit.text(), QString());

    input.releaseHotKey();
    press("");
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == QLatin1String("A"); }, 5000)) << edit.text().toStdString();
    EXPECT_EQ(hits, expected);
    input.setHotKeyHandler(nullptr);
}

// Another client holds Shift+A (only with Num Lock on): the grab is refused and nothing is held;
// once that client is gone, the grab succeeds. A modifier the keyboard lacks cannot be grabbed.
TEST_F(X11Live, ACombinationAnotherClientHoldsIsTaken)
{
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode a = XKeysymToKeycode(other, XK_a);
    XGrabKey(other, a, ShiftMask | Mod2Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_EQ(input.grabHotKey(65, 16), HotKeyGrabber::Grab::Taken);
    XCloseDisplay(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.grabHotKey(65, 16) == HotKeyGrabber::Grab::Held; }, 5000));
    input.releaseHotKey();
    EXPECT_EQ(input.grabHotKey(65, 0), HotKeyGrabber::Grab::Unavailable);
}

TEST_F(X11Live, PointerOverATextFieldShowsATextCursor)
{
    QLineEdit edit;
    edit.setGeometry(200, 200, 200, 40);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QPoint centre = edit.mapToGlobal(edit.rect().center());
    run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(centre.x()),
         QString::number(centre.y())});
    const QStringList textCursors{QStringLiteral("xterm"), QStringLiteral("text"), QStringLiteral("ibeam")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return textCursors.contains(input.cursorName()); }, 5000))
        << input.cursorName().toStdString();
}

} // namespace
