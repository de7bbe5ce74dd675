#include "shellops.h"

#include "filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ShellOps {

QString DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::toNativeSeparators(desktop);
    return QDir::toNativeSeparators(QDir::homePath());
}

bool FileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool FolderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

namespace {
// Why `path` is no file the user may remove; nothing when it is one.
Outcome<void> removable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return Outcome<void>::Fail(FileNotFoundText(path));
    // No owner write bit is the read-only attribute here; root may write it, but must not delete it.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return Outcome<void>::Fail(ReadOnlyFileText(path));
    return {};
}
} // namespace

Outcome<void> DeleteFile(const QString &path)
{
    if (Outcome<void> ok = removable(path); !ok)
        return ok;
    QFile file(path);
    if (!file.remove())
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    return {};
}

Outcome<void> TrashFile(const QString &path)
{
    if (Outcome<void> ok = removable(path); !ok)
        return ok;
    if (QFile::moveToTrash(path))
        return {};
    // A trash that would not take the file (a file system without a trash of its own, no home
    // folder): the file stays rather than being lost for good, and the user learns why.
    return Outcome<void>::Fail(FileErrorText(path, QStringLiteral("The trash did not take the file")));
}

Outcome<void> StartProgram(const QString &path)
{
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (process.startDetached())
        return {};
    return Outcome<void>::Fail(QFileInfo(path).isExecutable() ? process.errorString()
                                                              : QCoreApplication::translate("ShellOps", "不是可执行的程序"));
}

} // namespace ShellOps
