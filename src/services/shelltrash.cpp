// Built on every platform (the Win32 module set replaces the rest of shellops.cpp).
#include "filewrite.h"
#include "shellops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ShellOps {

Outcome<void> Removable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return Outcome<void>::Fail(FileNotFoundText(path));
    // No owner write bit is the read-only attribute here; root may write it, but must not delete it.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return Outcome<void>::Fail(ReadOnlyFileText(path));
    return {};
}

Outcome<void> TrashFile(const QString &path)
{
    if (Outcome<void> ok = Removable(path); !ok)
        return ok;
    QString inTrash;
    if (QFile::moveToTrash(path, &inTrash)) {
        if (QFileInfo(inTrash).isAbsolute())
            return {};
        // Qt 6.4 on Linux says yes when it cannot make the home trash, having moved the file
        // into files/ under the working folder: put it back and say the trash refused.
        const QString moved = QFileInfo(inTrash).absoluteFilePath();
        if (QFile::rename(moved, path)) {
            const QFileInfo info(moved);
            QFile::remove(info.dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(info.fileName())));
        }
    }
    // A trash that would not take the file (a file system without a trash of its own, no home
    // folder): the file stays rather than being lost for good, and the user learns why.
    return Outcome<void>::Fail(FileErrorText(path, QStringLiteral("The trash did not take the file")));
}

} // namespace ShellOps
