/*
 * Shows a file selected in the file manager and falls back to opening its folder when that fails.
 * On Windows Explorer is started for this; elsewhere the request goes over the session bus, and
 * the fallback is chosen once the answer is in. Outcomes known at once are posted through a zero
 * timer, so the callback does not run inside the caller's own call.
 */
#include "revealfile.h"

#include "services/filemanager.h"
#include "shellopen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QProcess>
#endif

namespace {
RevealOutcome openFolder(const QString &folder)
{
    return QFileInfo(folder).isDir() && ShellOpen(folder) ? RevealOutcome::Folder : RevealOutcome::Failed;
}

#ifdef Q_OS_WIN
bool explorerSelect(const QString &path)
{
    // Explorer reads "/select," and the quoted path as one argument; QProcess would quote the
    // whole pair, which Explorer does not understand.
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(QStringLiteral("/select,\"%1\"").arg(QDir::toNativeSeparators(path)));
    // True means that Explorer was started, not that it found the file.
    return explorer.startDetached();
}
#endif
} // namespace

void RevealInFileManager(const QString &path, QObject *context, std::function<void(RevealOutcome)> done)
{
    if (!context)
        context = QCoreApplication::instance();
    auto report = [done](RevealOutcome outcome) {
        if (done)
            done(outcome);
    };
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    // A directory is not a file either: for /a/b with b a directory, the parent /a is opened.
    if (path.isEmpty() || !file.isFile()) {
        // Nothing to select: the folder still helps the user find what became of the file.
        const RevealOutcome outcome = path.isEmpty() ? RevealOutcome::Failed : openFolder(folder);
        // Bound to the context, so the report is dropped if that object is destroyed first.
        QTimer::singleShot(0, context, [report, outcome] { report(outcome); });
        return;
    }
#ifdef Q_OS_WIN
    const RevealOutcome outcome = explorerSelect(file.absoluteFilePath()) ? RevealOutcome::FileManager
                                                                          : openFolder(folder);
    QTimer::singleShot(0, context, [report, outcome] { report(outcome); });
#else
    FileManager::ShowItems(QDBusConnection::sessionBus(), {file.absoluteFilePath()}, context,
                           [report, folder](bool shown, const QString &) {
                               report(shown ? RevealOutcome::FileManager : openFolder(folder));
                           });
#endif
}
