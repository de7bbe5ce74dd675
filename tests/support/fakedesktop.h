#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stand-ins for the desktop's D-Bus services (each also a QDBusContext, for its error answers): they record each call and answer it, or answer
// with an error while Fail is set. Serve(bus) registers the name and the object; Withdraw()
// takes them off again.
template <typename Service>
class FakeService : public QObject {
public:
    bool Fail = false;

    bool Serve(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        return bus.registerObject(Service::ObjectPath(), this, QDBusConnection::ExportAllSlots)
            && bus.registerService(Service::ServiceName());
    }
    void Withdraw()
    {
        if (!m_bus)
            return;
        m_bus->unregisterService(Service::ServiceName());
        m_bus->unregisterObject(Service::ObjectPath());
        m_bus.reset();
    }
    ~FakeService() override { Withdraw(); }

protected:
    // False when the call is to fail; the caller gets an error answer then.
    bool answer()
    {
        if (Fail)
            static_cast<Service *>(this)->sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
        return !Fail;
    }

private:
    std::unique_ptr<QDBusConnection> m_bus;
};

struct NotifyCall {
    QString AppName;
    uint ReplacesId = 0;
    QString AppIcon;
    QString Summary;
    QString Body;
    QStringList Actions;
    QVariantMap Hints;
    int ExpireTimeout = 0;
};

class FakeNotifications : public FakeService<FakeNotifications>, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    static QString ServiceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString ObjectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }

    QList<NotifyCall> Calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        Calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return answer() ? uint(Calls.size()) : 0;
    }
};

struct ShowItemsCall {
    QStringList Uris;
    QString StartupId;
};

class FakeFileManager : public FakeService<FakeFileManager>, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    static QString ServiceName() { return QStringLiteral("org.freedesktop.FileManager1"); }
    static QString ObjectPath() { return QStringLiteral("/org/freedesktop/FileManager1"); }

    QList<ShowItemsCall> Calls;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Calls.append({uris, startupId});
        answer();
    }
};
