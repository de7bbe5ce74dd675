#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Outcome<void> IsRegularFileOrMissing(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return Outcome<void>::Fail(QCoreApplication::translate("RegularFile", "%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。")
                     .arg(QDir::toNativeSeparators(path)));
}

#ifdef Q_OS_UNIX

bool IsRegularFile(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

RegularFileHandle::RegularFileHandle(const QString &path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
#ifdef Q_OS_LINUX
    const QString own = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    m_libraryPath = QFileInfo::exists(own) ? own : path;
#else
    m_libraryPath = path;
#endif
}

RegularFileHandle::~RegularFileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

#else

bool IsRegularFile(const QString &path) { return QFileInfo(path).isFile(); }

RegularFileHandle::RegularFileHandle(const QString &path)
{
    if (QFileInfo(path).isFile())
        m_libraryPath = path;
}

RegularFileHandle::~RegularFileHandle() = default;

#endif
