#include "app/mdlMain_hotkey.h"
#include "app/internal/StateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/mdlMain.h"

#include "foundation/VbConv.h"
#include "foundation/api_desktop.h"
#include "foundation/mdlINI.h"
#include "platform/DesktopInput.h"

#include <array>
#include <cmath>
#include <limits>

namespace mdlMain {
namespace {

constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkMenu = 18;
constexpr int VkLeftWin = 91;
constexpr int VkRightWin = 92;

// A time that is never close to another: the clock's first second after midnight stands for it.
constexpr float FarAway = -1000000.0f;

// How long a grab another program refused waits before it is asked for again (seconds), unless
// the combination is pressed: that program may have let it go since.
constexpr double RetrySeconds = 1.0;

bool isDown(const KeyStateSource &keys, int code)
{
    if (code == VkLeftWin)
        return keys.isKeyDown(VkLeftWin) || keys.isKeyDown(VkRightWin);
    return keys.isKeyDown(code);
}

bool isModifierKey(int code)
{
    return code == VkShift || code == VkControl || code == VkMenu || code == VkLeftWin || code == VkRightWin;
}

// The highest main-key code that is down (5 to 127 without the modifiers), 0 when none is. The
// main key is read as the program has taken its key events, not from the server's state at this
// moment: a key the dialog acts on (Enter for OK, Esc, Tab) has done its work before a poll sees
// it, and is never taken as (part of) the hot key.
int mainKeyDown(const KeyStateSource &keys)
{
    for (int code = 127; code >= 5; --code) {
        if (isModifierKey(code))
            continue;
        if (keys.isKeyDownInProgram(code))
            return code;
    }
    return 0;
}

// One key's transition in the capture: 0 nothing, 1 or 2 a release that counts as a (double)
// press, 3 a press. gap receives the time since the previous counted release on a count of 2.
struct Transition {
    int count = 0;
    double gap = 0;
};

Transition captureTransition(HotKeyCaptureState::Key &key, bool down, float t, double window,
                             bool countEveryRelease)
{
    Transition result;
    if (down == key.Pressed)
        return result;
    if (down) {
        result.count = 3;
    } else {
        const float hold = std::abs(key.ChangedAt - t);
        const double gap = std::abs(static_cast<double>(key.CountedReleaseAt) - static_cast<double>(t));
        if (hold < static_cast<float>(window)) {
            result.count = gap < window ? 2 : 1;
            result.gap = gap;
            key.CountedReleaseAt = t;
        } else if (countEveryRelease) {
            key.CountedReleaseAt = t;
        }
    }
    key.Pressed = down;
    key.ChangedAt = t;
    return result;
}

// Grabs the hot key from the desktop unless it was asked for already: a grabbable combination
// another program holds is asked for again at a press of it (retry) and after RetrySeconds. True
// while it is held.
bool holdHotKey(HotKeyGrabState &grab, const HotKeySetting &hotKey, double now, bool retry)
{
    // The clock runs from midnight: a time before the last request is a new day.
    const bool due = retry || now < grab.askedAt || now - grab.askedAt >= RetrySeconds;
    if (grab.asked == hotKey && (grab.held || !Grabbable(hotKey) || !due))
        return grab.held;
    HotKeyGrabber &desktop = *api::desktop().input;
    desktop.releaseHotKey();
    grab.asked = hotKey;
    grab.askedAt = now;
    grab.held = Grabbable(hotKey) && desktop.grabHotKey(hotKey.HotKey, hotKey.HotShift) == HotKeyGrabber::Grab::Held;
    desktop.setHotKeyHandler(grab.held ? std::function<void()>([] { ShowMainWindow(true); }) : nullptr);
    return grab.held;
}

// "HotDbl" may have been written with a comma as decimal point.
double readDecimal(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return VbConv::Val(plain);
}

int readCode(const QString &text)
{
    const double value = std::abs(VbConv::Val(text));
    return value < 256 ? static_cast<int>(value) : 0;
}

} // namespace

QString KeyName(int code)
{
    switch (code) {
    case 8: return QStringLiteral("BackSpace");
    case 9: return QStringLiteral("Tab");
    case 12: return QStringLiteral("Clear");
    case 13: return QStringLiteral("Enter");
    case 16: return QStringLiteral("Shift");
    case 17: return QStringLiteral("Ctrl");
    case 18: return QStringLiteral("Alt");
    case 19: return QStringLiteral("Pause");
    case 20: return QStringLiteral("Caps Lock");
    case 27: return QStringLiteral("Esc");
    case 32: return QStringLiteral("Space");
    case 33: return QStringLiteral("Page Up");
    case 34: return QStringLiteral("Page Down");
    case 35: return QStringLiteral("End");
    case 36: return QStringLiteral("Home");
    case 37: return QStringLiteral("Left");
    case 38: return QStringLiteral("Up");
    case 39: return QStringLiteral("Right");
    case 40: return QStringLiteral("Down");
    case 41: return QStringLiteral("Select");
    case 42: return QStringLiteral("Print");
    case 43: return QStringLiteral("Execute");
    case 44: return QStringLiteral("PrntScrn");
    case 45: return QStringLiteral("Insert");
    case 46: return QStringLiteral("Delete");
    case 47: return QStringLiteral("Help");
    case 91: return QStringLiteral("Win");
    case 106: return QStringLiteral("*");
    case 107: return QStringLiteral("+");
    case 108: return QStringLiteral("Enter");
    case 109: return QStringLiteral("-");
    case 110: return QStringLiteral(".");
    case 111: return QStringLiteral("/");
    default: break;
    }
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        return QString(QChar(code));
    if (code >= 96 && code <= 105)
        return QString::number(code - 96);
    if (code >= 112 && code <= 127)
        return QStringLiteral("F") + QString::number(code - 111);
    return {};
}

QString HotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed)
{
    if (hotKey == 0)
        return {};
    QString text;
    if (hotShift != 0)
        text = KeyName(hotShift) + QStringLiteral(" + ");
    if (hotDbl != 0) {
        if (showSpeed) {
            const char *speed = hotDbl < 0.15 ? "Crazy" : hotDbl < 0.25 ? "Fast" : hotDbl < 0.35 ? "Normal" : "Slow";
            text += QLatin1String(speed) + QLatin1Char(' ');
        }
        text += QStringLiteral("Double ");
    }
    return text + KeyName(hotKey);
}

