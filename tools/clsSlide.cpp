#include "tools/clsSlide.h"

#include <cmath>
#include <utility>

namespace {

// A third of the remaining way, added and rounded to the nearest pixel (halves to even).
int stepped(int from, double step)
{
    return int(std::nearbyint(double(from) + step));
}

} // namespace

SlideInput SlideInput::fromFrame(const QRect &frame)
{
    SlideInput input;
    input.left = frame.x();
    input.top = frame.y();
    input.right = frame.x() + frame.width();
    input.bottom = frame.y() + frame.height();
    return input;
}

bool clsSlide::IsEnabled(int left, int top, int right, int bottom, QSize screen)
{
    return bottom > screen.height() || right > screen.width() || top < 1 || left < 0;
}

void clsSlide::SlideUp()
{
    AppActive = true;
    ForcedOpen = true;
    FadePending = false;
    m_hidePending = false;
    if (m_wake)
        m_wake();
}

void clsSlide::SlideDown(bool fadeAfter)
{
    ForcedOpen = false;
    AppActive = false;
    IgnorMouse = true;
    FadePending = fadeAfter;
    m_hidePending = false;
    if (m_wake)
        m_wake();
}

void clsSlide::PutAway()
{
    SlideDown(false);
    m_hidePending = true;
}

std::function<void()> clsSlide::setWake(std::function<void()> wake)
{
    return std::exchange(m_wake, std::move(wake));
}

bool clsSlide::NeedsTicks(double now) const
{
    if (!m_shown)
        return false;
    const bool moving = m_requested.has_value() || m_settling || !m_lastCorner
                        || std::abs(now - m_cornerSince) <= RestSeconds;
    const bool restTimed = enabled && MouseOver && !Opened;
    const bool parkingAwaited = FadePending || m_hidePending || CloseAfterHide;
    return moving || restTimed || (enabled && parkingAwaited) || ButtonDown;
}

bool clsSlide::WatchesPointer() const
{
    return m_shown && enabled;
}

void clsSlide::noteRefusals(const SlideInput &input)
{
    const QPoint corner(input.left, input.top);
    if (Refused) {
        // Taken away from every edge (by the user): the slide may try again at the next one.
        if (!IsEnabled(input.left, input.top, input.right, input.bottom, input.screen)) {
            Refused = false;
            m_refusals = 0;
        }
    } else if (m_requested && !input.primaryDown && corner != *m_requested) {
        // Counted over one whole slide: the window system may report a move before it refuses it.
        if (++m_refusals >= RefusalsToGiveUp)
            Refused = true;
    }
    m_requested.reset();
}

std::optional<QPoint> clsSlide::OpenedPlace(const SlideInput &in)
{
    const int W = in.screen.width();
    const int H = in.screen.height();
    if (in.left < -1)
        return QPoint(-1, in.top);
    if (in.right > W + 1)
        return QPoint(W + 1 - (in.right - in.left), in.top);
    if (in.top > 0 && in.bottom > H + 1)
        return QPoint(in.left, H + 1 - (in.bottom - in.top));
    if (in.top < -1)
        return QPoint(in.left, -1);
    return std::nullopt;
}

void clsSlide::openFully(const SlideInput &in, bool atRest, SlideActions &actions)
{
    // Asked once per place: a move onto the screen is not refused, and is never fought over.
    const std::optional<QPoint> place = OpenedPlace(in);
    if (!place) {
        m_openingAsked.reset();
    } else if (atRest && place != m_openingAsked) {
        actions.moveTo = place;
        m_openingAsked = place;
    }
}

bool clsSlide::InCaptionBand(const SlideInput &in)
{
    return in.top < in.cursor.y() && in.cursor.y() < in.top + CaptionPixels && in.left < in.cursor.x()
           && in.cursor.x() < in.right;
}

