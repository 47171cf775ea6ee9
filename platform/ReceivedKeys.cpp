#include "platform/ReceivedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

ReceivedKeys::ReceivedKeys()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool ReceivedKeys::isDown(int keycode) const
{
    return m_down.contains(keycode);
}

bool ReceivedKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Key repeat sends a release before each repeated press: the key stays down.
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->isAutoRepeat() || key->nativeScanCode() == 0)
            break;
        const auto code = static_cast<int>(key->nativeScanCode());
        if (event->type() == QEvent::KeyPress)
            m_down.insert(code);
        else
            m_down.remove(code);
        break;
    }
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowBlocked:
        // The releases of keys still held now may never be handled: they go to another program's
        // window, or to a window that a modal one blocks, which Qt sends no key events. The key
        // that opened a modal dialog is often let go before the dialog has the keyboard.
        m_down.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
