#include "desktopmessage.h"

#include "services/desktopnotifier.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

DesktopMessage::DesktopMessage(QObject *parent)
    : DesktopMessage(nullptr, parent)
{
}

DesktopMessage::DesktopMessage(DesktopNotifier *notifier, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier ? notifier : new DesktopNotifier(this))
{
    Fallback = [this](const QString &title, const QString &body) { return trayMessage(title, body); };
}

void DesktopMessage::Show(const QString &title, const QString &body)
{
    QPointer<DesktopMessage> self(this);
    m_notifier->Notify(title, body, [self, title, body](bool shown, const QString &) {
        if (!self)
            return;
        if (shown)
            emit self->Delivered(Way::Notification);
        else
            emit self->Delivered(self->Fallback && self->Fallback(title, body) ? Way::Tray : Way::None);
    });
}

bool DesktopMessage::trayMessage(const QString &title, const QString &body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_tray) {
        QIcon icon = QGuiApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon(QStringLiteral(":/vellumar-32.png"));
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(QGuiApplication::applicationDisplayName());
        m_trayHide = new QTimer(this);
        m_trayHide->setSingleShot(true);
        connect(m_trayHide, &QTimer::timeout, m_tray, &QSystemTrayIcon::hide);
    }
    // The icon is there only for the message: it leaves with the last balloon.
    m_tray->show();
    m_tray->showMessage(title, body, QSystemTrayIcon::Information, TrayMessageMs);
    m_trayHide->start(TrayMessageMs);
    return true;
}
