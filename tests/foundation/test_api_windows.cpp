/*
 * Tests the window helpers in api against a FakeDesktop, which supplies the screens, pointer
 * position, active window id, cursor name and a log of activation requests. The helpers covered
 * are saving and restoring form placement in the settings store, showing top-most and modal forms,
 * opacity and colour-key transparency, fades, pointer hit tests and foreground activation. The
 * Placement fixture gives each test an empty settings store and named forms, and the saved keys
 * carry the form's object name. Results are read from the widget's geometry and flags, from the
 * store's text values, or from the fake desktop's request log.
 */
#include "common/FakeDesktop.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_windows.h"
#include "foundation/mdlINI.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using TestSupport::FakeDesktop;

// Members are initialised in declaration order, so the desktop exists before the store guard, and
// the store reference must stay below installed because it binds to the guard's store.
class Placement : public ::testing::Test {
protected:
    FakeDesktop desktop;
    // Each fixture gets its own store, and it starts empty: MinimisedWindowSavesNothing expects a
    // count of 0 after a save that writes nothing.
    const mdlINI::StoreGuard installed;
    SettingsStore &store = *installed;

    // The object name decides which keys are used: "frmMain" is saved and read under
    // WindowsfrmMain.0.Left, WindowsfrmMain.State and so on, and "frmOther" has no entries at all.
    static std::unique_ptr<QWidget> makeForm(const char *name)
    {
        auto form = std::make_unique<QWidget>();
        form->setObjectName(QString::fromLatin1(name));
        return form;
    }

    // Reads a saved value as the text the settings file holds, which is why the checks compare
    // against QString::number results.
    QString value(const QString &key) const { return store.settings().text(key); }
};

TEST_F(Placement, FirstStartUsesTheGivenSizeAndCentresWhatIsMissing)
{
    // Every expected position is an offset from the fake primary screen, so the tests do not
    // depend on its origin.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto form = makeForm("frmMain");
    // With no saved entry and the form shown, the given 275×500 becomes the client size, the given
    // left of -1 is kept as the frame's x, and only the missing top is centred.
    api::RestoreFormPosition(form.get(), true, false, -1, std::nullopt, 275, 500);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(275, 500));
    // Positions are the frame's, as the window manager places it.
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(frame.x(), -1);
    // The top is centred on the frame height, not the client height, and nearbyint rounds a .5
    // result to the even neighbour under the default rounding mode.
    EXPECT_EQ(frame.y(), screen.y() + int(std::nearbyint(screen.height() / 2.0 - frame.height() / 2.0)));
    // The restoring flag is only up while RestoreFormPosition runs and is down again once it
    // returns.
    EXPECT_FALSE(api::RestoringPlacement());

    auto dialog = makeForm("frmOther");
    dialog->resize(301, 200);
    // Not shown and with nothing saved for frmOther, the form keeps its current 301×200 size and
    // is centred on both axes.
    api::RestoreFormPosition(dialog.get(), false, false);
    EXPECT_FALSE(dialog->isVisible());
    // 800 / 2 - 301 / 2 = 249.5 goes to the even 250; the same rule as for the modal forms.
    EXPECT_EQ(dialog->x(), screen.x() + int(std::nearbyint(screen.width() / 2.0 - 150.5)));
    // 200 / 2 is exact, so plain integer halves give the same result as the rounded form used for
    // x.
    EXPECT_EQ(dialog->y(), screen.y() + screen.height() / 2 - 100);
}

