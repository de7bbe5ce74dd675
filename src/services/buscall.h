#pragma once
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

// Sends `call` on `bus` without waiting; `done` is told, in `context`'s thread, whether the
// service answered without an error, and else why ("no session bus", the bus's message).
// Never at once: a caller may still be setting up what `done` uses.
void CallOnBus(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs, QObject *context,
               std::function<void(bool ok, const QString &reason)> done);
