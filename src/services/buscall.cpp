/*
 * Turns an asynchronous bus call into one later callback, tied to the life of the context object.
 */
#include "buscall.h"

#include <QDBusPendingCallWatcher>
#include <QTimer>

void CallOnBus(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs, QObject *context,
               std::function<void(bool ok, const QString &reason)> done)
{
    if (!bus.isConnected()) {
        // The zero timer defers even this failure to the event loop, keeping the promise that done
        // never runs inside the call.
        QTimer::singleShot(0, context, [done] { done(false, QStringLiteral("no session bus")); });
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [done](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            done(false, w->error().message());
        else
            done(true, {});
    });
}
