#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// Sends a short message through the desktop's notification service (org.freedesktop.Notifications
// on the session bus). The call never blocks the window: `done` runs later with true when the
// service took the message, false with the reason otherwise (no bus, no such service, an error, no
// answer in time), so the caller can fall back to a tray message.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int AnswerTimeoutMs = 5000;
    using Done = std::function<void(bool shown, const QString &reason)>;

    explicit DesktopNotifier(QObject *parent = nullptr); // the session bus
    DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    // `done` runs exactly once, never before Notify returns, and not after the notifier is gone.
    void Notify(const QString &summary, const QString &body, Done done = {});

private:
    QDBusConnection m_bus;
};
