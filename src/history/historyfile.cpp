#include "historyfile.h"

#include "services/filewrite.h"

#include "services/codepage.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringView>

#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString storable(QString field)
{
    field.replace(QLatin1Char('"'), QLatin1Char('\''));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

QString lineText(const HistoryRecord &r)
{
    const QLatin1String q("\""), sep("\",\"");
    return q + storable(r.Time) + sep + storable(r.Name) + sep + storable(r.Size) + sep + storable(r.Path) + sep
        + storable(r.Url) + q + QLatin1String("\r\n");
}

bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Reads the five fields of one line (without its line end); nullopt for a damaged line.
// A field is quoted (up to the next quote) or plain (up to the next comma, trimmed).
std::optional<HistoryRecord> parseLine(QStringView line)
{
    QString fields[5];
    qsizetype pos = 0;
    const qsizetype size = line.size();
    for (int i = 0; i < 5; ++i) {
        while (pos < size && isSpace(line[pos]))
            ++pos;
        if (pos < size && line[pos] == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos + 1);
            if (close < 0)
                return std::nullopt; // cut short
            fields[i] = line.mid(pos + 1, close - pos - 1).toString();
            pos = close + 1;
            while (pos < size && isSpace(line[pos]))
                ++pos;
        } else {
            qsizetype end = line.indexOf(QLatin1Char(','), pos);
            if (end < 0)
                end = size;
            const QStringView plain = line.mid(pos, end - pos).trimmed();
            if (plain.contains(QLatin1Char('"')))
                return std::nullopt; // a stray quote
            fields[i] = plain.toString();
            pos = end;
        }
        if (i < 4) {
            if (pos >= size || line[pos] != QLatin1Char(','))
                return std::nullopt; // too few fields, or text after a closing quote
            ++pos;
        } else if (pos != size) {
            return std::nullopt; // more than five fields, or trailing text
        }
    }
    return HistoryRecord{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// A file its owner marked read-only is left alone, also by accounts that could write it anyway.
// Checked before every change, after the file's kind.
Outcome<void> mayChange(const QString &path)
{
    if (Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return regular;
    const QFileInfo info(path);
    if (!info.exists() || (info.permissions() & QFileDevice::WriteOwner))
        return {};
    return Outcome<void>::Fail(ReadOnlyFileText(path));
}

bool isBlank(QStringView line)
{
    for (QChar c : line)
        if (!isSpace(c))
            return false;
    return true;
}

// No record of ours comes near this; a longer line is damage and is skipped without being held.
constexpr qsizetype kMaxLineBytes = 1 << 20;
constexpr qint64 kReadPieceBytes = 1 << 20;

// Splits bytes into lines at every CR and every LF (CR LF leaves a blank line between) and
// keeps the complete records. Bytes 0D and 0A are never part of a multi-byte character in the
// code pages in use, so each line can be decoded on its own.
class HistoryReader {
public:
    explicit HistoryReader(std::vector<HistoryRecord> *out) : m_out(out) {}

    void Feed(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qsizetype end = lineEnd(bytes);
            const QByteArrayView head = bytes.first(end < 0 ? bytes.size() : end);
            if (!m_skipping) {
                if (m_line.size() + head.size() > kMaxLineBytes) {
                    m_line.clear();
                    m_skipping = true;
                } else {
                    m_line += head;
                }
            }
            if (end < 0)
                return;
            endLine();
            bytes = bytes.sliced(end + 1);
        }
    }

    void Finish() { endLine(); }

private:
    static qsizetype lineEnd(QByteArrayView bytes)
    {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\r' || bytes[i] == '\n')
                return i;
        return -1;
    }

    void endLine()
    {
        if (!m_skipping && !m_line.isEmpty()) {
            const QString line = CodePage::Decode(m_line);
            if (!isBlank(line)) {
                if (auto record = parseLine(line))
                    m_out->push_back(std::move(*record));
            }
        }
        m_line.clear();
        m_skipping = false;
    }

    std::vector<HistoryRecord> *m_out;
    QByteArray m_line;
    bool m_skipping = false;
};

// Every change of the file happens under this lock, so two copies of the program on one data
// folder never lose each other's records. The lock file is there only while a copy holds it,
// as other copies (and Qt's own lock files) expect.
#ifdef Q_OS_UNIX
// Held with flock(): the system lets go of it when its holder dies, so a copy killed while
// holding it leaves a lock file (empty, or with a process id) that the next copy simply takes.
// Nothing is synced: the lock file holds no data worth keeping.
class HistoryLock {
public:
    explicit HistoryLock(const QString &path) : m_path(path), m_lockName(QFile::encodeName(path + QStringLiteral(".lock"))) {}
    ~HistoryLock()
    {
        if (m_fd < 0)
            return;
        // Removed while still held: a copy waiting on this file finds it gone and makes anew.
        ::unlink(m_lockName.constData());
        ::close(m_fd);
    }
    HistoryLock(const HistoryLock &) = delete;
    HistoryLock &operator=(const HistoryLock &) = delete;

    Outcome<void> Take()
    {
        QDeadlineTimer deadline(kLockWaitMs);
        for (;;) {
            const int fd = ::open(m_lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0)
                return cannotMake();
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR) {
                    ::close(fd);
                    return cannotMake();
                }
                if (deadline.hasExpired()) {
                    ::close(fd);
                    return Outcome<void>::Fail(QCoreApplication::translate("HistoryFile", "%1 正被另一个程序使用，请稍后再试。")
                                                   .arg(QDir::toNativeSeparators(m_path)));
                }
                ::usleep(2000);
            }
            // The holder before us may have removed the file as it let go: only the file that
            // is still there counts.
            struct stat held, named;
            if (::fstat(fd, &held) == 0 && ::stat(m_lockName.constData(), &named) == 0 && held.st_dev == named.st_dev
                && held.st_ino == named.st_ino) {
                m_fd = fd;
                return {};
            }
            ::close(fd);
        }
    }

private:
    Outcome<void> cannotMake() const
    {
        return Outcome<void>::Fail(QCoreApplication::translate("HistoryFile", "%1: 无法建立锁文件 %2")
                                       .arg(QDir::toNativeSeparators(m_path),
                                            QDir::toNativeSeparators(m_path + QStringLiteral(".lock"))));
    }

    static constexpr int kLockWaitMs = 10000; // an append or a rewrite takes milliseconds
    QString m_path;
    QByteArray m_lockName;
    int m_fd = -1;
};
#else
class HistoryLock {
public:
    explicit HistoryLock(const QString &path) : m_path(path), m_lock(path + QStringLiteral(".lock")) {}