TEST_F(Placement, RoundTripThroughTheSettingsInPixels)
{
    auto form = makeForm("frmMain");
    // setGeometry sets the client rectangle, and the form is shown so that a frame exists whose
    // corner can differ from the client position.
    form->setGeometry(110, 120, 300, 400);
    form->show();
    const QPoint corner = form->frameGeometry().topLeft();
    // The save writes the frame's corner together with the client size, so Right is corner.x + 300
    // and Bottom is corner.y + 400.
    api::SaveFormPosition(form.get());

    // The frame's corner and the client size.
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Left")), QString::number(corner.x()));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Top")), QString::number(corner.y()));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Right")), QString::number(corner.x() + 300));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Bottom")), QString::number(corner.y() + 400));
    // State 0 is the normal state, and the maximised test below expects 2.
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.State")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.Visible")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Set")), QStringLiteral("1"));
    // The keys keep the order the settings file always had.
    const QStringList keys = store.settings().keys();
    // Bottom is written before Left, so code that rewrites the file must keep insertion order
    // rather than sorting the keys.
    EXPECT_LT(keys.indexOf(QStringLiteral("WindowsfrmMain.0.Bottom")), keys.indexOf(QStringLiteral("WindowsfrmMain.0.Left")));

    // A reload gives texts; a new start places the window where it was, given sizes or not.
    store.settings().set(QStringLiteral("Database"), QString());
    // Serialising and parsing back turns every value into text, as on a fresh start from the file.
    const QString text = mdlINI::BuildSettingsText(store.settings());
    SettingsDictionary reloaded;
    ASSERT_TRUE(mdlINI::ReadSettingsText(text, reloaded));
    store.settings() = reloaded;
    auto again = makeForm("frmMain");
    // The saved values win over the given 275×500, and the saved frame corner is turned back into
    // the client position 110,120, so the round trip is exact.
    api::RestoreFormPosition(again.get(), true, false, -1, std::nullopt, 275, 500);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->geometry(), QRect(110, 120, 300, 400));
}

TEST_F(Placement, SavedInvisibleWindowStaysHiddenUnlessShownAnyway)
{
    // Set=1 with Visible=0 and only Left saved: the first restore applies x = 5 but keeps the form
    // hidden even though showing was asked for, and the second call with the last flag true shows
    // it anyway.
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Set"), QStringLiteral("1"));
    store.settings().set(QStringLiteral("WindowsfrmMain.Visible"), QStringLiteral("0"));
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Left"), QStringLiteral("5"));
    auto form = makeForm("frmMain");
    api::RestoreFormPosition(form.get(), true, false);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->x(), 5);
    api::RestoreFormPosition(form.get(), false, true);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Placement, DamagedValuesFallBackToTheCurrentRectangle)
{
    // "True" counts as set, "abc" and "1e300" are not usable and fall back to the current left 40
    // and top 50, Right 250 gives a width of 250 - 40 = 210, and the missing Bottom keeps the
    // height of 100.
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Set"), QStringLiteral("True"));
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Left"), QStringLiteral("abc"));
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Top"), QStringLiteral("1e300"));
    store.settings().set(QStringLiteral("WindowsfrmMain.0.Right"), QStringLiteral("250"));
    auto form = makeForm("frmMain");
    form->setGeometry(40, 50, 100, 100);
    api::RestoreFormPosition(form.get(), false, false);
    EXPECT_EQ(form->geometry(), QRect(40, 50, 210, 100));
}

