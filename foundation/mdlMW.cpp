#include "foundation/mdlMW.h"

#include "foundation/ShellHooks.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>

namespace mdlMW {
namespace {

class MouseWheelFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        if (ShellHooks *shell = Shell::hooks())
            shell->wheel();
        return false; // the widget scrolls as usual
    }
};

// The filter lives as a child of the hooked widget; null when nothing is hooked.
QPointer<MouseWheelFilter> g_filter;

} // namespace

void HookMouseWheel(QWidget *window)
{
    if (g_filter || window == nullptr)
        return;
    // A scroll area receives wheel turns on its viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(window);
    QWidget *target = area != nullptr ? area->viewport() : window;
    g_filter = new MouseWheelFilter(target);
    target->installEventFilter(g_filter);
}

void UnhookMouseWheel()
{
    if (!g_filter)
        return;
    if (QObject *target = g_filter->parent())
        target->removeEventFilter(g_filter);
    g_filter->deleteLater();
    g_filter = nullptr;
}

} // namespace mdlMW