clsSlide::Sample clsSlide::noteInput(const SlideInput &in, double now)
{
    Sample sample;
    // 1. The program that was in front before this one.
    if (in.foreground != PrevApp && !in.appForeground && in.foreground != 0)
        PrevApp = in.foreground;

    // 2. The primary button; a press ends a forced opening.
    ButtonDown = in.primaryDown;
    if (ButtonDown != PrevButtonDown) {
        sample.buttonChanged = true;
        PrevButtonDown = ButtonDown;
        if (ButtonDown)
            ForcedOpen = false;
    }
    // 3. The pointer's last movement.
    sample.pointerMoved = in.cursor != LastCursor;
    if (sample.pointerMoved) {
        LastCursor = in.cursor;
        LastMoveTime = now;
    }
    noteRefusals(in);
    // A window manager may move the window for a while on its own (bringing it back from the
    // task bar): it is left to finish until the window has stood still a moment.
    const QPoint corner(in.left, in.top);
    if (!in.shownNormally || m_lastCorner != corner) {
        m_lastCorner = in.shownNormally ? std::optional<QPoint>(corner) : std::nullopt;
        m_cornerSince = now;
    }
    sample.atRest = m_lastCorner && std::abs(now - m_cornerSince) > RestSeconds;
    m_shown = in.shownNormally;
    // Shown again, the window is not slid until the window manager has put it in place.
    if (!in.shownNormally)
        m_settling = true;
    else if (sample.atRest)
        m_settling = false;
    return sample;
}

void clsSlide::endRefusedSlide(SlideActions &actions)
{
    // A refused slide never parks: what waited for the parking happens now, and a window that
    // was to be put away is hidden, since it cannot be faded out at the edge.
    IgnorMouse = false;
    actions.restart = CloseAfterHide;
    if (FadePending || m_hidePending) {
        actions.hide = true;
        FadePending = false;
        m_hidePending = false;
    }
}

void clsSlide::noteEdge(const SlideInput &in, SlideActions &actions)
{
    const int W = in.screen.width();
    const int H = in.screen.height();
    // 5.
    enabled = IsEnabled(in.left, in.top, in.right, in.bottom, in.screen);
    Parked = in.left == W - StripPixels || in.right == StripPixels || in.bottom == StripPixels
             || in.top == H - StripPixels;
    Opened = in.right == W + 1 || in.left == -1 || in.top == 0 || in.top == -1 || in.bottom == H + 1;
    // 6. Parked: what waited for the parking happens.
    if (Parked) {
        IgnorMouse = false;
        m_hidePending = false;
        if (CloseAfterHide)
            actions.restart = true;
        if (FadePending) {
            FadePending = false;
            actions.transparency = 255;
            Faded = true;
        }
    }
}

void clsSlide::noteUse(const SlideInput &in, bool buttonChanged, bool buttonDown, bool inCaption,
                       SlideActions &actions)
{
    // 8. Use of the program, and drags. The program counts as in front while it holds the
    // keyboard, even where the toolkit has no active window.
    const bool inFront = in.appForeground || in.keyboardHeld;
    if (MouseOver && inFront && !AppActive && (buttonDown || (inCaption && m_bodyVisited)))
        AppActive = true;
    if (inCaption && buttonChanged)
        Dragging = true;
    if (!inFront && in.slideOutOn)
        AppActive = false;
    if (!buttonDown)
        Dragging = false;
    if (enabled && !PrevEnabled && Dragging) {
        Dragging = false;
        actions.simulateButtonUp = true;
    }
}

void clsSlide::notePointer(const SlideInput &in, bool pointerMoved, bool inCaption)
{
    // 9. The trigger area: only the outermost pixel at the left, right and bottom edges.
    if (!IgnorMouse) {
        const int a = in.right > in.screen.width() ? 4 : 0;
        const int b = in.left < 0 ? 5 : 0;
        const int c = in.bottom > in.screen.height() ? 4 : 0;
        MouseOver = in.left + a < in.cursor.x() && in.cursor.x() < in.right - b && in.top + c < in.cursor.y()
                    && in.cursor.y() < in.bottom;
    }
    if (!MouseOver)
        m_bodyVisited = false;
    else if (pointerMoved && !inCaption && !Parked)
        m_bodyVisited = true;
}

