#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

// What one slide tick reads of the desktop.
struct SlideInput {
    // The window's frame in screen pixels; right and bottom lie one past the last pixel.
    int left = 0, top = 0, right = 0, bottom = 0;
    // Shown and neither minimised nor maximised.
    bool shownNormally = false;
    // Asked to go to the task bar and still on screen: a window manager is about to take it.
    bool minimising = false;
    QSize screen;
    QPoint cursor;
    bool primaryDown = false;
    // The desktop's active window (0 none) and whether it is one of the program's.
    quint64 foreground = 0;
    bool appForeground = false;
    // The keyboard focus lies in one of the program's windows, whatever the toolkit takes for
    // the active window (without a window manager the two can differ).
    bool keyboardHeld = false;
    // The setting "SlideOut".
    bool slideOutOn = false;

    [[nodiscard]] static SlideInput fromFrame(const QRect &frame);
};

// What one slide tick asks of the desktop.
struct SlideActions {
    std::optional<QPoint> moveTo;          // the frame's new top-left corner
    std::optional<int> transparency;       // 255 invisible on parking, 0 opaque when coming out
    bool simulateButtonUp = false;         // ends a drag that brought the window to an edge
    bool restart = false;                  // parked with CloseAfterHide
    bool hide = false;                     // SlideDown(true) could not park: hide the window instead

    friend bool operator==(const SlideActions &, const SlideActions &) = default;
};

// The main window as an edge panel: pushed against or past a screen edge it slides out when the
// pointer rests on its visible strip and back in, leaving 6 pixels on screen, when the pointer
// leaves and the program is not in use. One step per 10 ms tick, a third of the remaining way.
class clsSlide {
public:
    // The window touches or crosses a screen edge.
    [[nodiscard]] static bool IsEnabled(int left, int top, int right, int bottom, QSize screen);

    // The window comes out and stays out until the user presses the mouse or SlideDown.
    void SlideUp();
    // The window goes in and the mouse is ignored until it has parked; with fadeAfter it turns
    // invisible there, and should the window manager refuse the slide, the window is to be hidden
    // instead. The caller gives the foreground back to PrevApp, and locks what is to be locked
    // at once: the slide itself never locks.
    void SlideDown(bool fadeAfter);
    // The window goes in like SlideDown(false); should the window manager refuse the slide, it is
    // to be hidden instead, so that it is put away wherever it stands.
    void PutAway();

    // Called whenever SlideUp, SlideDown or PutAway gives the slide something to do. Returns the
    // one set before.
    std::function<void()> setWake(std::function<void()> wake);

    // Whether the next tick may change anything without new input: a move was asked, the window
    // has not stood still long enough, a rest of the pointer on the window is being timed, a
    // parking is awaited, or the primary button is held. False when only new input (pointer,
    // buttons, focus, the window's place) can start anything.
    [[nodiscard]] bool NeedsTicks(double now) const;
    // The pointer's movements matter: the window is shown as an edge panel.
    [[nodiscard]] bool WatchesPointer() const;

    // One tick; now in seconds on a steady clock.
    [[nodiscard]] SlideActions Tmr(const SlideInput &input, double now);

    // Where a window lying further out than its open place (one pixel past the edge) comes to
    // rest fully open; empty when it lies no further out.
    [[nodiscard]] static std::optional<QPoint> OpenedPlace(const SlideInput &input);

    bool enabled = false;
    bool AppActive = false;
    bool MouseOver = false;
    bool Parked = false;
    bool Opened = false;
    bool IgnorMouse = false;
    quint64 PrevApp = 0;
    bool CloseAfterHide = false;
    // The window manager kept the window from moving off the screen: the slide stays off until
    // the window has been away from every edge, and meanwhile puts the window fully open
    // whenever it comes to rest further out.
    bool Refused = false;

    // Parked windows keep this many pixels on screen; open ones lie one pixel past the edge.
    static constexpr int StripPixels = 6;
    // A parked window opens after the pointer rested on it for longer than this.
    static constexpr double RestSeconds = 0.2;
    // Height of the band at the window's top where a press starts a drag.
    static constexpr int CaptionPixels = 32;
    // Moves the window manager must undo in a row before the slide gives up.
    static constexpr int RefusalsToGiveUp = 3;

private:
    // What a tick learnt of its input: the primary button went down or up, the pointer moved,
    // the window has stood still long enough.
    struct Sample {
        bool buttonChanged = false;
        bool pointerMoved = false;
        bool atRest = false;
    };

    // The pointer lies in the band at the window's top where a press starts a drag.
    [[nodiscard]] static bool InCaptionBand(const SlideInput &input);
    // The steps of a tick, in order: the program in front, the button, the pointer and the
    // window's rest; a refused slide's pending parking; the edge the window touches and a
    // parking completed; use of the program and drags; the pointer on the trigger area; the
    // direction to go; the step towards the edge or away from it.
    [[nodiscard]] Sample noteInput(const SlideInput &input, double now);
    void endRefusedSlide(SlideActions &actions);
    void noteEdge(const SlideInput &input, SlideActions &actions);
    void noteUse(const SlideInput &input, bool buttonChanged, bool buttonDown, bool inCaption, SlideActions &actions);
    void notePointer(const SlideInput &input, bool pointerMoved, bool inCaption);
    [[nodiscard]] int direction(bool buttonDown, double now, SlideActions &actions);
    void moveTowards(const SlideInput &input, int dir, SlideActions &actions);
    void noteRefusals(const SlideInput &input);
    void openFully(const SlideInput &input, bool atRest, SlideActions &actions);

    bool ForcedOpen = false;
    bool FadePending = false;
    bool ButtonDown = false;
    bool PrevButtonDown = false;
    QPoint LastCursor{-1, -1};
    double LastMoveTime = 0;
    bool Dragging = false;
    bool Faded = false;
    bool PrevEnabled = false;
    // The pointer moved inside the unparked window below its caption band since it last came
    // onto the window: only then does the caption band under it count as use (a band sliding
    // under a pointer resting where it opened the window does not).
    bool m_bodyVisited = false;
    // Put away by PutAway: hidden should the window manager refuse the slide.
    bool m_hidePending = false;
    // Shown normally at the last tick.
    bool m_shown = false;
    std::function<void()> m_wake;
    // The corner asked for by the last move.
    std::optional<QPoint> m_requested;
    int m_refusals = 0;
    // The open place last asked for while the slide is off.
    std::optional<QPoint> m_openingAsked;
    // The window's corner while shown, and since when it stands there.
    std::optional<QPoint> m_lastCorner;
    double m_cornerSince = 0;
    // Shown again after being hidden or minimised, and not yet standing still.
    bool m_settling = false;
};
