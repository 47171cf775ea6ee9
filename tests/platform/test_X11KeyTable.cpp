#include "platform/X11KeyTable.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

TEST(X11KeyTable, VirtualKeysMapToTheirKeysyms)
{
    const struct {
        int vk;
        QList<quint32> keysyms;
    } cases[] = {
        {1, {}},
        {2, {}},
        {4, {}},
        {8, {XK_BackSpace}},
        {9, {XK_Tab}},
        {12, {XK_Clear}},
        {13, {XK_Return}},
        {16, {XK_Shift_L, XK_Shift_R}},
        {17, {XK_Control_L, XK_Control_R}},
        {18, {XK_Alt_L, XK_Alt_R}},
        {19, {XK_Pause}},
        {20, {XK_Caps_Lock}},
        {27, {XK_Escape}},
        {32, {XK_space}},
        {33, {XK_Prior}},
        {34, {XK_Next}},
        {35, {XK_End}},
        {36, {XK_Home}},
        {37, {XK_Left}},
        {38, {XK_Up}},
        {39, {XK_Right}},
        {40, {XK_Down}},
        {41, {XK_Select}},
        {42, {}},
        {43, {XK_Execute}},
        {44, {XK_Print}},
        {45, {XK_Insert}},
        {46, {XK_Delete}},
        {47, {XK_Help}},
        {48, {XK_0}},
        {57, {XK_9}},
        {58, {}},
        {64, {}},
        {65, {XK_a}},
        {86, {XK_v}},
        {90, {XK_z}},
        {91, {XK_Super_L}},
        {92, {XK_Super_R}},
        {93, {XK_Menu}},
        {95, {}},
        {96, {XK_KP_0}},
        {105, {XK_KP_9}},
        {106, {XK_KP_Multiply}},
        {107, {XK_KP_Add}},
        {108, {XK_KP_Separator}},
        {109, {XK_KP_Subtract}},
        {110, {XK_KP_Decimal}},
        {111, {XK_KP_Divide}},
        {112, {XK_F1}},
        {123, {XK_F12}},
        {127, {XK_F16}},
        {128, {}},
        {0, {}},
        {-1, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11KeyTable::keysymsFor(c.vk), c.keysyms) << "virtual key " << c.vk;
}

TEST(X11KeyTable, EveryLetterAndDigitHasItsOwnKeysym)
{
    QList<quint32> seen;
    for (int vk = '0'; vk <= 'Z'; ++vk) {
        const QList<quint32> syms = X11KeyTable::keysymsFor(vk);
        if (vk > '9' && vk < 'A') {
            EXPECT_TRUE(syms.isEmpty()) << vk;
            continue;
        }
        ASSERT_EQ(syms.size(), 1) << vk;
        EXPECT_FALSE(seen.contains(syms.first())) << vk;
        seen.append(syms.first());
    }
}

} // namespace