int clsSlide::direction(bool buttonDown, double now, SlideActions &actions)
{
    // 10. Direction: -1 in, 1 out, 0 stay.
    int dir = 1;
    if ((!MouseOver || buttonDown || Dragging) && !AppActive && !ForcedOpen)
        dir = Dragging ? 0 : -1;
    else if (!AppActive && !ForcedOpen && Parked)
        dir = std::abs(now - LastMoveTime) > RestSeconds ? 1 : 0;
    if (dir == 1 && Faded) {
        Faded = false;
        actions.transparency = 0;
    }
    return dir;
}

void clsSlide::moveTowards(const SlideInput &in, int dir, SlideActions &actions)
{
    const int W = in.screen.width();
    const int H = in.screen.height();
    // 11. Side and step.
    bool horizontal = true;
    double in3 = 0;
    double out3 = 0;
    // A window lying beyond its parked place (moved there) comes back to it from outside.
    const auto inFromOutside = [](int distance) { return (distance + 1) / 3.0; };
    if (in.left < 0) {
        in3 = in.right >= StripPixels ? -(in.right - 5) / 3.0 : inFromOutside(StripPixels - in.right);
        out3 = -in.left / 3.0;
    } else if (in.right > W) {
        in3 = in.left <= W - StripPixels ? -((in.left - W) + 5) / 3.0 : -inFromOutside(in.left - (W - StripPixels));
        out3 = (W - in.right) / 3.0;
    } else if (in.top > 0) {
        if (in.bottom <= H)
            return;
        horizontal = false;
        in3 = in.top <= H - StripPixels ? -((in.top - H) + 5) / 3.0 : -inFromOutside(in.top - (H - StripPixels));
        out3 = -(in.bottom - H) / 3.0;
    } else {
        horizontal = false;
        in3 = in.bottom >= StripPixels ? -(in.bottom - 5) / 3.0 : inFromOutside(StripPixels - in.bottom);
        out3 = -in.top / 3.0;
    }
    // 12.
    if (dir != 0 && !m_settling) {
        const double step = dir == 1 ? out3 : in3;
        const QPoint target = horizontal ? QPoint(stepped(in.left, step), in.top) : QPoint(in.left, stepped(in.top, step));
        if (target != QPoint(in.left, in.top)) {
            actions.moveTo = target;
            m_requested = target;
        }
    }
    if (!actions.moveTo)
        m_refusals = 0;
}

SlideActions clsSlide::Tmr(const SlideInput &in, double now)
{
    SlideActions actions;
    const Sample sample = noteInput(in, now);
    if (Refused)
        endRefusedSlide(actions);
    // 4. Not shown normally, or refused: the slide is off.
    if (!in.shownNormally || Refused) {
        enabled = false;
        PrevEnabled = enabled;
        // A window on its way to the task bar is not brought back fully open.
        if (in.shownNormally && !in.minimising)
            openFully(in, sample.atRest, actions);
        else
            m_openingAsked.reset();
        return actions;
    }
    noteEdge(in, actions);
    // 7. While the mouse is ignored, neither its button nor its place counts.
    bool buttonChanged = sample.buttonChanged;
    bool buttonDown = ButtonDown;
    bool inCaption = InCaptionBand(in);
    if (IgnorMouse) {
        buttonChanged = false;
        buttonDown = false;
        MouseOver = false;
        inCaption = false;
    }
    noteUse(in, buttonChanged, buttonDown, inCaption, actions);
    if (enabled) {
        notePointer(in, sample.pointerMoved, inCaption);
        const int dir = direction(buttonDown, now, actions);
        moveTowards(in, dir, actions);
    }
    // 13.
    PrevEnabled = enabled;
    return actions;
}
