#include "desktopnotifier.h"

#include "buscall.h"
#include "version.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// The .desktop file's name lets the service show the program's own icon and name.
QString desktopEntry() { return QStringLiteral(VELLUMAR_APP_ID); }
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void DesktopNotifier::Notify(const QString &summary, const QString &body, Done done)
{
    if (!done)
        done = [](bool, const QString &) {};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry()}};
    call << QCoreApplication::applicationName() // app_name
         << uint(0)                             // replaces_id: a new notification
         << desktopEntry()                      // app_icon: the icon named like the desktop entry
         << summary << body
         << QStringList()                       // no actions
         << hints
         << int(-1);                            // expire_timeout: the service's default
    CallOnBus(m_bus, call, AnswerTimeoutMs, this, std::move(done));
}