    Outcome<void> Take()
    {
        QDeadlineTimer deadline(kLockWaitMs);
        for (;;) {
            if (m_lock.tryLock(250))
                return {};
            if (m_lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
                break;
            removeEmptyLock();
        }
        return Outcome<void>::Fail(m_lock.error() == QLockFile::LockFailedError
                ? QCoreApplication::translate("HistoryFile", "%1 正被另一个程序使用，请稍后再试。").arg(QDir::toNativeSeparators(m_path))
                : QCoreApplication::translate("HistoryFile", "%1: 无法建立锁文件 %2").arg(QDir::toNativeSeparators(m_path),
                                                             QDir::toNativeSeparators(m_path + QStringLiteral(".lock"))));
    }

private:
    // A copy killed between creating the lock file and writing its process id into it leaves
    // an empty file that the usual check (is that process alive?) cannot judge. A live copy
    // writes it at once, so an empty one a second old is taken over.
    void removeEmptyLock()
    {
        const QString name = m_path + QStringLiteral(".lock");
        const QFileInfo info(name);
        if (info.exists() && info.size() == 0
            && info.lastModified().msecsTo(QDateTime::currentDateTime()) > 1000)
            QFile::remove(name);
    }

    static constexpr int kLockWaitMs = 10000; // an append or a rewrite takes milliseconds
    QString m_path;
    QLockFile m_lock;
};
#endif

// Replaces the whole file with these records in this order; the caller holds the lock.
Outcome<void> replaceFile(const QString &path, const std::vector<HistoryRecord> &records)
{
    QString text;
    for (const HistoryRecord &record : records)
        text += lineText(record);
    return WriteFileWhole(path, CodePage::Encode(text));
}
} // namespace

