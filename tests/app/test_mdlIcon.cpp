/*
 * Tests tray balloons and tray-icon clicks. It covers how a balloon's text splits into title and
 * body, which icon is chosen, and how a clicked mutable balloon is muted by a stored flag keyed on
 * the text's CRC32 tag. It also checks which links a balloon click may open, the move to the
 * status line when there is no tray, the click table, the edge panel, and nested messages being
 * dropped. Each test installs a window side with a recording view and a fake tray, and sets a
 * clock fixed at 100.
 */
#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/mdlIcon.h"
#include "app/mdlMain.h"

#include "database/DatabaseState.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"

#include "common/FakeDesktop.h"
#include "common/NullMainView.h"
#include "common/TestSupport.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

namespace {

// A tray host that records balloons and answers whether the window is shown.
class FakeTray : public TrayHost {
public:
    // One balloon as the tray received it.
    struct Balloon {
        QString title;
        QString body;
        BalloonIcon icon;
    };
    QList<Balloon> balloons;
    // Answers whether a tray exists. False sends notices to the status line instead.
    bool shown = true;
    // Answers whether the window is shown, which decides whether a left click shows or hides it.
    bool window = false;

    bool trayShown() const override { return shown; }
    void showBalloon(const QString &title, const QString &body, BalloonIcon icon) override
    {
        balloons.append({title, body, icon});
    }
    bool windowShown() const override { return window; }
};

// Records the window's show and hide; a show or hide runs the given reaction inside it.
class WindowView : public TestSupport::NullMainView {
public:
    QStringList calls;
    // Runs inside a show or hide, so a test can send a message while one is being handled.
    std::function<void()> during;

    void showOnTop() override
    {
        calls << QStringLiteral("show");
        if (during)
            during();
    }
    void fadeOutAndHide() override
    {
        calls << QStringLiteral("hide");
        if (during)
            during();
    }
};

class TrayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The side is optional so a test can drop it and install another side without the tray.
        side.emplace(WindowSide{.views = MainWindowViews::of(view), .host = &tray});
        main.clock = [] { return 100.0; };
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    IconState &icons = ctx->icon;
    FakeTray tray;
    MainState &main = ctx->main;
    WindowView view;
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    // Members are destroyed in reverse order, so this guard goes before the view and tray it
    // points at.
    std::optional<WindowSideGuard> side;
};

TEST_F(TrayFixture, FirstLineIsTheTitleAndTheRestTheBody)
{
    // The text before the first CRLF is the title. The rest, with its own CRLF, is the body.
    mdlIcon::ShowTrayBalloon(QStringLiteral("Backup done\r\nline two\r\nline three"), false, false, {}, false);
    ASSERT_EQ(tray.balloons.size(), 1);
    EXPECT_EQ(tray.balloons[0].title, QStringLiteral("Backup done"));
    EXPECT_EQ(tray.balloons[0].body, QStringLiteral("line two\r\nline three"));

    // With no line break the title is empty and the whole text is the body.
    mdlIcon::ShowTrayBalloon(QStringLiteral("no title here"), false, false, {}, false);
    ASSERT_EQ(tray.balloons.size(), 2);
    EXPECT_EQ(tray.balloons[1].title, QString());
    EXPECT_EQ(tray.balloons[1].body, QStringLiteral("no title here"));
}

// An error wins over a warning, and neither gives the information icon.
TEST_F(TrayFixture, IconByErrorThenWarning)
{
    const struct {
        bool error, warning;
        BalloonIcon icon;
    } cases[] = {
        {true, true, BalloonIcon::Error},
        {true, false, BalloonIcon::Error},
        {false, true, BalloonIcon::Warning},
        {false, false, BalloonIcon::Information},
    };
    for (const auto &c : cases) {
        tray.balloons.clear();
        mdlIcon::ShowTrayBalloon(QStringLiteral("t\r\nb"), c.error, c.warning, {}, false);
        ASSERT_EQ(tray.balloons.size(), 1);
        EXPECT_EQ(tray.balloons[0].icon, c.icon) << c.error << c.warning;
    }
}

TEST_F(TrayFixture, AClickedMutableBalloonStaysAwayForTheSameTextOnly)
{
    const QString update = QStringLiteral("New version\r\n2.0 is out");
    mdlIcon::ShowTrayBalloon(update, false, false, QStringLiteral("download"), true);
    // A mutable balloon keeps the CRC32 tag of its full text as its key.
    EXPECT_EQ(icons.BalloonKey, api::CRC32Tag(update));
    // Clicking the balloon stores "notify" plus that tag as 1 in the settings.
    mdlIcon::TrayIconMouse(TrayMessage::BalloonClick);
    EXPECT_EQ(mdlINI::GetOption(QStringLiteral("notify") + api::CRC32Tag(update), 0).toInt(), 1);
    EXPECT_EQ(mdlIcon::MuteKey(update), QStringLiteral("notify") + api::CRC32Tag(update));

    mdlIcon::ShowTrayBalloon(update, false, false, QStringLiteral("download"), true);
    EXPECT_EQ(tray.balloons.size(), 1) << "muted";
    mdlIcon::ShowTrayBalloon(QStringLiteral("New version\r\n3.0 is out"), false, false, QStringLiteral("download"), true);
    // The 3.0 text has another tag, so no flag is stored for it.
    EXPECT_EQ(tray.balloons.size(), 2) << "another text is not muted";
    // A backup result is not mutable: it shows every time, even once clicked.
    mdlIcon::ShowTrayBalloon(update, true, false, {}, false);
    EXPECT_EQ(tray.balloons.size(), 3);
}

