#include "partfile.h"

#include "filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString LostFolder = QStringLiteral("save folder moved or deleted");
const QString LostFile = QStringLiteral("file removed while downloading");

QString randomPartName()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = QString::fromLatin1(PartFile::NamePrefix);
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
    return name + QString::fromLatin1(PartFile::NameSuffix);
}

bool isPartName(const QString &name)
{
    return name.startsWith(QLatin1String(PartFile::NamePrefix)) && name.endsWith(QLatin1String(PartFile::NameSuffix));
}

#ifdef Q_OS_UNIX
// Process-wide: see services/processwide.h.
// The part files open in this process, for RemoveLivePartFiles: each by the folder descriptor it
// was made in and its name there. An entry goes before its descriptor is closed.
struct LivePart {
    int DirFd;
    QByteArray Name;
};
std::timed_mutex g_liveLock;
std::map<const PartFile *, LivePart> g_live;

void holdLive(const PartFile *file, int dirFd, const QByteArray &name)
{
    const std::lock_guard<std::timed_mutex> lock(g_liveLock);
    g_live[file] = {dirFd, name};
}

void dropLive(const PartFile *file)
{
    const std::lock_guard<std::timed_mutex> lock(g_liveLock);
    g_live.erase(file);
}

// The reasons Create gives for an errno of open/openat.
QString createFailure(const QString &folder, int error)
{
    const QFileInfo info(folder);
    if (!info.isDir() || error == ENOENT || error == ENOTDIR)
        return QStringLiteral("save folder not found");
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("no permission");
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("disk full");
    return QStringLiteral("cannot create the file: ") + QString::fromLocal8Bit(std::strerror(error));
}

QString writeFailure(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("disk full");
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("no permission");
    return QStringLiteral("cannot write the file: ") + QString::fromLocal8Bit(std::strerror(error));
}
#endif
} // namespace

PartFile::~PartFile() { Remove(); }

QString PartFile::WriteFailure(const QFileDevice &file)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("disk full");
    if (file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("no permission");
    return QStringLiteral("cannot write the file: ") + file.errorString();
}

QString PartFile::CreateFailure(const QString &folder, const QFileDevice &file)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return QStringLiteral("save folder not found");
    if (!info.isWritable() || file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("no permission");
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("disk full");
    return QStringLiteral("cannot create the file: ") + file.errorString();
}

#ifdef Q_OS_UNIX

Outcome<void> PartFile::Create(const QString &folder)
{
    Remove();
    m_dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        return Outcome<void>::Fail(createFailure(folder, errno));
    struct stat dir;
    if (::fstat(m_dirFd, &dir) != 0) {
        const QString why = createFailure(folder, errno);
        closeHandles();
        return Outcome<void>::Fail(why);
    }
    m_dirDev = dir.st_dev;
    m_dirIno = dir.st_ino;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = randomPartName();
        const QByteArray encoded = QFile::encodeName(name);
        // 0666: the umask makes it the mode any new file gets, and the rename keeps it.
        const int fd = ::openat(m_dirFd, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const QString why = createFailure(folder, errno);
            closeHandles();
            return Outcome<void>::Fail(why);
        }
        // Between the create and the lock a stale-file sweep may have taken it for a dead one
        // and removed it: then it has no name any more, and another one is made.
        struct stat st;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_folder = folder;
        m_name = name;
        m_path = FileNames::JoinPath(folder, name);
        m_size = 0;
        holdLive(this, m_dirFd, encoded);
        return {};
    }
    closeHandles();
    return Outcome<void>::Fail(QStringLiteral("cannot create the file: no free part file name"));
}

Outcome<void> PartFile::Write(const QByteArray &data)
{
    if (m_fd < 0)
        return Outcome<void>::Fail(QStringLiteral("cannot write the file: not open"));
    // A write the disk could take only part of ends short without an error; going on with the
    // rest gives the error (a full disk) or finishes the piece.
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t more = ::write(m_fd, data.constData() + written, size_t(data.size() - written));
        if (more < 0 && errno == EINTR)
            continue;
        if (more <= 0)
            return Outcome<void>::Fail(writeFailure(more < 0 ? errno : ENOSPC));
        written += more;
    }
    m_size += data.size();
    return {};
}

Outcome<void> PartFile::Overwrite(qint64 offset, const QByteArray &data)
{
    if (m_fd < 0)
        return Outcome<void>::Fail(QStringLiteral("cannot write the file: not open"));
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t more = ::pwrite(m_fd, data.constData() + written, size_t(data.size() - written), off_t(offset + written));
        if (more < 0 && errno == EINTR)
            continue;
        if (more <= 0)
            return Outcome<void>::Fail(writeFailure(more < 0 ? errno : ENOSPC));
        written += more;
    }
    return {};
}

Outcome<void> PartFile::Close()
{
    // Writes go straight to the file (no buffer of ours): nothing is left to flush.
    if (m_fd < 0 && !m_path.isEmpty())
        return Outcome<void>::Fail(QStringLiteral("cannot write the file: not open"));
    return {};
}

