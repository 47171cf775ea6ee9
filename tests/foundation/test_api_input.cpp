/*
 * Tests the keyboard, mouse and keyboard-layout helpers against a FakeDesktop whose input state
 * each test writes directly: pressed virtual keys, pointer position, layout count, layout codes
 * and the active layout. Every test builds a FakeDesktop first, so the api calls read that fake
 * state and record the button events they send into it.
 */
#include "common/FakeDesktop.h"
#include "foundation/api_input.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::FakeDesktop;

TEST(KeyState, ModifiersAndMouseButtonsReadTheirVirtualKeys)
{
    FakeDesktop desktop;
    EXPECT_FALSE(api::IsShiftDown());
    // 16 makes IsShiftDown true and 18 makes IsAltDown true, while nothing in the set reads as
    // Ctrl.
    desktop.input->keysDown = {16, 18, 4};
    EXPECT_TRUE(api::IsShiftDown());
    EXPECT_FALSE(api::IsCtrlDown());
    EXPECT_TRUE(api::IsAltDown());
    // Button 3 is the middle button (virtual key 4); the virtual key 4 itself is no button number.
    EXPECT_TRUE(api::IsKeyDown(3));
    EXPECT_FALSE(api::IsKeyDown(4));
    EXPECT_FALSE(api::IsKeyDown(1));
    // For buttons 1 and 2, the button number and the virtual key are the same number, and 0 names
    // no button.
    desktop.input->keysDown = {1, 2};
    EXPECT_TRUE(api::IsKeyDown(1));
    EXPECT_TRUE(api::IsKeyDown(2));
    EXPECT_FALSE(api::IsKeyDown(0));
}

TEST(KeyPressed, ReportsTheHighestPressedKeyThatIsNotIgnored)
{
    FakeDesktop desktop;
    struct {
        QSet<int> down;
        int key;
        // Mouse-button keys (1 and 3 in the cases) count only when this is true.
        bool withMouse;
        QList<int> ignored;
        int expected;
    } cases[] = {
        {{}, 0, false, {}, 0},
        {{16, 65}, 0, false, {}, 65},
        {{16, 65}, 0, false, {65}, 16},
        {{16, 65}, 0, false, {16, 65}, 0},
        {{1, 3}, 0, false, {}, 0},
        {{1, 3}, 0, true, {}, 3},
        {{1}, 0, true, {}, 1},
        {{127, 128}, 0, false, {}, 127},
        {{65}, 65, false, {}, -32768},
        {{65}, 66, false, {}, 0},
        {{65}, 65, false, {65}, -32768},
    };
    // With key 0, the highest pressed key not in the ignore list is returned, and keys above 127
    // are skipped, so {127, 128} gives 127. A nonzero key gives -32768 when that key is down, even
    // if it is ignored, and 0 when it is not.
    for (const auto &c : cases) {
        desktop.input->keysDown = c.down;
        EXPECT_EQ(api::KeyPressed(c.key, c.withMouse, c.ignored), c.expected)
            << "key " << c.key << " withMouse " << c.withMouse;
    }
}

TEST(Pointer, CursorPositionAndReleaseOfThePrimaryButton)
{
    FakeDesktop desktop;
    // A negative coordinate passes through unchanged.
    desktop.input->pointer = QPoint(120, -5);
    double x = 0;
    double y = 0;
    api::GetCursorXY(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, -5);
    EXPECT_FALSE(api::MouseButtonsSwapped());
    api::SimulateClick();
    // A click sends one button event, button 1 with false, and no key events.
    EXPECT_EQ(desktop.input->sentButtons, (QList<FakeDesktopInput::Sent>{{1, false}}));
    EXPECT_TRUE(desktop.input->sentKeys.isEmpty());
}

TEST(KeyboardLayouts, NextLayoutWrapsRound)
{
    FakeDesktop desktop;
    // The codes map us to EN, ru to RU and ua to UK, and the fourth switch wraps back to the first
    // layout.
    desktop.input->layouts = 3;
    desktop.input->codes = {QStringLiteral("us"), QStringLiteral("ru"), QStringLiteral("ua")};
    api::LoadKeyboardLayouts();
    EXPECT_EQ(api::KeyboardLayouts(), (QList<int>{1, 2, 3}));

    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        seen.append(api::GetLayoutLanguage());
        api::SwitchKeyboardLayout();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("EN"), QStringLiteral("RU"), QStringLiteral("UK"),
                                 QStringLiteral("EN")}));

    desktop.input->layout = 1;
    // The fake's layout is zero-based and GetWindowKeyboardLayout is one higher: 1 gives 2.
    EXPECT_EQ(api::GetWindowKeyboardLayout(), 2);
    EXPECT_EQ(api::GetLayoutIndex(), 3);
    // The second argument picks layout 1 in the one-based list, which is index 0 in the fake.
    api::SwitchKeyboardLayout(nullptr, 1);
    EXPECT_EQ(desktop.input->layout, 0);
}

TEST(KeyboardLayouts, SingleLayoutReturnsItselfAndUnknownLayoutGivesZero)
{
    FakeDesktop desktop;
    // A default FakeDesktop reports a single layout, and switching keeps it.
    api::LoadKeyboardLayouts();
    EXPECT_EQ(api::KeyboardLayouts(), QList<int>{1});
    EXPECT_EQ(api::GetLayoutIndex(), 1);
    api::SwitchKeyboardLayout();
    EXPECT_EQ(desktop.input->layout, 0);

    // The desktop gained a layout after the list was loaded: the active one is not in the list.
    desktop.input->layouts = 2;
    desktop.input->layout = 1;
    // An active layout that is missing from the loaded list gives index 0, and switching then
    // leaves the layout as it is.
    EXPECT_EQ(api::GetLayoutIndex(), 0);
    api::SwitchKeyboardLayout();
    EXPECT_EQ(desktop.input->layout, 1);
}

TEST(KeyboardLayouts, LanguageAbbreviationOfLayoutCodes)
{
    const struct {
        const char *code;
        const char *language;
    } cases[] = {{"us", "EN"}, {"gb", "EN"}, {"ru", "RU"}, {"ua", "UK"}, {"by", "BE"}, {"de", "DE"},
                 {"fr", "FR"}, {"pl", "PL"}, {"kz", "KK"}, {"cz", "CS"}, {" RU ", "RU"}, {"epo", "EP"}};
    for (const auto &c : cases)
        EXPECT_EQ(api::LayoutLanguage(QString::fromLatin1(c.code)), QString::fromLatin1(c.language)) << c.code;
}

TEST(KeyboardLayouts, DesktopWithoutLayoutNamesGivesTheUsersLanguage)
{
    FakeDesktop desktop;
    // With no layout codes, the language comes from the user's locale, so only its form is
    // checked: two upper-case letters.
    desktop.input->codes.clear();
    const QString language = api::GetLayoutLanguage();
    EXPECT_EQ(language.size(), 2);
    EXPECT_EQ(language, language.toUpper());
}

} // namespace