// The mute flag is a yes/no setting read by the settings' one rule: a "True" written by hand or
// by another version mutes as a 1 does.
TEST_F(TrayFixture, AMutableBalloonIsMutedByEveryStoredYes)
{
    const QString update = QStringLiteral("New version\r\n2.0 is out");
    const struct {
        QString stored;
        bool muted;
    } cases[] = {
        {QStringLiteral("1"), true},     {QStringLiteral("True"), true}, {QStringLiteral(" true "), true},
        {QStringLiteral("-1"), true},    {QStringLiteral("0"), false},   {QStringLiteral("False"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        tray.balloons.clear();
        // The raw text goes straight into the settings, as if written by hand.
        mdlINI::Settings().set(mdlIcon::MuteKey(update), c.stored);
        mdlIcon::ShowTrayBalloon(update, false, false, QStringLiteral("download"), true);
        EXPECT_EQ(tray.balloons.isEmpty(), c.muted) << c.stored.toStdString();
    }
}

// A click opens the link only when the balloon has a kind and the link uses https, goes to the
// site's host in any letter case, uses no port or port 443, and has no user name or password.
TEST_F(TrayFixture, BalloonClickOpensOnlyAWebLinkOnTheMakersSite)
{
    const QString site = QString::fromUtf8(BuildSettings::SiteUrl);
    const QString host = QUrl(site).host();
    const struct {
        QString kind;
        QString link;
        bool opened;
    } cases[] = {
        {QStringLiteral("download"), QStringLiteral("https://") + host + QStringLiteral("/get/2.0"), true},
        {QStringLiteral("download"), QStringLiteral("https://") + host.toUpper() + QStringLiteral("/get"), true},
        {QStringLiteral("download"), QStringLiteral("https://") + host + QStringLiteral(":443/get"), true},
        {QStringLiteral("download"), QStringLiteral("http://") + host + QStringLiteral("/get"), false},
        {QStringLiteral("download"), QStringLiteral("https://") + host + QStringLiteral(":8443/get"), false},
        {QStringLiteral("download"), QStringLiteral("https://user:pw@") + host + QStringLiteral("/dl"), false},
        {QStringLiteral("download"), QStringLiteral("https://evil.example/get"), false},
        {QStringLiteral("download"), QStringLiteral("https://") + host + QStringLiteral(".evil.example/"), false},
        {QStringLiteral("download"), QStringLiteral("https://user@") + host + QStringLiteral("/"), false},
        {QStringLiteral("download"), QStringLiteral("file:///usr/bin/xterm"), false},
        {QStringLiteral("download"), QStringLiteral("/usr/bin/xterm"), false},
        {QStringLiteral("download"), QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("download"), QString(), false},
        {QString(), QStringLiteral("https://") + host + QStringLiteral("/get"), false},
    };
    for (const auto &c : cases) {
        desktop.shell->opened.clear();
        mdlIcon::ShowTrayBalloon(QStringLiteral("Update\r\nnew"), false, false, c.kind, true, c.link);
        mdlIcon::TrayIconMouse(TrayMessage::BalloonClick);
        EXPECT_EQ(desktop.shell->opened.size(), c.opened ? 1 : 0) << c.kind.toStdString() << " " << c.link.toStdString();
        // Every case shows the same mutable text, and a click stores its mute flag. Clearing the
        // settings keeps the next case from being muted.
        store.settings().clear();
    }
}

// Without a tray the notice goes to the status line once the line is seen and free: behind a held
// message (the backup's "sending" notice) or a hidden status line it waits, never dropped.
TEST_F(TrayFixture, WithoutATrayTheBalloonGoesToTheStatusLineOnceItIsSeen)
{
    double now = 100.0;
    main.clock = [&now] { return now; };
    main.Mode = WindowMode::Main;
    tray.shown = false;
    // There is no tray and the window is in Main mode, so the notice goes to the status line. Each
    // line ends with a full stop and the second starts with a capital: "Backup. Uploaded.".
    mdlIcon::ShowTrayBalloon(QStringLiteral("Backup\r\nuploaded"), false, false, {}, false);
    EXPECT_TRUE(tray.balloons.isEmpty());
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Backup. Uploaded."));

    now += 0.5;
    side.reset();
    // The side is installed again without a tray host, so the later notices also go to the status
    // line.
    side.emplace(WindowSide{.views = MainWindowViews::of(view)});
    mdlIcon::ShowTrayBalloon(QStringLiteral("Second"), false, false, {}, false);
    // Only half a second has passed, so the first message still holds the line and "Second" waits.
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Backup. Uploaded.")) << "held";
    now += 1.0;
    // Lock mode hides the status line, so nothing new may show while it lasts.
    main.Mode = WindowMode::Lock;
    mdlIcon::ShowTrayBalloon(QStringLiteral("Third"), false, false, {}, false);
    // This lets queued timers run, yet the line must stay unchanged.
    QTest::qWait(250);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Backup. Uploaded.")) << "the lock panel hides the status line";
    main.Mode = WindowMode::Main;
    // Back in Main mode with the clock at 101.5, "Second" shows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view.lastStatus() == QStringLiteral("Second."); }, 2000));
    // "Third" shows only once the clock moves on another 1.1 seconds, to 102.6.
    now += 1.1;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view.lastStatus() == QStringLiteral("Third."); }, 2000));
    // With every notice shown, the queue is empty and its timer stopped.
    EXPECT_TRUE(main.waiting.messages.isEmpty());
    EXPECT_FALSE(main.waiting.timer.isActive());
}

