// A helper of the end-to-end measurements: how long a window takes to paint what a key asks for.
// Usage: e2e_paint_timer WINDOW KEY [TEXT]
// Waits until the window has stopped painting, types TEXT if given (not measured: the keys go in
// at once and their paints are let finish, briefly so that the program's own delay after typing
// does not run out first), then presses KEY (a keysym name such as Return) through the XTest
// extension and follows the window's damage (the X server's record of what was drawn into it)
// until nothing has been drawn for QuietMs. Prints one line:
//   first=MS painted=MS last=MS paints=N
// first: the key to the first drawing. painted: the key to the end of the last burst of drawings
// (drawings less than BurstGapMs apart) that covered at least a third of the window, that is to
// what the key asked for shown; the smaller drawings after it bring a scroll bar or a status line
// up to date (with no burst that large, painted is last). last: the key to the last drawing
// before the quiet, the window at rest. paints: the drawings in between. Drawings too narrow to be
// more than a text caret (its blinking) are not counted.
// Ends with 1 when the window drew nothing after the key within LimitMs, 2 on bad arguments or a
// server without the extensions. With KORVANLET_PAINT_LOG set, each drawing after the key is
// written to the standard error: its time and rectangle.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// No drawing for this long: the window is at rest.
constexpr int QuietMs = 300;
// The longest wait for the window to draw anything after the key.
constexpr int LimitMs = 60000;
// The typed text is taken as painted after this long without a drawing, or at the latest after
// MaxTypedMs: the search starts by itself 500 ms after typing, and the key is to come first.
constexpr int TypedQuietMs = 100;
constexpr int MaxTypedMs = 350;
// Drawings closer than this make one burst (one paint of the window, drawn in pieces).
constexpr double BurstGapMs = 5;
// Drawings no wider than this (pixels) are a caret's.
constexpr int CaretWidth = 12;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Watch {
    Display *display = nullptr;
    int damageEvent = 0;
    // Each drawing after the key is written to the standard error too.
    bool log = std::getenv("KORVANLET_PAINT_LOG") != nullptr;
    Clock::time_point origin;

    // Takes the damage events that arrive until `until`; returns the time of the last one that
    // counts, if any came.
    std::optional<Clock::time_point> drain(Clock::time_point until, int *count)
    {
        std::optional<Clock::time_point> last;
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != damageEvent + XDamageNotify)
                    continue;
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                if (damage.area.width <= CaretWidth)
                    continue;
                last = Clock::now();
                if (log && count != nullptr)
                    std::fprintf(stderr, "paint %.1f %d,%d %dx%d\n", msBetween(origin, *last), damage.area.x,
                                 damage.area.y, damage.area.width, damage.area.height);
                if (count != nullptr) {
                    ++*count;
                    addToBurst(*last, long(damage.area.width) * damage.area.height);
                }
            }
            const auto now = Clock::now();
            if (now >= until)
                return last;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
            poll(&fd, 1, wait);
        }
    }

    // Drawings no more than BurstGapMs apart make one burst; the end of the last burst that drew
    // at least a third of the window is when the window showed what the key asked for.
    void addToBurst(Clock::time_point at, long area)
    {
        if (burstArea > 0 && msBetween(burstEnd, at) > BurstGapMs)
            endBurst();
        burstArea += area;
        burstEnd = at;
    }
    void endBurst()
    {
        if (burstArea * 3 >= windowArea)
            painted = burstEnd;
        burstArea = 0;
    }

    long windowArea = 0;
    long burstArea = 0;
    Clock::time_point burstEnd;
    std::optional<Clock::time_point> painted;

    // Waits until nothing has been drawn for `quietMs`, for at most `limitMs`; returns the time
    // of the last drawing.
    std::optional<Clock::time_point> settle(int limitMs, int quietMs, int *count)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        std::optional<Clock::time_point> last;
        auto quietFrom = Clock::now();
        for (;;) {
            auto until = quietFrom + std::chrono::milliseconds(quietMs);
            if (until > deadline)
                until = deadline;
            const auto seen = drain(until, count);
            if (!seen)
                return last;
            last = seen;
            quietFrom = *seen;
            if (Clock::now() >= deadline)
                return last;
        }
    }

    bool press(KeySym symbol, bool shift)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
        XFlush(display);
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fputs("usage: e2e_paint_timer WINDOW KEY [TEXT]\n", stderr);
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const KeySym key = XStringToKeysym(argv[2]);
    Watch watch;
    watch.display = XOpenDisplay(nullptr);
    if (watch.display == nullptr || window == 0 || key == NoSymbol) {
        std::fputs("no display, no window or no such key\n", stderr);
        return 2;
    }
    int damageError = 0;
    int xtestEvent = 0;
    int xtestError = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(watch.display, &watch.damageEvent, &damageError)
        || !XTestQueryExtension(watch.display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fputs("the X server lacks the DAMAGE or XTEST extension\n", stderr);
        return 2;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(watch.display, window, &attributes) == 0) {
        std::fputs("no such window\n", stderr);
        return 2;
    }
    watch.windowArea = long(attributes.width) * attributes.height;
    XDamageCreate(watch.display, window, XDamageReportRawRectangles);
    XSync(watch.display, False);

    // What the window is still drawing from before is not the key's.
    watch.settle(10000, QuietMs, nullptr);
    if (argc == 4) {
        for (const char *c = argv[3]; *c != '\0'; ++c) {
            const char name[2] = {*c, '\0'};
            const KeySym symbol = *c == ' ' ? XK_space : XStringToKeysym(name);
            if (symbol == NoSymbol || !watch.press(symbol, *c >= 'A' && *c <= 'Z')) {
                std::fprintf(stderr, "cannot type %c\n", *c);
                return 2;
            }
        }
        watch.settle(MaxTypedMs, TypedQuietMs, nullptr);
    }

    if (!watch.press(key, false)) {
        std::fprintf(stderr, "no key for %s\n", argv[2]);
        return 2;
    }
    const auto start = Clock::now();
    watch.origin = start;
    int paints = 0;
    // The first drawing, then the rest until the window is at rest.
    std::optional<Clock::time_point> firstPaint;
    const auto deadline = start + std::chrono::milliseconds(LimitMs);
    while (Clock::now() < deadline) {
        firstPaint = watch.drain(Clock::now(), &paints);
        if (firstPaint)
            break;
        pollfd fd{ConnectionNumber(watch.display), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    if (!firstPaint) {
        std::fputs("the window drew nothing after the key\n", stderr);
        return 1;
    }
    const auto rest = watch.settle(LimitMs, QuietMs, &paints);
    const auto last = rest ? *rest : *firstPaint;
    watch.endBurst();
    const auto painted = watch.painted ? *watch.painted : last;
    std::printf("first=%.1f painted=%.1f last=%.1f paints=%d\n", msBetween(start, *firstPaint),
                msBetween(start, painted), msBetween(start, last), paints);
    XCloseDisplay(watch.display);
    return 0;
}
