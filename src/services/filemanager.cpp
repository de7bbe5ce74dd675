#include "filemanager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QUrl>

namespace FileManager {

void ShowItems(const QDBusConnection &bus, const QStringList &paths, QObject *context,
               std::function<void(bool shown, const QString &reason)> done)
{
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, [done] { done(false, QStringLiteral("no session bus")); });
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString(); // no startup notification id
    // The bus starts a file manager that is installed but not running, or answers at once that
    // there is none.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [done](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            done(false, w->error().message());
        else
            done(true, {});
    });
}

} // namespace FileManager
