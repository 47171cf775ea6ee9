#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QSystemTrayIcon;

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

signals:
    // A click on the icon: left (or a double click) and right.
    void leftClicked();
    void rightClicked();

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QString m_tip;
};
