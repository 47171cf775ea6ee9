#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSystemTrayIcon;

// The picture beside a balloon's title.
enum class BalloonIcon { Information, Warning, Error };

// The program's icon in the notification area. Without a tray host nothing is shown and
// available() is false, so the caller can keep the program reachable another way.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    [[nodiscard]] static bool available();

    // Puts the icon up, or changes its picture and tip when it is up.
    void show(const QIcon &icon, const QString &tip);
    void hide();
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] QString tip() const { return m_tip; }

    // The menu of the icon's right click. The tray shows it itself: hosts that draw the menu
    // on their own side never report the right click.
    void setContextMenu(QMenu *menu);
    [[nodiscard]] QMenu *contextMenu() const { return m_menu; }

    // A notice beside the icon. Title and body are plain text: markup in them is shown, never
    // interpreted. Nothing is shown while the icon is not up.
    void showMessage(const QString &title, const QString &body, BalloonIcon icon);

    // The body to hand to the balloon so that it shows body as written: escaped for a notification
    // service that reads markup, as it stands otherwise.
    [[nodiscard]] static QString BalloonBody(const QString &body, bool readsMarkup);

signals:
    void leftClicked();
    void doubleClicked();
    void rightClicked();
    // A click on the last balloon (not every notification service reports one).
    void messageClicked();

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_menu;
    QString m_tip;
    // The balloons go to the desktop's notification service rather than Qt's own widget.
    bool m_throughNotifications = false;
};
