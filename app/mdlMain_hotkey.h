#pragma once

#include <QString>

#include <optional>

class KeyStateSource;

// The global hot key: a main key with one modifier, a double press of a main key, or a double
// press of a modifier alone. A main key with a modifier is grabbed from the desktop, so that it
// reaches no other program; double presses, and a combination another program holds, are polled.
// Key codes are Windows virtual-key codes (16 Shift, 17 Ctrl, 18 Alt, 91 and 92 the Windows keys);
// times are seconds since midnight, kept with single precision as the clock of the design keeps
// them.

// What CheckHotKey remembers from one tick to the next.
struct HotKeyCheckState {
    bool Pressed = false;   // the hot key was down at the previous tick
    float ChangedAt = 0;    // last change of Pressed
    float ReleasedAt = 0;   // last release after a short hold
    int PressCount = 0;     // 0 nothing pending, 1 one press, 2 double press, 3 key down
};

// What CaptureHotKey remembers from one tick to the next, per watched key.
struct HotKeyCaptureState {
    struct Key {
        bool Pressed = false;
        float ChangedAt = 0;
        float CountedReleaseAt = 0; // last release that counted as a press
    };
    Key main, ctrl, alt, shift, win;
    int LastMainKey = 0; // the main key last seen going down
};

// A hot key as the settings hold it.
struct HotKeySetting {
    int HotKey = 0;
    int HotShift = 0;
    double HotDbl = 0;
    bool operator==(const HotKeySetting &) const = default;
};

// The combination the main window last asked the desktop to grab, and whether it holds it.
struct HotKeyGrabState {
    std::optional<HotKeySetting> asked; // none since the last release
    bool held = false;
    double askedAt = 0; // the program's clock at the last request
};

namespace mdlMain {

// The key's name ("Win", "Ctrl", "Q", "F12", "Page Up"); empty for a key that has none.
[[nodiscard]] QString KeyName(int code);

// "Win + Q", "Ctrl + Fast Double Q" (with showSpeed), "Double Ctrl"; empty when hotKey is 0.
[[nodiscard]] QString HotKeyText(int hotKey, int hotShift, double hotDbl, bool showSpeed);

// One poll: true in the tick in which the combination is complete. A single press fires at the
// release of the main key while its modifier is still held; a double press fires at the second
// release, with the modifier (when one is set) held at that moment. In the first second after
// midnight no hold and no gap counts as short.
[[nodiscard]] bool CheckHotKey(HotKeyCheckState &state, const KeyStateSource &keys, double now, int hotKey,
                               double hotDbl, int hotShift);

// One poll of the hot-key capture: writes the three values and returns true only in the tick in
// which a combination is recognised. The main key is read as the program has received it, the
// modifiers from the desktop's state. window (seconds) is the longest hold that counts as a press
// and the longest gap of a double press. A lone main key is never taken.
[[nodiscard]] bool CaptureHotKey(HotKeyCaptureState &state, const KeyStateSource &keys, double now,
                                 int &hotKey, int &hotShift, double &hotDbl, double window = 0.5);

// The hot key of the settings "HotKey", "HotShift" and "HotDbl", each as its absolute value
// ("HotDbl" read with "." or "," as decimal point).
[[nodiscard]] HotKeySetting HotKeyOfSettings();

// The setting "usehotkeys" is on.
[[nodiscard]] bool HotKeysOn();

// A main key with one modifier, pressed once: the desktop can grab it. A double press or a lone
// key is polled, since grabbing its key would take every press of it from the other programs.
[[nodiscard]] bool Grabbable(const HotKeySetting &hotKey);

// Brings the grab in step with the settings: with "usehotkeys" on, the hot key of the settings is
// grabbed from the desktop when it is grabbable, and its grabbed presses bring the window up; with
// it off the grab is given back. A grab another program refused is asked for again once a second
// has passed since the last request. True when the hot key must be checked against the desktop's
// keys at each change of them: it is on and not grabbed (a double press, a lone key, or a
// combination another program holds).
[[nodiscard]] bool FollowHotKey();

// The main window's hot-key check, at a tick of its poll or at a key event of the desktop: the
// grab follows the settings, and a hot key that is not grabbed is checked against the desktop's
// keys at the program's clock, a hit bringing the window up and asking for a refused grab again.
// As FollowHotKey, true while the hot key must still be checked.
[[nodiscard]] bool tmrHotKey_Timer();

// Gives a grabbed hot key back: the main window's hot key is off (the settings dialog is open,
// the window unloaded). The next FollowHotKey or tick grabs again.
void ReleaseHotKey();

// True when another program holds the combination: the program can then only poll it, and its
// presses reach that program too. Gives the program's own grab back for the trial.
[[nodiscard]] bool HotKeyTaken(const HotKeySetting &hotKey);

// The dialog's capture against the desktop's keys at the program's clock, with the program's
// own capture state.
[[nodiscard]] bool CaptureHotKey(int &hotKey, int &hotShift, double &hotDbl, double window = 0.5);

} // namespace mdlMain
