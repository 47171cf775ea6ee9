#include "platform/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>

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

QString TrayIcon::plainBalloonText(const QString &text)
{
    // Some balloons read markup, others show it as it stands: escaped text that looks like
    // markup shows its characters on both, and plain text stays as it is.
    return Qt::mightBeRichText(text) ? text.toHtmlEscaped() : text;
}

void TrayIcon::showMessage(const QString &title, const QString &body, BalloonIcon icon)
{
    if (!isShown())
        return;
    const QSystemTrayIcon::MessageIcon kind = icon == BalloonIcon::Error     ? QSystemTrayIcon::Critical
                                              : icon == BalloonIcon::Warning ? QSystemTrayIcon::Warning
                                                                             : QSystemTrayIcon::Information;
    m_icon->showMessage(plainBalloonText(title), plainBalloonText(body), kind);
}