Outcome<void> PartFile::InPlace() const
{
    if (m_dirFd < 0)
        return {};
    struct stat now;
    if (::stat(QFile::encodeName(m_folder).constData(), &now) != 0 || now.st_dev != m_dirDev || now.st_ino != m_dirIno)
        return Outcome<void>::Fail(LostFolder);
    struct stat file;
    if (::fstatat(m_dirFd, QFile::encodeName(m_name).constData(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return Outcome<void>::Fail(LostFile);
    if (m_fd >= 0) {
        struct stat mine;
        if (::fstat(m_fd, &mine) != 0 || mine.st_ino != file.st_ino || mine.st_dev != file.st_dev)
            return Outcome<void>::Fail(LostFile);
    }
    return {};
}

Outcome<QString> PartFile::MoveToFreeName(const QString &name)
{
    if (m_dirFd < 0)
        return Outcome<QString>::Fail(QStringLiteral("not open"));
    const QByteArray from = QFile::encodeName(m_name);
    auto saved = FileNames::MoveToFirstFree(name, [&](const QString &candidate) {
        return FileNames::RenameNoReplaceAt(m_dirFd, from, QFile::encodeName(candidate));
    });
    if (saved)
        Release();
    return saved;
}

bool PartFile::IsOpen() const { return m_fd >= 0; }

void PartFile::closeHandles()
{
    if (m_dirFd >= 0)
        dropLive(this);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_fd = m_dirFd = -1;
}

void PartFile::Remove()
{
    // Through the folder it was made in: if that folder has been moved, the file goes with the
    // right folder, and a file of the same name at the old path is never touched.
    if (m_dirFd >= 0 && !m_name.isEmpty())
        ::unlinkat(m_dirFd, QFile::encodeName(m_name).constData(), 0);
    Release();
}

int RemoveStalePartFiles(const QString &folder)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral(".vellumar-*.part")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isPartName(name))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::openat(dirFd, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held, named;
        // Held by us now, so no task writes it; and it is still the file of that name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::fstatat(dirFd, encoded.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_ino == held.st_ino && named.st_dev == held.st_dev
            && ::unlinkat(dirFd, encoded.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::close(dirFd);
    return removed;
}

int RemoveLivePartFiles()
{
    // A thread stuck with the lock must not hold up the end.
    std::unique_lock<std::timed_mutex> lock(g_liveLock, std::chrono::seconds(1));
    if (!lock.owns_lock())
        return 0;
    int removed = 0;
    for (const auto &[file, part] : g_live)
        if (::unlinkat(part.DirFd, part.Name.constData(), 0) == 0)
            ++removed;
    g_live.clear();
    return removed;
}

#else // Windows and others: Qt's file, whose open handle does not share delete.

Outcome<void> PartFile::Create(const QString &folder)
{
    Remove();
    if (!QFileInfo(folder).isDir())
        return Outcome<void>::Fail(QStringLiteral("save folder not found"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = randomPartName();
        auto file = std::make_unique<QFile>(FileNames::JoinPath(folder, name));
        if (file->exists())
            continue;
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return Outcome<void>::Fail(CreateFailure(folder, *file));
        m_file = std::move(file);
        m_folder = folder;
        m_name = name;
        m_path = m_file->fileName();
        m_size = 0;
        return {};
    }
    return Outcome<void>::Fail(QStringLiteral("cannot create the file: no free part file name"));
}

Outcome<void> PartFile::Write(const QByteArray &data)
{
    if (!IsOpen())
        return Outcome<void>::Fail(QStringLiteral("cannot write the file: not open"));
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 more = m_file->write(data.constData() + written, data.size() - written);
        if (more <= 0)
            return Outcome<void>::Fail(WriteFailure(*m_file));
        written += more;
    }
    m_size += data.size();
    return {};
}

Outcome<void> PartFile::Overwrite(qint64 offset, const QByteArray &data)
{
    if (!IsOpen())
        return Outcome<void>::Fail(QStringLiteral("cannot write the file: not open"));
    const qint64 end = m_file->pos();
    if (!m_file->seek(offset) || m_file->write(data) != data.size() || !m_file->seek(end))
        return Outcome<void>::Fail(WriteFailure(*m_file));
    return {};
}

Outcome<void> PartFile::Close()
{
    if (!IsOpen())
        return {};
    if (!m_file->flush())
        return Outcome<void>::Fail(WriteFailure(*m_file));
    return {};
}

Outcome<void> PartFile::InPlace() const
{
    if (m_path.isEmpty())
        return {};
    if (!QFileInfo(m_folder).isDir())
        return Outcome<void>::Fail(LostFolder);
    if (!QFileInfo::exists(m_path))
        return Outcome<void>::Fail(LostFile);
    return {};
}

Outcome<QString> PartFile::MoveToFreeName(const QString &name)
{
    // The handle must go first: a file open without shared delete cannot be renamed.
    if (m_file)
        m_file->close();
    auto saved = FileNames::MoveToFreeName(m_path, m_folder, name);
    if (saved)
        Release();
    return saved;
}

bool PartFile::IsOpen() const { return m_file && m_file->isOpen(); }

void PartFile::closeHandles()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}

void PartFile::Remove()
{
    closeHandles();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    Release();
}

int RemoveStalePartFiles(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".vellumar-*.part")}, QDir::Files | QDir::Hidden | QDir::System))
        if (isPartName(name) && QFile::remove(dir.filePath(name))) // a live one refuses
            ++removed;
    return removed;
}

int RemoveLivePartFiles() { return 0; }

#endif

void PartFile::Release()
{
    closeHandles();
    m_name.clear();
    m_path.clear();
    m_folder.clear();
}
