/*
 * Keeps one callback and, while it is set, stands in front of both the toolkit's message handler
 * and the X library's I/O error handler, so that whichever reports a lost display first runs it.
 * An empty callback puts the handlers found at install back. Those handlers are called on after
 * the callback.
 */
#include "platform/DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <cstdio>
#include <utility>

namespace {

std::function<void()> g_keepOnDisplayLoss;
bool g_watching = false;
QtMessageHandler g_previousMessageHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

void runKeepOnce()
{
    // Taken first: the keep runs once, whichever road reports the loss and however often.
    const std::function<void()> keep = std::exchange(g_keepOnDisplayLoss, {});
    if (keep)
        keep();
}

// The toolkit's X11 plugin ends the process right after this warning.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        runKeepOnce();
    if (g_previousMessageHandler != nullptr)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int onIOError(Display *display)
{
    runKeepOnce();
    // Hands on to the handler found at install, and returns 0 when there was none.
    return g_previousIOErrorHandler != nullptr ? g_previousIOErrorHandler(display) : 0;
}

} // namespace

void OnDisplayLost(std::function<void()> keep)
{
    g_keepOnDisplayLoss = std::move(keep);
    // Handlers are installed only once; a later nonempty keep just replaces the callback.
    if (!g_watching && g_keepOnDisplayLoss) {
        g_previousMessageHandler = qInstallMessageHandler(watchMessages);
        g_previousIOErrorHandler = XSetIOErrorHandler(onIOError);
        g_watching = true;
    } else if (g_watching && !g_keepOnDisplayLoss) {
        qInstallMessageHandler(g_previousMessageHandler);
        XSetIOErrorHandler(g_previousIOErrorHandler);
        g_watching = false;
    }
}
