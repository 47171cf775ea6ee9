/*
 * Saves windows' places in the settings and restores them, and sets stacking, transparency and
 * fading, tests the pointer and brings windows to the front. SaveFormPosition writes per-window
 * keys: bounds for each window state, State, Visible and a Set mark per state. RestoreFormPosition
 * reads them back through readBounds, onTheDesktop and placeWindow. Both share desktop()'s flags:
 * placeWindow raises PlacingWindow around its own moves, and SaveFormPosition returns while it is
 * set. Work that needs an exposed, framed native window goes to ActivateWhenExposed or
 * FitFrameWhenExposed, one-shot event filters owned by that native window.
 */
#include "foundation/api_windows.h"
#include "foundation/SettingKeys.h"

#include "foundation/VbConv.h"
#include "foundation/api_desktop.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <climits>

namespace api {
namespace {

// A window's rectangle as the placement keys hold it: frame top-left and client size.
struct Bounds {
    // right is left plus the client width and bottom is top plus the client height, so right -
    // left gives back the client size, not the frame's.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

Bounds currentBounds(const QWidget *form)
{
    const QPoint corner = form->frameGeometry().topLeft();
    const QSize size = form->size();
    return {corner.x(), corner.y(), corner.x() + size.width(), corner.y() + size.height()};
}

// Activates a window once its native window is on screen, then goes; owned by the native window.
class ActivateWhenExposed final : public QObject {
public:
    // Object name by which a request finds a filter already waiting among the native window's
    // direct children and adds no second one.
    static inline const QString Name = QStringLiteral("activateWhenExposed");