QByteArray HistoryLine(const HistoryRecord &record) { return CodePage::Encode(lineText(record)); }

std::vector<HistoryRecord> ParseHistory(const QByteArray &bytes)
{
    std::vector<HistoryRecord> records;
    HistoryReader reader(&records);
    reader.Feed(bytes);
    reader.Finish();
    return records;
}

Outcome<void> ReadHistoryFileInBatches(const QString &path,
                                       const std::function<bool(std::vector<HistoryRecord> &&)> &batch)
{
    if (Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return regular;
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    // Piece by piece, so a huge or damaged file costs no more memory than one piece and one line.
    std::vector<HistoryRecord> records;
    HistoryReader reader(&records);
    for (;;) {
        const QByteArray piece = file.read(kReadPieceBytes);
        if (file.error() != QFileDevice::NoError)
            return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
        if (piece.isEmpty())
            break;
        reader.Feed(piece);
        if (!records.empty() && !batch(std::move(records)))
            return {};
        records.clear();
    }
    reader.Finish();
    if (!records.empty())
        batch(std::move(records));
    return {};
}

Outcome<std::vector<HistoryRecord>> ReadHistoryFile(const QString &path)
{
    std::vector<HistoryRecord> all;
    const Outcome<void> read = ReadHistoryFileInBatches(path, [&](std::vector<HistoryRecord> &&batch) {
        if (all.empty())
            all = std::move(batch);
        else
            all.insert(all.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        return true;
    });
    if (!read)
        return Outcome<std::vector<HistoryRecord>>::Fail(read.reason());
    return all;
}

Outcome<void> AppendHistoryRecord(const QString &path, const HistoryRecord &record)
{
    return AppendHistoryRecords(path, {record});
}

Outcome<void> AppendHistoryRecords(const QString &path, const std::vector<HistoryRecord> &records)
{
    if (records.empty())
        return {};
    if (Outcome<void> allowed = mayChange(path); !allowed)
        return allowed;
    QByteArray bytes;
    for (const HistoryRecord &record : records)
        bytes += HistoryLine(record);
    HistoryLock lock(path);
    if (Outcome<void> locked = lock.Take(); !locked)
        return locked;
    {
        // A file cut short without a line end: the records start on a line of their own.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly) && probe.size() > 0 && probe.seek(probe.size() - 1)) {
            char last = 0;
            if (probe.getChar(&last) && last != '\n' && last != '\r')
                bytes.prepend("\r\n");
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    const qint64 before = file.size();
    // One write for the lot. A short one (the disk filled up on the way) is followed by
    // another, which fails with the system's reason.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size()) {
        const QString why = FileErrorText(path, file.errorString());
        // Records cut short by a full disk would be a damaged line: the file goes back to
        // what it held.
        file.resize(before);
        return Outcome<void>::Fail(why);
    }
    return {};
}

Outcome<void> WriteHistoryFile(const QString &path, const std::vector<HistoryRecord> &records)
{
    if (Outcome<void> allowed = mayChange(path); !allowed)
        return allowed;
    HistoryLock lock(path);
    if (Outcome<void> locked = lock.Take(); !locked)
        return locked;
    return replaceFile(path, records);
}

Outcome<void> ForgetHistoryRecords(const QString &path, const std::vector<HistoryRecord> &forgotten)
{
    if (Outcome<void> allowed = mayChange(path); !allowed)
        return allowed;
    HistoryLock lock(path);
    if (Outcome<void> locked = lock.Take(); !locked)
        return locked;
    // The file as it is now: records another copy appended since this one loaded stay.
    Outcome<std::vector<HistoryRecord>> read = ReadHistoryFile(path);
    if (!read)
        return Outcome<void>::Fail(read.reason());
    if (!QFileInfo(path).isFile())
        return {}; // nothing to forget from
    std::vector<HistoryRecord> &records = *read;
    // Compared as stored, so a record whose text the file cannot hold exactly still matches.
    QSet<QByteArray> gone;
    for (const HistoryRecord &record : forgotten)
        gone.insert(HistoryLine(record));
    std::erase_if(records, [&gone](const HistoryRecord &record) { return gone.contains(HistoryLine(record)); });
    return replaceFile(path, records);
}
