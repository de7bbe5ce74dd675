#include "filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileNames {
namespace {
bool forbidden(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || u == u'\\' || u == u'/' || u == u':' || u == u'*' || u == u'?'
        || u == u'"' || u == u'<' || u == u'>' || u == u'|';
}

// A generous bound so a folder flooded with numbered copies ends in an error, not a long loop.
constexpr int MaxCandidates = 100000;

// A name's length as the file system counts it: bytes of the encoded name on Unix, UTF-16
// units on Windows.
qsizetype fsLength(QStringView text)
{
#ifdef Q_OS_WIN
    return text.size();
#else
    return QFile::encodeName(text.toString()).size();
#endif
}

// `head` + `tail`, with `head` cut (on a character boundary) so the whole fits MaxNameLength.
QString fitted(const QString &head, const QString &tail)
{
    if (fsLength(head) + fsLength(tail) <= MaxNameLength)
        return head + tail;
    const qsizetype budget = MaxNameLength - fsLength(tail);
    qsizetype used = 0;
    qsizetype keep = 0;
    while (keep < head.size()) {
        const qsizetype step = head.at(keep).isHighSurrogate() && keep + 1 < head.size() ? 2 : 1;
        used += fsLength(QStringView(head).mid(keep, step));
        if (used > budget)
            break;
        keep += step;
    }
    return head.left(keep) + tail;
}
} // namespace

std::optional<QString> DerivedPdfName(const QString &pageUrl)
{
    const QString segment = pageUrl.mid(pageUrl.lastIndexOf(QLatin1Char('/')) + 1);
    // Cut at the last ".": part numbers carry dots of their own (VLR1117-3.3.html).
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    QString base = segment.left(dot);
    for (QChar &c : base)
        if (forbidden(c))
            c = QLatin1Char('_');
    // A name starting with "." is hidden from folder listings: leading dots go, and an empty
    // base becomes "_".
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("_");
    return fitted(base, QStringLiteral(".pdf"));
}

QString NumberedName(const QString &name, int n)
{
    if (n == 0)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return fitted(head, QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext);
}

QString JoinPath(const QString &folder, const QString &name) { return folder + QDir::separator() + name; }

std::optional<QString> SavedCopy(const QString &pageUrl, const QString &folder)
{
    const std::optional<QString> name = DerivedPdfName(pageUrl);
    if (!name || folder.isEmpty())
        return std::nullopt;
    const QString path = JoinPath(folder, *name);
    return QFileInfo(path).isFile() ? std::optional<QString>(path) : std::nullopt;
}

#ifdef Q_OS_UNIX
Outcome<MoveResult> RenameNoReplaceAt(int dirFd, const QByteArray &from, const QByteArray &to)
{
    auto failed = [] { return Outcome<MoveResult>::Fail(QString::fromLocal8Bit(std::strerror(errno))); };
#ifdef Q_OS_LINUX
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EEXIST)
        return MoveResult::TargetExists;
    // Some file systems cannot do it atomically: fall back to a hard link, which also refuses
    // to replace.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return failed();
#endif
    if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) == 0) {
        ::unlinkat(dirFd, from.constData(), 0);
        return MoveResult::Moved;
    }
    if (errno == EEXIST)
        return MoveResult::TargetExists;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return failed();
    // Last resort (no hard links here): the gap between the check and the move is the only
    // window left.
    struct stat st;
    if (::fstatat(dirFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return MoveResult::TargetExists;
    if (::renameat(dirFd, from.constData(), dirFd, to.constData()) == 0)
        return MoveResult::Moved;
    return failed();
}
#endif

Outcome<MoveResult> RenameNoReplace(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return RenameNoReplaceAt(AT_FDCWD, QFile::encodeName(from), QFile::encodeName(to));
#else
    // QFile::rename refuses an existing target; the gap between its check and the move is the
    // only window left.
    if (QFileInfo::exists(to))
        return MoveResult::TargetExists;
    QFile file(from);
    if (file.rename(to))
        return MoveResult::Moved;
    if (QFileInfo::exists(to))
        return MoveResult::TargetExists;
    return Outcome<MoveResult>::Fail(file.errorString());
#endif
}

Outcome<QString> MoveToFirstFree(const QString &name, const Renamer &rename)
{
    for (int n = 0; n < MaxCandidates; ++n) {
        const QString candidate = NumberedName(name, n);
        const Outcome<MoveResult> moved = rename(candidate);
        if (!moved)
            return Outcome<QString>::Fail(moved.reason());
        if (*moved == MoveResult::Moved)
            return candidate;
    }
    return Outcome<QString>::Fail(QStringLiteral("no free file name"));
}

Outcome<QString> MoveToFreeName(const QString &source, const QString &folder, const QString &name)
{
    return MoveToFirstFree(name, [&](const QString &candidate) {
        return RenameNoReplace(source, JoinPath(folder, candidate));
    });
}

} // namespace FileNames
