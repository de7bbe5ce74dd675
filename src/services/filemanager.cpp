#include "filemanager.h"

#include "buscall.h"

#include <QDBusMessage>
#include <QUrl>

namespace FileManager {

void ShowItems(const QDBusConnection &bus, const QStringList &paths, QObject *context,
               std::function<void(bool shown, const QString &reason)> done)
{
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString(); // no startup notification id
    // The bus starts a file manager that is installed but not running, or answers at once that
    // there is none.
    CallOnBus(bus, call, AnswerTimeoutMs, context, std::move(done));
}

} // namespace FileManager