// A left click shows a hidden window and hides a shown one. Double and right clicks do nothing. A
// balloon click with no balloon pending does nothing.
TEST_F(TrayFixture, ClickTable)
{
    const struct {
        TrayMessage message;
        bool windowShown;
        QStringList calls;
    } cases[] = {
        {TrayMessage::LeftClick, false, {QStringLiteral("show")}},
        {TrayMessage::LeftClick, true, {QStringLiteral("hide")}},
        {TrayMessage::DoubleClick, false, {}},
        {TrayMessage::DoubleClick, true, {}},
        {TrayMessage::RightClick, false, {}},
        {TrayMessage::RightClick, true, {}},
        {TrayMessage::BalloonClick, true, {}},
    };
    for (const auto &c : cases) {
        view.calls.clear();
        tray.window = c.windowShown;
        mdlIcon::TrayIconMouse(c.message);
        EXPECT_EQ(view.calls, c.calls) << int(c.message) << c.windowShown;
        // The busy mark is cleared after each message is handled.
        EXPECT_FALSE(icons.TrayBusy);
    }
}

TEST_F(TrayFixture, ALeftClickOnAnEdgePanelBringsItOutOrLetsItGo)
{
    clsSlide &slide = main.WindowSlide;
    // The frame starts at 6 - 275 = -269 and is 275 wide, so only 6 pixels show at the left edge.
    // Tmr then parks the panel.
    SlideInput parked = SlideInput::fromFrame(QRect(6 - 275, 100, 275, 500));
    parked.shownNormally = true;
    parked.screen = QSize(1920, 1080);
    (void)slide.Tmr(parked, 1);
    ASSERT_TRUE(slide.enabled && slide.Parked);
    tray.window = true;
    // On a parked panel a left click shows it and marks the program active, even though the window
    // counts as shown.
    mdlIcon::TrayIconMouse(TrayMessage::LeftClick);
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("show")});
    EXPECT_TRUE(slide.AppActive);

    SlideInput open = parked;
    // Left -1 and right 274 put the panel fully out, so it is no longer parked.
    open.left = -1;
    open.right = 274;
    (void)slide.Tmr(open, 2);
    ASSERT_FALSE(slide.Parked);
    view.calls.clear();
    mdlIcon::TrayIconMouse(TrayMessage::LeftClick);
    // On an open panel the click does not hide the window. It only clears the active mark, letting
    // the panel go.
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_FALSE(slide.AppActive);
}

TEST_F(TrayFixture, MessagesWhileOneIsHandledAreDropped)
{
    int nested = 0;
    // This click arrives inside the show, while the first is still being handled.
    view.during = [&] {
        ++nested;
        tray.window = true;
        mdlIcon::TrayIconMouse(TrayMessage::LeftClick);
    };
    mdlIcon::TrayIconMouse(TrayMessage::LeftClick);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("show")}) << "the click inside the show was dropped";
    view.during = nullptr;
    // With nothing nested, a click on the shown window hides it.
    mdlIcon::TrayIconMouse(TrayMessage::LeftClick);
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
}

TEST(TrayTip, NameAndHotKey)
{
    // With a hot key, the tip is the name followed by the key in brackets. Without one, it is the
    // name alone.
    EXPECT_EQ(mdlMain::TrayTip(QStringLiteral("Win+Q")), QStringLiteral("Korvanlet (Win+Q)"));
    EXPECT_EQ(mdlMain::TrayTip(QString()), QStringLiteral("Korvanlet"));
}

} // namespace
