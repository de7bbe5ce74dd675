#pragma once
#include <QObject>
#include <QString>

#include <functional>

class DesktopNotifier;
class QSystemTrayIcon;
class QTimer;

// A short message that needs no answer (such as "all downloads finished"): the desktop's
// notification where there is a notification service, the tray icon's balloon otherwise; never a
// modal box.
class DesktopMessage : public QObject {
    Q_OBJECT
public:
    enum class Way { Notification, Tray, None };
    Q_ENUM(Way)

    static constexpr int TrayMessageMs = 10000;

    explicit DesktopMessage(QObject *parent = nullptr); // notifies on the session bus
    DesktopMessage(DesktopNotifier *notifier, QObject *parent);

    // Returns at once; Delivered follows with the way the message went out.
    void Show(const QString &title, const QString &body);

    // Shows the message when there is no notification service; false when it could not either.
    // The default is the tray balloon (false where the desktop has no tray). Tests replace it.
    std::function<bool(const QString &title, const QString &body)> Fallback;

signals:
    void Delivered(DesktopMessage::Way way);

private:
    bool trayMessage(const QString &title, const QString &body);

    DesktopNotifier *m_notifier;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_trayHide = nullptr;
};
