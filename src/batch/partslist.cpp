#include "partslist.h"

#include "listrows.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PartsListReader {

Outcome<std::unique_ptr<QFile>> OpenListFile(const QString &path)
{
    using Result = Outcome<std::unique_ptr<QFile>>;
    const QFileInfo info(path);
    if (!info.exists())
        return Result::Fail(QCoreApplication::translate("PartsList", "%1: no such file").arg(path));
    if (info.isDir())
        return Result::Fail(QCoreApplication::translate("PartsList", "%1: a folder, not a parts list").arg(path));
    const QString notRegular =
        QCoreApplication::translate("PartsList", "%1: not a regular file (a named pipe, a device or a socket), not read").arg(path);
    auto file = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    // Opened without waiting (a named pipe's open waits for a writer for ever) and checked on the
    // open descriptor, so that nothing can be swapped in between the check and the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Result::Fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::Fail(notRegular);
    }
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Result::Fail(QStringLiteral("%1: %2").arg(path, file->errorString()));
    }
#else
    if (!info.isFile())
        return Result::Fail(notRegular);
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return Result::Fail(QStringLiteral("%1: %2").arg(path, file->errorString()));
#endif
    if (file->isSequential())
        return Result::Fail(notRegular);
    return Result(std::move(file));
}

namespace {
using namespace detail;

// By its name or its first character that is not a blank (however long the first line is).
bool looksLikeXml(const std::optional<Line> &first, QIODevice *device, qint64 bom, const QString &label)
{
    if (label.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return true;
    if (first && !first->tooLong)
        return first->text.trimmed().startsWith(QLatin1Char('<'));
    device->seek(bom);
    const QByteArray head = device->peek(4096).trimmed();
    return head.startsWith('<');
}

bool tableByName(const QString &label)
{
    const QString suffix = QFileInfo(label).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") || suffix == QLatin1String("tab");
}

bool textByName(const QString &label) { return QFileInfo(label).suffix().toLower() == QLatin1String("txt"); }

QString joinHeaders(const QStringList &headers)
{
    QStringList shown;
    for (const QString &h : headers)
        if (!h.trimmed().isEmpty())
            shown << QLatin1Char('"') + h.trimmed().left(40) + QLatin1Char('"');
    if (shown.size() > 12) {
        const qsizetype more = shown.size() - 12;
        shown = shown.mid(0, 12);
        shown << QStringLiteral("and %1 more").arg(more);
    }
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "));
}

} // namespace

QStringList PartHeaders()
{
    return {QStringLiteral("MPN"),        QStringLiteral("Manufacturer Part Number"),
            QStringLiteral("Mfr Part Number"), QStringLiteral("Mfr. Part #"),
            QStringLiteral("Part Number"), QStringLiteral("PartNumber"),
            QStringLiteral("Part"),       QStringLiteral("Value")};
}

Outcome<PartsList> Read(QIODevice *device, const QString &label)
{
    PartsList list;
    Collector names(&list);
    qint64 bom = 0;
    const Encoding encoding = detectEncoding(device, &bom);
    if (encoding == Encoding::Binary)
        return Outcome<PartsList>::Fail(QCoreApplication::translate("PartsList", "%1: not a text file").arg(label));
    LineSource lines(device, encoding, bom);
    std::optional<Line> first;
    Line line;
    while (lines.Next(&line)) {
        if (meaningful(line)) {
            first = line;
            break;
        }
    }
    if (first && !first->tooLong && first->text.startsWith(QChar(0xFEFF)))
        first->text.remove(0, 1);

    if (first && looksLikeXml(first, device, bom, label)) {
        list.Format = QStringLiteral("xml");
        if (const Outcome<void> read = readXml(device, label, &list, names); !read)
            return Outcome<PartsList>::Fail(read.reason());
    } else if (first && !first->tooLong) {
        QStringList headers;
        const std::optional<TableShape> shape = findPartColumn(first->text, &headers);
        if (shape) {
            list.Format = formatOf(shape->separator);
            list.Column = shape->header;
            readTable(lines, *shape, names);
        } else if (tableByName(label) || (headers.size() > 1 && !textByName(label))) {
            return Outcome<PartsList>::Fail(
                QCoreApplication::translate("PartsList", "%1: no part column. The headers found are: %2. A part column is headed by one of: %3.")
                    .arg(label, joinHeaders(headers), PartHeaders().join(QStringLiteral(", "))));
        } else {
            list.Format = QStringLiteral("text");
            readText(lines, first, names);
        }
    } else {
        list.Format = QStringLiteral("text");
        readText(lines, first, names);
    }
    names.Finish();
    if (list.Names.isEmpty())
        return Outcome<PartsList>::Fail(list.TooShort.isEmpty()
            ? QCoreApplication::translate("PartsList", "%1: no part names").arg(label)
            : QCoreApplication::translate("PartsList", "%1: no part names of three characters or more").arg(label));
    return list;
}

Outcome<PartsList> ReadFile(const QString &path)
{
    Outcome<std::unique_ptr<QFile>> file = OpenListFile(path);
    if (!file)
        return Outcome<PartsList>::Fail(file.reason());
    return Read(file->get(), path);
}

PartsList FromText(const QString &text)
{
    PartsList list;
    list.Format = QStringLiteral("text");
    Collector names(&list);
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qint64 number = 0;
    for (const QString &line : unified.split(QLatin1Char('\n'))) {
        ++number;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (!names.Add(t, number))
            break;
    }
    names.Finish();
    return list;
}

} // namespace PartsListReader