// Bounds from a damaged or hostile settings file never make a window larger than the desktop or
// put it off every screen; a window parked at an edge, a strip of it showing, keeps its place.
TEST_F(Placement, StoredBoundsAreKeptOnTheDesktop)
{
    // Clamping is against the virtual geometry, the union of all screens, not one screen.
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    struct Case {
        const char *left, *top, *right, *bottom;
        QRect expected;
    };
    // Cases in order: a rectangle two billion wide becomes the desktop itself; a 300×200 far to
    // the bottom right has its edges moved onto the desktop's (right() + 1 because QRect edges are
    // inclusive); one far to the left moves to desk.left() and keeps top 10; -294..6 leaves 6
    // pixels showing and is kept; an ordinary rectangle is unchanged.
    const Case cases[] = {
        {"-1000000000", "-1000000000", "1000000000", "1000000000", desk},
        {"999999700", "999999800", "1000000000", "1000000000",
         QRect(desk.right() + 1 - 300, desk.bottom() + 1 - 200, 300, 200)},
        {"-1000000000", "10", "-999999700", "210", QRect(desk.left(), 10, 300, 200)},
        {"-294", "10", "6", "210", QRect(-294, 10, 300, 200)},
        {"40", "50", "340", "250", QRect(40, 50, 300, 200)},
    };
    for (const Case &c : cases) {
        // Failures name the case by its left value.
        SCOPED_TRACE(c.left);
        store.settings().set(QStringLiteral("WindowsfrmMain.0.Set"), QStringLiteral("1"));
        store.settings().set(QStringLiteral("WindowsfrmMain.0.Left"), QString::fromLatin1(c.left));
        store.settings().set(QStringLiteral("WindowsfrmMain.0.Top"), QString::fromLatin1(c.top));
        store.settings().set(QStringLiteral("WindowsfrmMain.0.Right"), QString::fromLatin1(c.right));
        store.settings().set(QStringLiteral("WindowsfrmMain.0.Bottom"), QString::fromLatin1(c.bottom));
        auto form = makeForm("frmMain");
        api::RestoreFormPosition(form.get(), false, false);
        EXPECT_EQ(form->geometry(), c.expected);
    }
}

TEST_F(Placement, MaximisingKeepsTheNormalBoundsAndRestoringReturnsToThem)
{
    auto form = makeForm("frmMain");
    form->setGeometry(60, 70, 200, 300);
    form->show();
    const QPoint corner = form->frameGeometry().topLeft();
    // This first save records the normal bounds that the later saves keep.
    api::SaveFormPosition(form.get());

    form->showMaximized();
    // While maximised the .0 entries keep the normal bounds, State becomes 2, and the maximised
    // bounds go to separate .2 entries.
    api::SaveFormPosition(form.get());
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Left")), QString::number(corner.x()));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.0.Right")), QString::number(corner.x() + 200));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.State")), QStringLiteral("2"));
    EXPECT_FALSE(value(QStringLiteral("WindowsfrmMain.2.Right")).isEmpty());

    form->showNormal();
    // After leaving the maximised state, the save moves the window back to the recorded normal
    // bounds 60,70,200,300 instead of keeping the 10×10 rectangle.
    form->setGeometry(0, 0, 10, 10); // where a window manager might leave it
    api::SaveFormPosition(form.get());
    EXPECT_EQ(form->geometry(), QRect(60, 70, 200, 300));
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.State")), QStringLiteral("0"));
    // The .2 entry stays set after the return to the normal state.
    EXPECT_EQ(value(QStringLiteral("WindowsfrmMain.2.Set")), QStringLiteral("1"));
    EXPECT_FALSE(api::PlacingWindow());

    // A start in the maximised state comes back maximised.
    form->showMaximized();
    api::SaveFormPosition(form.get());
    auto again = makeForm("frmMain");
    // A fresh form restored from State 2 opens maximised.
    api::RestoreFormPosition(again.get(), true, false);
    EXPECT_EQ(api::FormWindowState(again.get()), api::WindowStateMaximized);
}

TEST_F(Placement, MinimisedWindowSavesNothing)
{
    auto form = makeForm("frmMain");
    // Saving a minimised window writes no key at all, not even State.
    form->showMinimized();
    api::SaveFormPosition(form.get());
    EXPECT_EQ(store.settings().count(), 0);
}

