#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

// The desktop's file-manager interface (org.freedesktop.FileManager1 on the session bus).
namespace FileManager {

static constexpr int AnswerTimeoutMs = 3000;

// Asks the file manager to show the files `paths` selected in their folders. Returns at once;
// `done` runs later on `context`'s thread with true when the file manager took the call, false
// with the reason when there is no bus, no such service (and none to start), or an error or no
// answer in time. Nothing runs once `context` is gone.
void ShowItems(const QDBusConnection &bus, const QStringList &paths, QObject *context,
               std::function<void(bool shown, const QString &reason)> done);

} // namespace FileManager