bool CheckHotKey(HotKeyCheckState &state, const KeyStateSource &keys, double now, int hotKey, double hotDbl,
                 int hotShift)
{
    const double window = hotDbl + hotDbl / 7;
    // In the first second after midnight the clock cannot be compared with the evening before:
    // no hold and no gap there counts as short.
    const bool firstSecond = now < 1.0;
    const float t = firstSecond ? FarAway : static_cast<float>(now);
    constexpr float Long = std::numeric_limits<float>::infinity();

    bool justReleased = false;
    if (hotKey != 0) {
        const bool down = isDown(keys, hotKey);
        if (down != state.Pressed) {
            if (!down) {
                const float hold = firstSecond ? Long : std::abs(state.ChangedAt - t);
                if (hold >= static_cast<float>(window) || hotDbl <= 0) {
                    state.PressCount = 1;
                    justReleased = true;
                } else {
                    const float gap = firstSecond ? Long : std::abs(state.ReleasedAt - t);
                    state.PressCount = gap < static_cast<float>(window) ? 2 : 1;
                    state.ReleasedAt = t;
                }
            } else {
                state.PressCount = 3;
            }
            state.Pressed = down;
            state.ChangedAt = t;
        }
    }

    const bool modifierDown = hotShift != 0 && isDown(keys, hotShift);
    bool hit = false;
    if (hotDbl == 0)
        hit = state.PressCount == 1 && (hotShift == 0 || (modifierDown && justReleased));
    else
        hit = state.PressCount == 2 && state.ReleasedAt == t && (hotShift == 0 || modifierDown);
    if (hit) {
        state.Pressed = false;
        state.PressCount = 0;
    }
    return hit;
}

