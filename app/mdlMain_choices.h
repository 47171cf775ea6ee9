#pragma once

#include <QString>

struct SlideActions;
struct SlideInput;

// What a plain click on a copyable value of the records view gives the copy stack, by the setting
// "AllowCopyStack"; Ctrl turns the two that feed it round.
enum class CopyStackClick {
    Off,
    // The value clicked on (Ctrl: the fields of its line).
    AddsValue,
    // The fields of the line clicked on (Ctrl: the value).
    AddsLine,
};

// What the user's clicks on the window's own controls decide, and the settings that decide how
// the window answers them: the window calls these and shows what they return.
namespace mdlMain {

// The pin's click: switches "SlideOut"; switched on, the window is put away at once. Returns
// whether it is on now.
[[nodiscard]] bool SwitchSlideOut();

// One tick of the window slide (now in seconds on a steady clock) over what the window sampled of
// the desktop: the slide's state moves on, and what it asks of the window is returned.
[[nodiscard]] SlideActions SlideTick(const SlideInput &sampled, double now);

// What one tick of the window slide asks of the program: parked after a lock that restarts,
// the program restarts.
void FollowSlide(const SlideActions &actions);

// The background picture after current (the "skinfile" setting) among count pictures named by
// number in folder; the first when current names none or the last.
[[nodiscard]] QString NextSkinFile(const QString &current, const QString &folder, int count);
// The search picture's click: the skin is switched on with the next picture of the skin folder.
void NextSkin();
// The picture the window shows as its skin; none while the skin is off.
[[nodiscard]] QString SkinPicture();

// The tag strip's button (1 opens it, 0 closes it): the choice is kept in "ShowTags". Returns
// whether the strip shows.
[[nodiscard]] bool ChooseTagStrip(int index);

// Whether a double click in the records view opens the record's editor ("DblClick" off; on, it
// selects the word).
[[nodiscard]] bool DoubleClickEdits();

// The copy stack's level of "AllowCopyStack" (0, 1 or 2), whatever the file holds.
[[nodiscard]] CopyStackClick CopyStackLevel();

} // namespace mdlMain
