/*
 * Turns a virtual-key code into the X keysyms of the keys it stands for. Contiguous code ranges
 * are mapped by offset arithmetic from a base keysym, the remaining codes by a fixed switch, and
 * every other code gives an empty list.
 */
#include "platform/X11KeyTable.h"

#include <X11/keysym.h>

namespace X11KeyTable {

QList<quint32> keysymsFor(int vk)
{
    // Digit and letter codes equal their ASCII values, and letters map to the lowercase keysyms:
    // 'C' (67) gives XK_a + 2, that is XK_c.
    if (vk >= '0' && vk <= '9')
        return {quint32(XK_0 + (vk - '0'))};
    if (vk >= 'A' && vk <= 'Z')
        return {quint32(XK_a + (vk - 'A'))};
    // Codes 96 to 105 are the keypad digits (100 gives XK_KP_0 + 4), and 112 to 127 give sixteen
    // keysyms counted from XK_F1 (127 gives XK_F1 + 15).
    if (vk >= 96 && vk <= 105)
        return {quint32(XK_KP_0 + (vk - 96))};
    if (vk >= 112 && vk <= 127)
        return {quint32(XK_F1 + (vk - 112))};
    switch (vk) {
    case 8: return {XK_BackSpace};
    case 9: return {XK_Tab};
    case 12: return {XK_Clear};
    case 13: return {XK_Return};
    // The generic Shift, Control and Alt codes return both the left and right keysyms, while 91
    // and 92 each name one side only.
    case 16: return {XK_Shift_L, XK_Shift_R};
    case 17: return {XK_Control_L, XK_Control_R};
    case 18: return {XK_Alt_L, XK_Alt_R};
    case 19: return {XK_Pause};
    case 20: return {XK_Caps_Lock};
    case 27: return {XK_Escape};
    case 32: return {XK_space};
    case 33: return {XK_Prior};
    case 34: return {XK_Next};
    case 35: return {XK_End};
    case 36: return {XK_Home};
    case 37: return {XK_Left};
    case 38: return {XK_Up};
    case 39: return {XK_Right};
    case 40: return {XK_Down};
    case 41: return {XK_Select};
    case 43: return {XK_Execute};
    case 44: return {XK_Print};
    case 45: return {XK_Insert};
    case 46: return {XK_Delete};
    case 47: return {XK_Help};
    case 91: return {XK_Super_L};
    case 92: return {XK_Super_R};
    case 93: return {XK_Menu};
    case 106: return {XK_KP_Multiply};
    case 107: return {XK_KP_Add};
    case 108: return {XK_KP_Separator};
    case 109: return {XK_KP_Subtract};
    case 110: return {XK_KP_Decimal};
    case 111: return {XK_KP_Divide};
    // Unlisted codes such as 1 and 2, any negative code and every code above 127 end here with an
    // empty list.
    default: return {};
    }
}

} // namespace X11KeyTable