TEST(SetTopMost, KeepsSizeAndUnsetCoordinatesAndShowsOnTop)
{
    FakeDesktop desktop;
    QWidget window;
    window.setGeometry(30, 40, 120, 90);
    // A zero coordinate counts as unset: x stays 30 while y becomes 77, the size is kept, and the
    // stays-on-top flag is set without the show-without-activating attribute.
    api::SetTopMost(&window, true, true, 0, 77);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(30, 77));
    EXPECT_EQ(window.size(), QSize(120, 90));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));

    // With y given as 0 it stays 77 while x becomes 5, the on-top flag is cleared, and the window
    // stays visible.
    api::SetTopMost(&window, false, false, 5, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(5, 77));
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(ShowModalForm, CentresShowsOnTopAndAsksForTheForeground)
{
    FakeDesktop desktop;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget form;
    form.resize(300, 200);
    // Centring uses integer halves: a 300×200 form goes to screen centre minus (150, 100).
    api::ShowModalForm(&form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(screen.x() + screen.width() / 2 - 150, screen.y() + screen.height() / 2 - 100));
    EXPECT_TRUE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The window manager is asked once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    // Exactly one request, carrying the form's native id.
    EXPECT_EQ(desktop.input->activationRequests, QList<quint64>{quint64(form.winId())});

    // Larger than the screen: it goes to a negative position all the same.
    QWidget huge;
    // 200 wider and 100 taller than the screen gives offsets of -100 and -50 with no clamping to
    // the screen.
    huge.resize(screen.width() + 200, screen.height() + 100);
    api::ShowModalForm(&huge);
    EXPECT_EQ(huge.pos(), QPoint(screen.x() - 100, screen.y() - 50));
}

TEST(Transparency, LevelsBecomeOpacityAndAreClamped)
{
    QWidget window;
    const struct {
        int level;
        double opacity;
    } cases[] = {{0, 1.0}, {255, 0.0}, {300, 0.0}, {-20, 1.0}, {150, 105 / 255.0}};
    for (const auto &c : cases) {
        api::SetTransparency(&window, c.level);
        EXPECT_NEAR(window.windowOpacity(), c.opacity, 1.0 / 255) << c.level;
    }
}

// Left half in the key colour, right half black.
class TwoColours : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), QColor(254, 254, 254));
        // width() - width() / 2 covers the odd column when the width is odd, so the two halves
        // always fill the widget.
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::black);
    }
};

