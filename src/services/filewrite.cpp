#include "filewrite.h"

#include <QCoreApplication>
#include <QSaveFile>

QString FileNotFoundText(const QString &path) { return QCoreApplication::translate("FileWrite", "文件没有找到: %1").arg(path); }

QString ReadOnlyFileText(const QString &path) { return QCoreApplication::translate("FileWrite", "文件是只读的，不能更改: %1").arg(path); }

QString FileErrorText(const QString &path, const QString &systemReason)
{
    return QCoreApplication::translate("FileWrite", "文件操作失败: %1\r\n(%2)").arg(path, systemReason);
}

Outcome<void> WriteFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Data goes to a temporary file that only commit() puts in place, so a failed open or short
    // write leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    return {};
}

namespace {
// As WriteFileWhole, the reason in the system's words after the path (for a command's output).
Outcome<void> replaceWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        return Outcome<void>::Fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return {};
}
} // namespace

#ifdef Q_OS_UNIX
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemFailure(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// A pipe or a device: opened without waiting (a pipe with no reader fails at once), then written
// with ordinary blocking writes.
Outcome<void> writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO)
            return Outcome<void>::Fail(QStringLiteral("%1: a named pipe that nothing reads from").arg(path));
        return Outcome<void>::Fail(systemFailure(path, errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return Outcome<void>::Fail(QStringLiteral("%1: changed while it was opened").arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return Outcome<void>::Fail(systemFailure(path, error));
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0 && errno != EINTR)
        return Outcome<void>::Fail(systemFailure(path, errno));
    return {};
}
} // namespace

Outcome<void> WriteOutputFile(const QString &path, const QByteArray &bytes)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return replaceWhole(path, bytes);
        return Outcome<void>::Fail(systemFailure(path, errno)); // a loop of links, a file where a folder should be
    }
    if (S_ISREG(st.st_mode))
        return replaceWhole(path, bytes);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return writeInPlace(path, bytes);
    if (S_ISDIR(st.st_mode))
        return Outcome<void>::Fail(QStringLiteral("%1: a folder, not a file").arg(path));
    return Outcome<void>::Fail(QStringLiteral("%1: not a file, a pipe or a character device").arg(path));
}

bool IsSameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#else
#include <QFileInfo>

Outcome<void> WriteOutputFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Outcome<void>::Fail(QStringLiteral("%1: a folder, not a file").arg(path));
    return replaceWhole(path, bytes);
}

bool IsSameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}
#endif
