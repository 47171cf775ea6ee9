#include "mainwindow/frmMain_layout.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

frmMainLayout::Result layoutFor(int width, int height, WindowMode mode, int tags = 10, bool alert = false)
{
    frmMainLayout::Input input;
    input.inner = QSize(width, height);
    input.mode = mode;
    input.tagStripHeight = tags;
    input.alertIconVisible = alert;
    return frmMainLayout::Compute(input);
}

struct Expected {
    int width;
    int height;
    WindowMode mode;
    const char *control;
    QRect rect;
};

class LayoutNumbers : public ::testing::TestWithParam<Expected> {};

TEST_P(LayoutNumbers, PlacesControl)
{
    const Expected &e = GetParam();
    const auto result = layoutFor(e.width, e.height, e.mode);
    ASSERT_TRUE(result.contains(QString::fromLatin1(e.control))) << e.control;
    EXPECT_EQ(result.value(QString::fromLatin1(e.control)), e.rect) << e.control << " in " << e.mode;
}

// The smallest window (275 x 500), the widest (1000) and one in between.
INSTANTIATE_TEST_SUITE_P(
    Modes, LayoutNumbers,
    ::testing::Values(
        // Lock: the unlock block centred, a third of the free height above it; the PIN pad under
        // it aligned with the password row, its picture left of it, bottoms together.
        Expected{275, 500, WindowMode::Lock, "pctLock", QRect(0, 39, 275, 461)},
        Expected{275, 500, WindowMode::Lock, "pctEnter", QRect(20, 108, 235, 137)},
        Expected{275, 500, WindowMode::Lock, "pctPin", QRect(64, 235, 151, 81)},
        Expected{275, 500, WindowMode::Lock, "imgPin", QRect(49, 263, 10, 53)},
        Expected{275, 500, WindowMode::Lock, "pctZamok", QRect(6, 36, 41, 59)},
        Expected{275, 500, WindowMode::Lock, "pctPass", QRect(44, 60, 147, 27)},
        Expected{275, 500, WindowMode::Lock, "cmdEnter", QRect(195, 60, 40, 27)},
        Expected{1000, 700, WindowMode::Lock, "pctEnter", QRect(382, 175, 235, 137)},
        Expected{275, 500, WindowMode::Lock, "pctLockInfo", QRect(0, 404, 275, 57)},
        Expected{275, 500, WindowMode::Lock, "lblLockInfo", QRect(31, 12, 234, 47)},
        Expected{275, 500, WindowMode::Lock, "lblWWW", QRect(72, 438, 130, 13)},
        // Main: search row, records view with the sort tabs at its right, info bar at the bottom.
        Expected{275, 500, WindowMode::Main, "pctMain", QRect(0, 38, 275, 438)},
        Expected{275, 500, WindowMode::Main, "pctSearch", QRect(0, 0, 1024, 46)},
        Expected{275, 500, WindowMode::Main, "pctSearchIco", QRect(10, 10, 255, 26)},
        Expected{275, 500, WindowMode::Main, "txtSearch", QRect(26, 2, 227, 23)},
        Expected{275, 500, WindowMode::Main, "pctDropdown", QRect(234, 5, 16, 16)},
        Expected{275, 500, WindowMode::Main, "pctClearSearch", QRect(234, 6, 16, 16)},
        Expected{275, 500, WindowMode::Main, "text", QRect(0, 56, 253, 372)},
        Expected{275, 500, WindowMode::Main, "pctSortTab", QRect(254, 56, 20, 388)},
        Expected{275, 500, WindowMode::Main, "lstSearch", QRect(0, 35, 275, 160)},
        Expected{275, 500, WindowMode::Main, "pctFileStart", QRect(0, 56, 255, 392)},
        Expected{275, 500, WindowMode::Main, "pctFS", QRect(43, 50, 169, 293)},
        Expected{275, 500, WindowMode::Main, "pctScrollTop", QRect(0, 53, 5, 3)},
        Expected{275, 500, WindowMode::Main, "pctScrollBottom", QRect(0, 428, 5, 3)},
        Expected{275, 500, WindowMode::Main, "pctInfo", QRect(0, 477, 275, 23)},
        Expected{275, 500, WindowMode::Main, "pctBackup0", QRect(256, 4, 16, 16)},
        Expected{275, 500, WindowMode::Main, "pctCS(0)", QRect(231, 2, 23, 19)},
        Expected{275, 500, WindowMode::Main, "pctCS(3)", QRect(231, 2, 23, 19)},
        Expected{1000, 700, WindowMode::Main, "text", QRect(0, 56, 978, 572)},
        Expected{1000, 700, WindowMode::Main, "txtSearch", QRect(26, 2, 952, 23)},
        // Main and Edit: the caption bar at (Gap, TB + Gap), its close box as far from the
        // right edge as the bar from the left one.
        Expected{275, 500, WindowMode::Main, "pctCaption", QRect(10, 49, 255, 39)},
        Expected{275, 500, WindowMode::Edit, "pctCaptionClose", QRect(238, 1, 17, 17)},
        Expected{275, 500, WindowMode::Edit, "pctSave", QRect(212, 1, 16, 16)},
        Expected{275, 500, WindowMode::Edit, "lnCaption", QRect(0, 29, 255, 1)},
        Expected{275, 500, WindowMode::Edit, "pctEdit", QRect(0, 78, 275, 399)},
        Expected{275, 500, WindowMode::Edit, "TBE", QRect(-6, 1, 281, 28)},
        Expected{275, 500, WindowMode::Edit, "txtEdit", QRect(0, 38, 265, 341)},
        Expected{275, 500, WindowMode::Edit, "pctTags", QRect(0, 389, 275, 10)},
        Expected{1000, 700, WindowMode::Edit, "pctEdit", QRect(0, 78, 1000, 599)},
        Expected{1000, 700, WindowMode::Edit, "txtEdit", QRect(0, 38, 990, 541)},
        // Centred modes: the caption bar and the panel as one block below the toolbar, halves
        // rounded to even.
        Expected{275, 500, WindowMode::Start, "pctCaption", QRect(30, 126, 215, 39)},
        Expected{275, 500, WindowMode::Start, "pctStart", QRect(30, 165, 215, 249)},
        Expected{275, 500, WindowMode::Start, "pctCaptionClose", QRect(198, 1, 17, 17)},
        Expected{275, 500, WindowMode::New, "pctCaption", QRect(23, 122, 229, 39)},
        Expected{275, 500, WindowMode::New, "pctNew", QRect(23, 161, 229, 256)},
        // A wide window widens the "New" panel to three fifths of it, the caption bar with it.
        Expected{1000, 700, WindowMode::New, "pctNew", QRect(200, 261, 600, 256)},
        Expected{1000, 700, WindowMode::New, "pctCaption", QRect(200, 222, 600, 39)},
        Expected{275, 500, WindowMode::Change, "pctCaption", QRect(23, 130, 229, 39)},
        Expected{275, 500, WindowMode::Change, "pctChange", QRect(23, 169, 229, 241)},
        Expected{1000, 700, WindowMode::Start, "pctStart", QRect(392, 265, 215, 249)},
        Expected{600, 800, WindowMode::Change, "pctChange", QRect(186, 319, 229, 241)}));

