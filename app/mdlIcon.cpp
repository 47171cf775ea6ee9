#include "app/mdlIcon.h"
#include "app/internal/StateAccess.h"
#include "foundation/SettingKeys.h"

#include "app/mdlMain.h"
#include "foundation/ContextSlot.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "tools/SiteLink.h"

#include "BuildSettings.h"

#include <utility>

namespace mdlIcon {
namespace {

ContextSlot<IconState> g_state("mdlIcon::State()");
TrayHost *g_host = nullptr;

const QString CRLF = QStringLiteral("\r\n");

} // namespace

IconState &State()
{
    return g_state.get();
}

IconState *SetState(IconState *state)
{
    return g_state.install(state);
}

TrayHost *SetTrayHost(TrayHost *host)
{
    return std::exchange(g_host, host);
}

QString MuteKey(const QString &text)
{
    return Setting::NotifyPrefix + api::CRC32Tag(text);
}

QString StatusLineOf(const QString &text)
{
    QStringList sentences;
    for (const QString &line : text.split(CRLF)) {
        const QString sentence = line.trimmed();
        if (sentence.isEmpty())
            continue;
        const bool ended = QStringView(u".!?:").contains(sentence.back());
        sentences.append(api::Capitalize(ended ? sentence : sentence + QLatin1Char('.')));
    }
    return sentences.join(QLatin1Char(' '));
}

void ShowTrayBalloon(const QString &text, bool isError, bool isWarning, const QString &kind, bool isMutable,
                     const QString &link)
{
    if (isMutable && mdlINI::OptionOn(MuteKey(text), 0))
        return;
    IconState &state = State();
    state.BalloonKind = kind;
    state.BalloonKey = api::CRC32Tag(text);
    state.BalloonLink = link;
    const qsizetype split = text.indexOf(CRLF);
    const QString title = split < 0 ? QString() : text.left(split);
    const QString body = split < 0 ? text : text.mid(split + CRLF.size());
    if (g_host == nullptr || !g_host->trayShown()) {
        // Without a tray the status line carries the notice once the user sees it.
        mdlMain::ShowStatusWhenSeen(StatusLineOf(text));
        return;
    }
    const BalloonIcon icon = isError ? BalloonIcon::Error : isWarning ? BalloonIcon::Warning : BalloonIcon::Information;
    g_host->showBalloon(title, body, icon);
}

void TrayIconMouse(TrayMessage message)
{
    IconState &state = State();
    if (state.TrayBusy)
        return;
    state.TrayBusy = true;
    switch (message) {
    case TrayMessage::LeftClick:
        TrayLeftClick();
        break;
    case TrayMessage::BalloonClick:
        TrayBalloonClick();
        break;
    case TrayMessage::DoubleClick:
    case TrayMessage::RightClick:
        // A double click follows a click that already acted; the tray icon opens its menu itself.
        break;
    }
    state.TrayBusy = false;
}

void TrayLeftClick()
{
    if (g_host == nullptr)
        return;
    clsSlide &slide = mdlMain::State().WindowSlide;
    // An edge panel parked at its edge comes out; an open one slides back in, or is hidden where
    // the window manager keeps it on screen.
    if (!g_host->windowShown() || (slide.enabled && slide.Parked))
        mdlMain::ShowMainWindow(true);
    else if (slide.enabled)
        slide.PutAway();
    else
        mdlMain::HideMainWindow();
}

void TrayBalloonClick()
{
    const IconState &state = State();
    mdlINI::SetOption(Setting::NotifyPrefix + state.BalloonKey, 1);
    if (state.BalloonKind != QLatin1String("download"))
        return;
    // The link came from outside: only a web page on the maker's own site is opened.
    const QUrl link(state.BalloonLink, QUrl::StrictMode);
    if (!IsOnSite(link, QUrl(QString::fromUtf8(BuildSettings::SiteUrl))))
        return;
    const QString failure = api::ShellOpen(link.toString());
    if (!failure.isEmpty())
        api::ReportError(nullptr, failure);
}

} // namespace mdlIcon