    // Parented to the native window, so it is deleted with it if no expose ever comes.
    ActivateWhenExposed(QWindow *handle, QWidget *window) : QObject(handle), m_window(window)
    {
        setObjectName(Name);
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *handle = static_cast<QWindow *>(watched);
        // Acts on the first expose that finds the window on screen, then removes itself, so it
        // runs once.
        if (event->type() == QEvent::Expose && handle->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            // The QPointer is null once the widget is gone; a window hidden meanwhile is not
            // activated.
            if (m_window != nullptr && m_window->isVisible()) {
                m_window->activateWindow();
                (void)desktop().input->requestActivation(quint64(m_window->winId()));
            }
        }
        // The event is never swallowed; it always reaches the window.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

QString keyPrefix(const QString &name)
{
    // Name "Main" gives WindowPrefix + "Main.", and stateKey(Main, 2, "Left") gives WindowPrefix +
    // "Main.2.Left".
    return Setting::WindowPrefix + name + QLatin1Char('.');
}

QString stateKey(const QString &name, int state, const char *item)
{
    return keyPrefix(name) + QString::number(state) + QLatin1Char('.') + QLatin1String(item);
}

// A stored number; a missing key gets the fallback written, a damaged one reads as the fallback.
int readNumber(const QString &key, int fallback)
{
    const std::optional<double> value = VbConv::ToDouble(mdlINI::GetOption(key, fallback).toString());
    // Values beyond ±1e9 count as damaged, which keeps the conversion to int in range.
    if (!value || std::fabs(*value) > 1e9)
        return fallback;
    // Rounds half to even in the default rounding mode: a stored "2.5" reads as 2.
    return int(std::nearbyint(*value));
}

// The bound keys of a state, read in the order the settings file has always had them.
Bounds readBounds(const QString &name, int state, const Bounds &fallback)
{
    Bounds b;
    b.bottom = readNumber(stateKey(name, state, "Bottom"), fallback.bottom);
    b.left = readNumber(stateKey(name, state, "Left"), fallback.left);
    b.top = readNumber(stateKey(name, state, "Top"), fallback.top);
    b.right = readNumber(stateKey(name, state, "Right"), fallback.right);
    return b;
}

// Stored bounds come from a file: a window larger than the desktop is cut to it, and one of which
// not even a strip lies on the desktop is brought onto it whole (an edge panel parked at a screen
// edge, a strip of it showing, keeps its place).
QRect onTheDesktop(const Bounds &b)
{
    // Computed in 64 bits so that extreme stored edges cannot overflow; an inverted rectangle gets
    // size 0.
    const qint64 width = qMax<qint64>(0, qint64(b.right) - b.left);
    const qint64 height = qMax<qint64>(0, qint64(b.bottom) - b.top);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen only the size is capped to int.
    if (screen == nullptr)
        return QRect(b.left, b.top, int(qMin<qint64>(width, INT_MAX)), int(qMin<qint64>(height, INT_MAX)));
    const QRect desk = screen->availableVirtualGeometry();
    // Cutting first keeps length at most deskLength, so the clamp bounds below are never inverted.
    const qint64 w = qMin<qint64>(width, desk.width());
    const qint64 h = qMin<qint64>(height, desk.height());
    const auto place = [](qint64 start, qint64 length, qint64 deskStart, qint64 deskLength) {
        // The window stays put if at least 6 pixels of it, or all of a smaller one, lie on the
        // desktop. On a desktop from 0 to 1920, an 800-wide window at -790 shows 10 pixels and
        // stays, but at -797 it shows 3 and is moved to 0.
        const qint64 shown = qMin<qint64>(length, 6);
        if (start + length >= deskStart + shown && start <= deskStart + deskLength - shown)
            return start;
        return qBound(deskStart, start, deskStart + deskLength - length);
    };
    return QRect(int(place(b.left, w, desk.left(), desk.width())), int(place(b.top, h, desk.top(), desk.height())),
                 int(w), int(h));
}

// Moves and shrinks a window so that the whole of it, frame included, lies in the work area.
void fitFrameInWorkArea(QWidget &form)
{
    const QScreen *screen = form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableVirtualGeometry();
    const QRect frame = form.frameGeometry();
    // How far the frame exceeds the work area; the client shrinks by that much, so the frame
    // shrinks by the same amount.
    const int extraWidth = std::max(0, frame.width() - area.width());
    const int extraHeight = std::max(0, frame.height() - area.height());
    if (extraWidth > 0 || extraHeight > 0)
        form.resize(form.width() - extraWidth, form.height() - extraHeight);
    // Read again after the resize, which changed the frame.
    const QSize outer = form.frameGeometry().size();
    // QRect's right is inclusive, hence the + 1: area 0..1919 and frame width 800 allow lefts up
    // to 1120. The max keeps clamp's upper bound from falling below its lower one.
    form.move(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
              std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}

// A window cut to the work area before the window manager framed it: once on screen, its frame
// is known and is fitted in too; then it goes. Owned by the native window.
class FitFrameWhenExposed final : public QObject {
public:
    static inline const QString Name = QStringLiteral("fitFrameWhenExposed");

    FitFrameWhenExposed(QWindow *handle, QWidget *window) : QObject(handle), m_window(window)
    {
        setObjectName(Name);
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once exposed, the window manager has framed the window, so the frame size used by the
        // fit is the real one.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            if (m_window != nullptr)
                fitFrameInWorkArea(*m_window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

void placeWindow(QWidget *form, const Bounds &b, bool show)
{
    DesktopState &state = desktop();
    // Covers the move, the resize and the show, so SaveFormPosition ignores the placement's own
    // changes.
    state.PlacingWindow = true;
    const QRect placed = onTheDesktop(b);
    form->move(placed.topLeft());
    form->resize(placed.size());
    if (show)
        form->show();
    state.PlacingWindow = false;
    // Only a cut window is fitted again: onTheDesktop fitted the client size, and the frame around
    // it may still stick out.
    const bool cut = placed.width() < qint64(b.right) - b.left || placed.height() < qint64(b.bottom) - b.top;
    if (!cut)
        return;
    QWindow *handle = form->windowHandle();
    if (handle != nullptr && handle->isExposed()) {
        fitFrameInWorkArea(*form);
        return;
    }
    (void)form->winId();
    handle = form->windowHandle();
    if (handle != nullptr && handle->findChild<QObject *>(FitFrameWhenExposed::Name, Qt::FindDirectChildrenOnly) == nullptr)
        new FitFrameWhenExposed(handle, form);
}

Qt::WindowStates qtState(int state)
{
    // Any other stored number, a damaged one included, means the normal state.
    switch (state) {
    case WindowStateMinimized: return Qt::WindowMinimized;
    case WindowStateMaximized: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

QRect screenOf(const QWidget *widget)
{
    // The whole screen, not its work area, is used for centring.
    const QScreen *screen = widget->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect();
}

// Half-way rounds to the even neighbour, as the conversion to a whole number always did.
int centred(int screenStart, int screenLength, int length)
{
    // Screen 0..1920 and width 801 give 960 - 400.5 = 559.5, which rounds to 560.
    return screenStart + int(std::nearbyint(screenLength / 2.0 - length / 2.0));
}

} // namespace

int FormWindowState(const QWidget *form)
{
    const Qt::WindowStates state = form->windowState();
    // Tested first, so a window both minimized and maximized counts as minimized; full screen
    // counts as maximized.
    if (state & Qt::WindowMinimized)
        return WindowStateMinimized;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowStateMaximized;
    return WindowStateNormal;
}

void RestoreFormPosition(QWidget *form, bool visibleWanted, bool showAnyway, std::optional<int> left,
                         std::optional<int> top, std::optional<int> width, std::optional<int> height)
{
    if (form == nullptr)
        return;
    DesktopState &state = desktop();
    state.RestoringPlacement = true;
    const QString name = form->objectName();
    const int current = FormWindowState(form);

    // The Set mark of the window's current state decides whether anything was saved. Without it
    // the window is sized from the arguments or its own size and centred by its frame, unless left
    // or top is given.
    const bool saved = mdlINI::OptionOn(stateKey(name, current, "Set"), false);
    if (!saved) {
        if (visibleWanted)
            form->show();
        form->resize(width.value_or(form->width()), height.value_or(form->height()));
        const QRect screen = screenOf(form);
        const QSize frame = form->frameGeometry().size();
        form->move(left.value_or(centred(screen.x(), screen.width(), frame.width())),
                   top.value_or(centred(screen.y(), screen.height(), frame.height())));
    } else {
        // Where the window is now fills in any missing bound key, and readNumber writes it.
        const Bounds fallback = currentBounds(form);
        // The bounds read are those of the saved state, not of the current one.
        const int savedState = readNumber(keyPrefix(name) + QLatin1String("State"), current);
        // Any nonzero value counts as visible, a non-numeric text too, because SafeVal gives it
        // -1.
        const bool savedVisible =
            SafeVal(mdlINI::GetOption(keyPrefix(name) + QLatin1String("Visible"), visibleWanted ? 1 : 0).toString())
            != 0;
        const Bounds b = readBounds(name, savedState, fallback);
        // The window is shown when forced, or when it is wanted and was visible when it was saved.
        placeWindow(form, b, showAnyway || (visibleWanted && savedVisible));
        if (visibleWanted || showAnyway)
            form->setWindowState(qtState(savedState));
    }
    state.RestoringPlacement = false;
}

void SaveFormPosition(QWidget *form, const QString &name)
{
    if (form == nullptr)
        return;
    const int current = FormWindowState(form);
    // A minimized window's place is never saved, and nothing is saved during placeWindow's own
    // moves.
    if (current == WindowStateMinimized || desktop().PlacingWindow)
        return;
    const QString formName = name.isEmpty() ? form->objectName() : name;
    const int savedState = readNumber(keyPrefix(formName) + QLatin1String("State"), WindowStateNormal);

    const Bounds now = currentBounds(form);
    // Going to the maximized state never restores bounds: the else branch writes the maximized
    // bounds under their own state.
    if (savedState != current && current != WindowStateMaximized) {
        // Back from another state: the bounds saved for this one win over what the change left.
        placeWindow(form, readBounds(formName, current, now), true);
    } else {
        mdlINI::SetOption(stateKey(formName, current, "Bottom"), now.bottom);
        mdlINI::SetOption(stateKey(formName, current, "Left"), now.left);
        mdlINI::SetOption(stateKey(formName, current, "Top"), now.top);
        mdlINI::SetOption(stateKey(formName, current, "Right"), now.right);
    }
    // State is written only for a visible window; Visible is written every time.
    if (form->isVisible())
        mdlINI::SetOption(keyPrefix(formName) + QLatin1String("State"), current);
    mdlINI::SetOption(keyPrefix(formName) + QLatin1String("Visible"), form->isVisible() ? 1 : 0);
    // The Set mark goes to the state read at the start of this call, which need not be the current
    // one.
    mdlINI::SetOption(stateKey(formName, savedState, "Set"), 1);
}

bool RestoringPlacement()
{
    return desktop().RestoringPlacement;
}

bool PlacingWindow()
{
    return desktop().PlacingWindow;
}

void SetTopMost(QWidget *window, bool topMost, bool show, int left, int top)
{
    if (window == nullptr)
        return;
    const QPoint corner = window->frameGeometry().topLeft();
    // A left or top of 0 keeps the frame's current coordinate, so 0 itself cannot be asked for.
    window->move(left != 0 ? left : corner.x(), top != 0 ? top : corner.y());
    // Changing the flags of a visible widget would hide it: a shown window changes its native one.
    if (window->isVisible() && window->windowHandle() != nullptr)
        window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, topMost);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (show && !window->isVisible()) {
        // The attribute is set only for this show, so the window does not take the focus, and its
        // former value is put back.
        const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

void SetTransparency(QWidget *window, int level, std::optional<QColor> colorKey)
{
    if (window == nullptr)
        return;
    // Level 0 is opaque and 255 is fully transparent: level 64 gives alpha 191 and an opacity of
    // about 0.75.
    const int alpha = 255 - qBound(0, level, 255);
    if (alpha >= 255) {
        window->setWindowOpacity(1.0);
        window->clearMask();
        return;
    }
    if (colorKey) {
        window->setWindowOpacity(1.0);
        // The mask is built from the window's current rendering, so it follows what the window
        // shows at this call.
        window->setMask(RegionFromBitmap(window, *colorKey));
    } else {
        window->setWindowOpacity(alpha / 255.0);
    }
}

void FadeWindow(QWidget *form, int fromLevel, int toLevel, int steps, const bool &abort)
{
    // Events run between the steps: a fade started from one of them waits for no one and is dropped.
    static bool fading = false;
    if (form == nullptr || steps <= 0 || fading)
        return;
    fading = true;
    // The loop stops as soon as abort differs from its value at the start, whichever way it
    // changed.
    const bool remembered = abort;
    // Levels 0 to 200 in 4 steps give 50, 100, 150 and 200; the last step lands on toLevel.
    const double step = double(toLevel - fromLevel) / steps;
    for (int i = 1; i <= steps && abort == remembered; ++i) {
        SetTransparency(form, int(std::nearbyint(fromLevel + i * step)));
        form->repaint();
        QCoreApplication::processEvents();
        // 30 ms a step, besides painting and events, so 4 steps take at least 120 ms.
        QThread::msleep(30);
    }
    fading = false;
}

QRegion RegionFromBitmap(QWidget *window, const QColor &transparent)
{
    if (window == nullptr)
        return {};
    // RGB32 makes every pixel opaque, so pixels are matched by RGB alone against
    // transparent.rgb().
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = image.createMaskFromColor(transparent.rgb(), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

bool IsCursorInRect(int left, int top, int right, int bottom)
{
    const QPoint p = desktop().input->pointerPosition();
    // Strict comparisons: a pointer on any edge counts as outside.
    return left < p.x() && p.x() < right && top < p.y() && p.y() < bottom;
}

bool IsMouseOverControl(const QWidget *window, const QWidget *control)
{
    // A window, when given, decides alone and control is ignored.
    if (window != nullptr) {
        const QRect frame = window->frameGeometry();
        return IsCursorInRect(frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height());
    }
    if (control == nullptr)
        return false;
    const QPoint p = desktop().input->pointerPosition();
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    // Unlike the window test, edges count as inside, and so does one pixel past the width and
    // height.
    return p.x() >= origin.x() && p.x() <= origin.x() + control->width() && p.y() >= origin.y()
           && p.y() <= origin.y() + control->height();
}

bool IsAppForeground()
{
    return QApplication::activeWindow() != nullptr;
}

void ForceForeground(QWidget *window)
{
    if (window == nullptr)
        return;
    window->raise();
    // Qt's activation comes first; the input layer's request by native id is made only for a
    // window already on screen.
    window->activateWindow();
    QWindow *handle = window->windowHandle();
    if (handle == nullptr)
        return;
    if (handle->isExposed()) {
        (void)desktop().input->requestActivation(quint64(window->winId()));
        return;
    }
    // A window shown a moment ago is not on screen yet (it was shown without taking the focus), and
    // the window manager ignores a request for a window it does not manage: ask once it is there.
    if (handle->findChild<QObject *>(ActivateWhenExposed::Name, Qt::FindDirectChildrenOnly) == nullptr)
        new ActivateWhenExposed(handle, window);
}

bool IsOwnWindowForeground()
{
    const quint64 active = desktop().input->activeWindow();
    // An active id of 0 means the input layer cannot tell, so Qt's own view is used.
    if (active == 0)
        return IsAppForeground();
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        // Checking for a handle first keeps winId from creating native windows for widgets that
        // have none.
        if (widget->windowHandle() != nullptr && quint64(widget->winId()) == active)
            return true;
    }
    return false;
}

int GetForeignCursor()
{
    // 0 when the active window is unknown or is one of this program's.
    if (desktop().input->activeWindow() == 0 || IsOwnWindowForeground())
        return 0;
    const QString name = desktop().input->cursorName();
    // These cursor names count as the text I-beam; any other name, an empty one included, counts
    // as another cursor.
    if (name == QLatin1String("xterm") || name == QLatin1String("text") || name == QLatin1String("ibeam"))
        return ForeignCursorIBeam;
    return ForeignCursorOther;
}

} // namespace api