TEST(Transparency, ColourKeyCutsThatColourOutAndLevelZeroPutsItBack)
{
    TwoColours window;
    window.resize(40, 10);
    // For 40×10 the left 20 columns hold the key colour, and the region returned is what is left:
    // the right 20×10.
    const QRegion region = api::RegionFromBitmap(&window, QColor(254, 254, 254));
    EXPECT_EQ(region, QRegion(20, 0, 20, 10));

    // With a key colour given, level 255 sets that mask and the opacity stays 1.0; level 0 without
    // a colour removes the mask.
    api::SetTransparency(&window, 255, QColor(254, 254, 254));
    EXPECT_EQ(window.mask(), QRegion(20, 0, 20, 10));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    api::SetTransparency(&window, 0);
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST(FadeWindow, StopsChangingOnceAbortChanges)
{
    QWidget window;
    window.show();
    bool abort = false;
    // The zero-delay timer fires the first time FadeWindow processes events, so it sees abort
    // after its first step: 255 / 5 = 51, an opacity of 1 - 51 / 255.
    QTimer::singleShot(0, &window, [&] { abort = true; });
    api::FadeWindow(&window, 0, 255, 5, abort);
    // Only the first step ran: level 51.
    EXPECT_NEAR(window.windowOpacity(), 204 / 255.0, 1.0 / 255);

    bool never = false;
    // Fading from 255 down to 0 in 3 steps ends at level 0, fully opaque.
    api::FadeWindow(&window, 255, 0, 3, never);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

// IsCursorInRect counts its edges as outside, while IsMouseOverControl counts the control's origin
// and even the point (30, 40) past its 30×40 size as inside; one pixel further or to the left is
// outside both.
TEST(PointerTests, RectangleEdgesAreOutsideButControlEdgesInside)
{
    FakeDesktop desktop;
    QWidget form;
    form.move(100, 100);
    QWidget control(&form);
    control.setGeometry(10, 20, 30, 40);
    form.show();
    const QPoint origin = control.mapToGlobal(QPoint(0, 0));

    const struct {
        QPoint pointer;
        bool inRect;
        bool overControl;
    } cases[] = {
        {origin, false, true},
        {origin + QPoint(1, 1), true, true},
        {origin + QPoint(30, 40), false, true},
        {origin + QPoint(29, 39), true, true},
        {origin + QPoint(31, 20), false, false},
        {origin - QPoint(1, 0), false, false},
    };
    for (const auto &c : cases) {
        // The helpers read the pointer from the fake desktop, so setting this field moves it.
        desktop.input->pointer = c.pointer;
        EXPECT_EQ(api::IsCursorInRect(origin.x(), origin.y(), origin.x() + 30, origin.y() + 40), c.inRect)
            << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(api::IsMouseOverControl(nullptr, &control), c.overControl) << c.pointer.x() << "," << c.pointer.y();
    }
    const QRect frame = form.frameGeometry();
    desktop.input->pointer = frame.topLeft();
    // With both a form and a control given, the frame's corner is not over the control, so the
    // answer is false.
    EXPECT_FALSE(api::IsMouseOverControl(&form, &control));
    desktop.input->pointer = frame.center();
    // With only a form given, the centre of its frame counts.
    EXPECT_TRUE(api::IsMouseOverControl(&form, nullptr));
}

// A window not on screen yet is activated once it is there, once however often it was asked.
TEST(Foreground, WindowNotOnScreenYetIsActivatedOnceItIs)
{
    FakeDesktop desktop;
    QWidget window;
    // Asking for winId creates the native window before it is shown, so the requests below have an
    // id but no mapped window.
    ASSERT_NE(window.winId(), 0U);
    api::ForceForeground(&window);
    api::ForceForeground(&window);
    QApplication::processEvents();
    // Two requests before the window is shown produce no request at all; the single entry appears
    // only after exposure.
    EXPECT_TRUE(desktop.input->activationRequests.isEmpty());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_EQ(desktop.input->activationRequests, QList<quint64>{quint64(window.winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(Foreground, ActiveWindowAndTheForeignCursor)
{
    FakeDesktop desktop;
    QWidget window;
    window.show();
    api::ForceForeground(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(api::IsAppForeground());
    EXPECT_EQ(desktop.input->activationRequests, QList<quint64>{quint64(window.winId())});

    // The desktop's active window is ours: no foreign cursor, and keys would reach the program.
    desktop.input->cursor = QStringLiteral("xterm");
    // While our window is active, GetForeignCursor reports 0 whatever cursor name the desktop has.
    EXPECT_EQ(api::GetForeignCursor(), 0);
    EXPECT_TRUE(api::IsOwnWindowForeground());

    // The window manager's word counts before the toolkit has heard of the change.
    desktop.input->active = 0x4a00007;
    EXPECT_FALSE(api::IsOwnWindowForeground());
    // Both "xterm" and "ibeam" map to ForeignCursorIBeam, and other names such as "left_ptr" map
    // to ForeignCursorOther.
    EXPECT_EQ(api::GetForeignCursor(), api::ForeignCursorIBeam);
    desktop.input->cursor = QStringLiteral("ibeam");
    EXPECT_EQ(api::GetForeignCursor(), api::ForeignCursorIBeam);
    desktop.input->cursor = QStringLiteral("left_ptr");
    EXPECT_EQ(api::GetForeignCursor(), api::ForeignCursorOther);
    // An active id of 0 means the desktop gives no answer: the cursor check falls back to 0, and
    // the toolkit's focus is used for the foreground check.
    desktop.input->active = 0;
    EXPECT_EQ(api::GetForeignCursor(), 0);
    // Without a window manager's word the toolkit's focus tells.
    EXPECT_TRUE(api::IsOwnWindowForeground());

    window.hide();
    // qWait(0) lets the toolkit process the hide, so both foreground checks turn false.
    QTest::qWait(0);
    EXPECT_FALSE(api::IsAppForeground());
    EXPECT_FALSE(api::IsOwnWindowForeground());
}

} // namespace
