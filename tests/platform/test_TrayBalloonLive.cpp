#include "platform/TrayIcon.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QPixmap>
#include <QRegularExpression>
#include <QVariantMap>

#include <gtest/gtest.h>

// Run under X11 by tests/e2e/test_tray_balloon.sh: once beside a stand-alone tray without a
// session bus, where Qt shows its own balloon widget, and once on a private session bus where
// this test stands in for the desktop's StatusNotifier host and notification service.

namespace {

const QString Title = QStringLiteral("<b>Big</b> & new");
const QString Body = QStringLiteral("<b>Big</b> update &amp; <i>more</i>\r\nline two");

// What a service that reads markup shows of a body: the text between the tags, with the
// entities decoded and line breaks kept.
QString markupShown(QString body)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    body.remove(tag);
    body.replace(QLatin1String("&lt;"), QLatin1String("<"));
    body.replace(QLatin1String("&gt;"), QLatin1String(">"));
    body.replace(QLatin1String("&quot;"), QLatin1String("\""));
    body.replace(QLatin1String("&#39;"), QLatin1String("'"));
    body.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return body;
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// Stands in for the desktop's StatusNotifier watcher with a host registered.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    [[nodiscard]] bool hostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList items() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString &service) { m_items.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
};

// Stands in for the desktop's notification service: records the notices it is sent. It answers
// from a thread of its own, as another program would while this one waits for the answer.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        QString summary;
        QString body;
    };

    void setCapabilities(const QStringList &capabilities)
    {
        const QMutexLocker lock(&m_mutex);
        m_capabilities = capabilities;
        m_notices.clear();
    }
    [[nodiscard]] QList<Notice> notices() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_notices;
    }

public slots:
    QStringList GetCapabilities()
    {
        const QMutexLocker lock(&m_mutex);
        return m_capabilities;
    }
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        const QMutexLocker lock(&m_mutex);
        m_notices.append({summary, body});
        return static_cast<uint>(m_notices.size());
    }
    void CloseNotification(uint) {}
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

private:
    mutable QMutex m_mutex;
    QStringList m_capabilities;
    QList<Notice> m_notices;
};

// Qt's own balloon shows title and body as they were sent: no markup read, no entities shown.
TEST(TrayBalloonLive, QtsOwnBalloonShowsTheTextAsSent)
{
    if (!onX11() || qEnvironmentVariable("TRAY_BALLOON_ROAD") != QLatin1String("widget") || !TrayIcon::available())
        GTEST_SKIP() << "needs X11, a tray and no StatusNotifier host";
    TrayIcon tray;
    tray.show(QIcon(QPixmap(16, 16)), QStringLiteral("tip"));
    ASSERT_TRUE(tray.isShown());
    QWidget *balloon = nullptr;
    // The icon is embedded asynchronously; the balloon needs its place.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        tray.showMessage(Title, Body, BalloonIcon::Information);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (QLatin1String(widget->metaObject()->className()) == QLatin1String("QBalloonTip") && widget->isVisible())
                balloon = widget;
        }
        return balloon != nullptr;
    }));
    QStringList shown;
    for (const QLabel *label : balloon->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown.append(label->text());
    }
    EXPECT_EQ(shown, (QStringList{Title, Body}));
    const QString shot = qEnvironmentVariable("BALLOON_SHOT");
    if (!shot.isEmpty())
        balloon->grab().save(shot);
}

// A notification service that reads markup gets the body escaped, so that it shows the text as
// sent; one that does not gets it as it stands. The title is never markup.
TEST(TrayBalloonLive, TheNotificationServiceShowsTheTextAsSent)
{
    if (!onX11() || qEnvironmentVariable("TRAY_BALLOON_ROAD") != QLatin1String("notifications"))
        GTEST_SKIP() << "needs X11 and a private session bus";
    // The stand-ins live on a connection and in a thread of their own.
    QThread services;
    services.start();
    FakeStatusNotifierWatcher watcher;
    FakeNotifications notifications;
    watcher.moveToThread(&services);
    notifications.moveToThread(&services);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-ins"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const auto stop = qScopeGuard([&] {
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
        services.quit();
        services.wait();
    });
    ASSERT_TRUE(TrayIcon::available());

    TrayIcon tray;
    tray.show(QIcon(QPixmap(16, 16)), QStringLiteral("tip"));
    ASSERT_TRUE(tray.isShown());
    const struct {
        bool markup;
    } rows[] = {{true}, {false}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.markup);
        notifications.setCapabilities(row.markup ? QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                                                 : QStringList{QStringLiteral("body")});
        tray.showMessage(Title, Body, BalloonIcon::Information);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !notifications.notices().isEmpty(); }));
        const FakeNotifications::Notice notice = notifications.notices().front();
        EXPECT_EQ(notice.summary, Title);
        EXPECT_EQ(row.markup ? markupShown(notice.body) : notice.body, Body);
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

#include "test_TrayBalloonLive.moc"