TEST(Layout, PanelsMeetTheInfoBarAtEverySize)
{
    for (const QSize size : {QSize(275, 500), QSize(640, 480 + 100), QSize(1000, 1400)}) {
        for (const WindowMode mode : {WindowMode::Start, WindowMode::New, WindowMode::Lock, WindowMode::Main,
                                      WindowMode::Edit, WindowMode::Change, WindowMode::None}) {
            const auto r = layoutFor(size.width(), size.height(), mode);
            const int infoTop = r.value(QStringLiteral("pctInfo")).top();
            EXPECT_EQ(infoTop, size.height() - 23);
            // The records panel starts one pixel up under the toolbar and keeps its height.
            EXPECT_EQ(r.value(QStringLiteral("pctMain")).bottom() + 2, infoTop) << mode;
            EXPECT_EQ(r.value(QStringLiteral("pctLock")).bottom() + 1, size.height()) << mode;
            // The editor panel hangs from the caption bar at (Gap, TB + Gap) unless a centred mode
            // holds the bar; then it is placed again by the next mode's pass.
            const bool centred = mode == WindowMode::Start || mode == WindowMode::New || mode == WindowMode::Change;
            if (!centred) {
                EXPECT_EQ(r.value(QStringLiteral("pctEdit")).bottom() + 1, infoTop) << mode;
            }
            // The centred panels are placed only in their own modes.
            EXPECT_EQ(r.contains(QStringLiteral("pctStart")), centred) << mode;
        }
    }
}

TEST(Layout, CaptionTextMakesRoomForTheAlertIcon)
{
    EXPECT_EQ(layoutFor(275, 500, WindowMode::Main, 10, true).value(QStringLiteral("lblCaption")).left(), 21);
    EXPECT_EQ(layoutFor(275, 500, WindowMode::Main, 10, false).value(QStringLiteral("lblCaption")).left(), 0);
}

TEST(Layout, TagStripKeepsItsHeightAndFitsItsText)
{
    const auto open = layoutFor(275, 500, WindowMode::Edit, 59);
    EXPECT_EQ(open.value(QStringLiteral("pctTags")), QRect(0, 340, 275, 59));
    EXPECT_EQ(open.value(QStringLiteral("txtTags")), QRect(10, 10, 255, 39));
    EXPECT_EQ(open.value(QStringLiteral("pctExp(0)")), QRect(130, 2, 16, 16));
    EXPECT_EQ(open.value(QStringLiteral("txtEdit")).bottom() + 1 + 10, 340);

    EXPECT_EQ(frmMainLayout::FitTagStripHeight(14.2, 8.25, 10), 59);
    // Many lines of tags: at most 150 px of text plus the two gaps.
    EXPECT_EQ(frmMainLayout::FitTagStripHeight(400, 8.25, 10), 170);
}

} // namespace