bool CaptureHotKey(HotKeyCaptureState &state, const KeyStateSource &keys, double now, int &hotKey, int &hotShift,
                   double &hotDbl, double window)
{
    const auto t = static_cast<float>(now);

    const int main = mainKeyDown(keys);
    const bool mainWasDown = state.main.Pressed;
    const Transition mainTransition = captureTransition(state.main, main != 0, t, window, false);
    if (main != 0 && !mainWasDown)
        state.LastMainKey = main;

    struct Modifier {
        HotKeyCaptureState::Key &key;
        int code;
    };
    const std::array<Modifier, 4> modifiers{{{state.ctrl, VkControl},
                                             {state.alt, VkMenu},
                                             {state.shift, VkShift},
                                             {state.win, VkLeftWin}}};
    int key = 0;
    int modifier = 0;
    bool isDouble = false;
    double gap = 0;
    for (const Modifier &m : modifiers) {
        const Transition transition =
            captureTransition(m.key, isDown(keys, m.code), t, window, m.code == VkControl);
        if (key == 0 && transition.count == 2) {
            key = m.code;
            isDouble = true;
            gap = transition.gap;
        }
    }
    if (key == 0 && (mainTransition.count == 1 || mainTransition.count == 2)) {
        key = state.LastMainKey;
        isDouble = mainTransition.count == 2;
        gap = mainTransition.gap;
        for (const int code : {VkShift, VkControl, VkMenu, VkLeftWin}) {
            if (isDown(keys, code)) {
                modifier = code;
                break;
            }
        }
    }
    if (key == 0 || (modifier == 0 && !isDouble) || KeyName(key).isEmpty())
        return false;
    hotKey = key;
    hotShift = modifier;
    hotDbl = isDouble ? gap : 0;
    return true;
}

HotKeySetting HotKeyOfSettings()
{
    const SettingsDictionary &settings = mdlINI::Settings();
    HotKeySetting hotKey;
    hotKey.HotKey = readCode(settings.text(Setting::HotKey));
    hotKey.HotShift = readCode(settings.text(Setting::HotShift));
    const double dbl = std::abs(readDecimal(settings.text(Setting::HotKeyDouble)));
    hotKey.HotDbl = std::isfinite(dbl) ? dbl : 0;
    return hotKey;
}

bool HotKeysOn()
{
    return mdlINI::SettingOn(Setting::UseHotKeys);
}

bool Grabbable(const HotKeySetting &hotKey)
{
    // The settings name either Windows key 91.
    const bool modifier = isModifierKey(hotKey.HotShift) && hotKey.HotShift != VkRightWin;
    return modifier && hotKey.HotDbl == 0 && hotKey.HotKey != 0 && !isModifierKey(hotKey.HotKey);
}

bool FollowHotKey()
{
    if (!HotKeysOn()) {
        ReleaseHotKey();
        return false;
    }
    MainState &state = State();
    return !holdHotKey(state.hotKeyGrab, HotKeyOfSettings(), state.clock(), false);
}

bool tmrHotKey_Timer()
{
    if (!FollowHotKey())
        return false;
    MainState &state = State();
    const HotKeySetting hotKey = HotKeyOfSettings();
    if (!CheckHotKey(state.hotKeyCheck, *api::desktop().input, state.clock(), hotKey.HotKey, hotKey.HotDbl,
                     hotKey.HotShift))
        return true;
    ShowMainWindow(true);
    return !holdHotKey(state.hotKeyGrab, hotKey, state.clock(), true);
}

void ReleaseHotKey()
{
    HotKeyGrabState &grab = State().hotKeyGrab;
    if (!grab.asked)
        return;
    HotKeyGrabber &desktop = *api::desktop().input;
    desktop.releaseHotKey();
    // A grabbed press already on its way finds no handler.
    desktop.setHotKeyHandler(nullptr);
    grab = {};
}

bool HotKeyTaken(const HotKeySetting &hotKey)
{
    if (!Grabbable(hotKey))
        return false;
    // The program's own grab would not show another program's.
    ReleaseHotKey();
    HotKeyGrabber &desktop = *api::desktop().input;
    const bool taken = desktop.grabHotKey(hotKey.HotKey, hotKey.HotShift) == HotKeyGrabber::Grab::Taken;
    desktop.releaseHotKey();
    return taken;
}

bool CaptureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window)
{
    MainState &state = State();
    return CaptureHotKey(state.hotKeyCapture, *api::desktop().input, state.clock(), hotKey, hotShift, hotDbl,
                         window);
}

} // namespace mdlMain
