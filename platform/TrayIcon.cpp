#include "platform/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// How long a question to the notification service may take.
constexpr int NotificationsTimeoutMs = 1000;

// Qt shows the icon and its balloons through the desktop's StatusNotifier host and notification
// service when such a host runs on the session bus; otherwise it embeds the icon itself and shows
// balloons in a widget of its own. This is the test Qt makes when the icon is created.
bool statusNotifierHostRegistered()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                 QStringLiteral("/StatusNotifierWatcher"),
                                 QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// True when the notification service reads markup in a notice's body.
bool notificationsReadMarkup()
{
    QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
    if (!notifications.isValid())
        return false;
    notifications.setTimeout(NotificationsTimeoutMs);
    const QDBusReply<QStringList> capabilities = notifications.call(QStringLiteral("GetCapabilities"));
    return capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
}

} // namespace

TrayIcon::TrayIcon(QObject *parent) : QObject(parent) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show(const QIcon &icon, const QString &tip)
{
    m_tip = tip;
    if (!available())
        return;
    if (!m_icon) {
        m_throughNotifications = statusNotifierHostRegistered();
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                emit leftClicked();
                break;
            case QSystemTrayIcon::DoubleClick:
                emit doubleClicked();
                break;
            case QSystemTrayIcon::Context:
                emit rightClicked();
                break;
            default:
                break;
            }
        });
        connect(m_icon.get(), &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
        m_icon->setContextMenu(m_menu);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->show();
}

void TrayIcon::hide()
{
    if (m_icon)
        m_icon->hide();
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void TrayIcon::setContextMenu(QMenu *menu)
{
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu);
}

QString TrayIcon::BalloonBody(const QString &body, bool readsMarkup)
{
    return readsMarkup ? body.toHtmlEscaped() : body;
}

void TrayIcon::showMessage(const QString &title, const QString &body, BalloonIcon icon)
{
    if (!isShown())
        return;
    const QSystemTrayIcon::MessageIcon kind = icon == BalloonIcon::Error     ? QSystemTrayIcon::Critical
                                              : icon == BalloonIcon::Warning ? QSystemTrayIcon::Warning
                                                                             : QSystemTrayIcon::Information;
    // Qt's own balloon and a notice's title show text as it stands; only a notification service
    // that reads markup in the body gets the body with its markup characters escaped.
    m_icon->showMessage(title, BalloonBody(body, m_throughNotifications && notificationsReadMarkup()), kind);
}
