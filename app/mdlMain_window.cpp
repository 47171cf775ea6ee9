#include "app/mdlMain.h"
#include "app/internal/StateAccess.h"
#include "foundation/SettingKeys.h"
#include "app/mdlMain_lifecycle.h"

#include "app/FrontView.h"
#include "app/InfoBarView.h"
#include "app/OpeningView.h"
#include "app/RecordsPanelView.h"
#include "app/mdlMain_edit.h"
#include "foundation/api_desktop.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_text.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <cmath>
#include <cstdio>

namespace mdlMain {

void ShowMainWindow(bool slideUp)
{
    MainState &state = State();
    FrontView *view = Views().front;
    if (view == nullptr)
        return;
    if (state.HiddenStart)
        RefreshTrayTip();
    // Opaque again after a fade-out, above the other windows.
    view->setSlideTimerEnabled(false);
    view->showOnTop();
    if (slideUp) {
        state.WindowSlide.SlideUp();
        view->bringToFront();
    }
    view->focusForMode(state.Mode);
    view->setSlideTimerEnabled(true);
    if (!state.FirstShowDone) {
        view->RefreshSkin();
        state.FirstShowDone = true;
    }
}

void HideMainWindow()
{
    FrontView *view = Views().front;
    if (view == nullptr)
        return;
    MainState &state = State();
    if (state.Mode == WindowMode::Edit)
        mdlMain::EndEdit();
    // An edge panel is put away by sliding it into its edge, where it stays within reach of the
    // pointer; should the window manager refuse the slide, the slide hides it the usual way.
    const bool parking = state.WindowSlide.enabled;
    if (parking)
        SlideDown(true);
    state.WindowSlide.AppActive = false;
    if (!parking)
        view->fadeOutAndHide();
    // A hidden or parked window never shows an unlocked database: the lock happens now, once,
    // while the window slides away.
    if (!NoDatabase() && mdlINI::OptionOn(Setting::LockWhenHide, 1))
        LockDatabase(false, true);
}

void SlideDown(bool fadeAfter)
{
    clsSlide &slide = State().WindowSlide;
    slide.SlideDown(fadeAfter);
    if (slide.PrevApp != 0)
        (void)api::desktop().input->requestActivation(slide.PrevApp);
}

namespace {

// An ordinary status message stays this long.
constexpr int StatusShownMs = 1500;

// A held message stays at least a second; across midnight the clock starts again and the
// difference is large.
bool heldAt(const MainState &state, double now)
{
    return state.HeldAt != 0 && std::abs(now - state.HeldAt) <= 1.0;
}

} // namespace

bool StatusHeld()
{
    const MainState &state = State();
    return heldAt(state, state.clock());
}

namespace {

// The timer's tick: the waiting messages go out one per hold while the status line is seen.
void showWaitingStatus()
{
    MainState &state = State();
    WaitingStatus &waiting = state.waiting;
    const bool seen = Views().infoBar != nullptr && (state.Mode == WindowMode::Main || state.Mode == WindowMode::Edit);
    if (!seen || StatusHeld())
        return;
    if (!waiting.messages.isEmpty())
        ShowStatus(waiting.messages.takeFirst(), true, true);
    if (waiting.messages.isEmpty())
        waiting.timer.stop();
}

} // namespace

void ShowStatusWhenSeen(const QString &message)
{
    WaitingStatus &waiting = State().waiting;
    if (!waiting.messages.contains(message))
        waiting.messages.append(message);
    waiting.timer.start(100);
    showWaitingStatus();
}

void ShowStatus(const QString &message, bool keep, bool hold)
{
    MainState &state = State();
    const double now = state.clock();
    if (heldAt(state, now))
        return;
    if (InfoBarView *view = Views().infoBar) {
        view->setInfoText(api::Capitalize(message));
        view->stopInfoTimer();
        if (!keep)
            view->startInfoTimer(StatusShownMs);
        state.StatusKept = keep;
    } else {
        ReportWithoutWindow(api::Capitalize(message));
    }
    if (hold)
        state.HeldAt = now;
}

void EndKeptStatus()
{
    MainState &state = State();
    if (!state.StatusKept)
        return;
    state.StatusKept = false;
    if (InfoBarView *view = Views().infoBar)
        view->startInfoTimer(StatusShownMs);
}

void ShowLockNotice(bool show, const QString &text)
{
    if (OpeningView *view = Views().opening)
        view->showLockNotice(show, text);
    else if (show)
        ReportWithoutWindow(text);
}

void ReportWithoutWindow(const QString &message)
{
    if (message.isEmpty())
        return;
    std::fprintf(stderr, "Korvanlet: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString SettingsWriteFailure(const QString &reason)
{
    const QString file = api::CompactPath(mdlINI::Store().file(), true);
    return api::WithReason(mdlLocalize::Translate(Msg::CannotWriteSettings, file), reason);
}

void ReportSettingsWrite(bool ok, const QString &reason, const QString &cipherError)
{
    if (!cipherError.isEmpty())
        api::ReportError(nullptr, cipherError);
    if (!ok)
        ShowStatus(SettingsWriteFailure(reason), true, true);
}

void WatchSettingsWrites()
{
    static QMetaObject::Connection watched;
    QObject::disconnect(watched);
    watched = QObject::connect(&mdlINI::Store(), &SettingsStore::written, &mdlINI::Store(), &ReportSettingsWrite);
}

void PreventClicks()
{
    if (RecordsPanelView *view = Views().recordsPanel)
        view->startPreventClickTimer(100);
}

void SetMouseCursor(MouseCursor kind)
{
    if (RecordsPanelView *view = Views().recordsPanel)
        view->setMouseCursor(kind);
}

QString TrayTip(const QString &hotKeyText)
{
    // Without a hot key the tip is the program's name alone.
    if (hotKeyText.isEmpty())
        return QStringLiteral("Korvanlet");
    return QStringLiteral("Korvanlet (") + hotKeyText + QLatin1Char(')');
}

void RefreshTrayTip()
{
    if (FrontView *view = Views().front) {
        const HotKeySetting hotKey = HotKeyOfSettings();
        view->showTrayIcon(TrayTip(HotKeyText(hotKey.HotKey, hotKey.HotShift, hotKey.HotDbl, false)));
    }
}

} // namespace mdlMain

WaitingStatus::WaitingStatus()
{
    timer.callOnTimeout(&mdlMain::showWaitingStatus);
}
