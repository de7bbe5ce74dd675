#include "partslist.h"

#include "listrows.h"
#include "partfields.h"

#include "kicad/schematic.h"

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
            shown << QLatin1Char('"') + h.simplified().left(40) + QLatin1Char('"');
    if (shown.size() > 12) {
        const qsizetype more = shown.size() - 12;
        shown = shown.mid(0, 12);
        shown << QStringLiteral("and %1 more").arg(more);
    }
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "));
}

// Most of the first lines look like program text or markup, not part names.
bool looksLikeCode(QIODevice *device, Encoding encoding, qint64 bom)
{
    LineSource lines(device, encoding, bom);
    Line line;
    int seen = 0;
    int code = 0;
    static const QString marks = QStringLiteral("(){}<>=;\\");
    while (seen < 50 && lines.Next(&line)) {
        if (!meaningful(line) || line.tooLong)
            continue;
        ++seen;
        const QString t = line.text.trimmed();
        if (std::any_of(t.begin(), t.end(), [](QChar c) { return marks.contains(c); }) || t.endsWith(QLatin1Char(':')))
            ++code;
    }
    return seen > 0 && code * 2 > seen;
}

Outcome<PartsList> refuseFormat(const QString &label)
{
    return Outcome<PartsList>::Fail(QCoreApplication::translate("PartsList", "%1: not a parts list of a format read here. %2").arg(label, FormatsRead()));
}

// A sheet or project file of a schematic: a regular file, within the size limit.
Outcome<QByteArray> readDesignFile(const QString &path)
{
    Outcome<std::unique_ptr<QFile>> file = OpenListFile(path);
    if (!file)
        return Outcome<QByteArray>::Fail(file.reason());
    if ((*file)->size() > MaxXmlBytes)
        return Outcome<QByteArray>::Fail(QCoreApplication::translate("PartsList", "%1: too large (%2 MB; at most %3 MB)")
                                             .arg(path).arg((*file)->size() >> 20).arg(MaxXmlBytes >> 20));
    return (*file)->readAll();
}

void takeDesign(const KiCad::Design &design, const ListOptions &options, PartsList *list, Collector &names,
                QList<QStringList> *perSymbol = nullptr)
{
    switch (design.Type) {
    case KiCad::Kind::LegacySchematic: list->Format = QStringLiteral("kicad_legacy"); break;
    case KiCad::Kind::Netlist: list->Format = QStringLiteral("kicad_netlist"); break;
    default: list->Format = QStringLiteral("kicad_sch"); break;
    }
    list->Files = int(design.Files.size());
    for (const QString &note : std::as_const(design.Notes))
        names.Note(0, note);
    takeSymbols(design.Symbols, options, list, names, perSymbol);
}

Outcome<void> readDesign(QIODevice *device, const QString &label, const ListOptions &options, PartsList *list, Collector &names)
{
    if (device->size() > MaxXmlBytes)
        return Outcome<void>::Fail(QCoreApplication::translate("PartsList", "%1: too large (%2 MB; at most %3 MB)")
                                       .arg(label).arg(device->size() >> 20).arg(MaxXmlBytes >> 20));
    device->seek(0);
    Outcome<KiCad::Design> design = KiCad::ReadDesign(device->readAll(), label, readDesignFile);
    if (!design)
        return Outcome<void>::Fail(design.reason());
    takeDesign(*design, options, list, names);
    return {};
}

// The end of every read: the tallies, and no list without a name in it.
Outcome<PartsList> finished(PartsList &list, Collector &names, const QString &label)
{
    names.Finish();
    if (list.Names.isEmpty()) {
        QString why = list.TooShort.isEmpty()
            ? QCoreApplication::translate("PartsList", "%1: no part names").arg(label)
            : QCoreApplication::translate("PartsList", "%1: no part names of three characters or more").arg(label);
        if (list.NotFitted + list.ValuesSkipped > 0)
            why += QStringLiteral(" (%1)").arg(list.Summary(label).section(QStringLiteral("; "), 1));
        return Outcome<PartsList>::Fail(why);
    }
    return std::move(list);
}

} // namespace

QStringList PartHeaders()
{
    return {QStringLiteral("MPN"), QStringLiteral("Manufacturer Part Number"), QStringLiteral("Mfr. #"),
            QStringLiteral("manf#"), QStringLiteral("P/N"), QStringLiteral("Part Number")};
}

QString FormatsRead()
{
    return QCoreApplication::translate("PartsList",
        "Read are: KiCad schematics (.kicad_sch, KiCad 5 .sch), KiCad netlists and XML BOMs, CSV, TSV or "
        "semicolon tables with a part-number column (%1), and plain text with one part name per line.")
        .arg(PartHeaders().join(QStringLiteral(", ")));
}

Outcome<PartsList> Read(QIODevice *device, const QString &label, const ListOptions &options)
{
    PartsList list;
    Collector names(&list);
    device->seek(0);
    const QByteArray magic = device->peek(8);
    // .xlsx and .ods are zip files, .xls an OLE compound file.
    if (magic.startsWith("PK\x03\x04") || magic.startsWith("\xD0\xCF\x11\xE0"))
        return Outcome<PartsList>::Fail(QCoreApplication::translate("PartsList", "%1: a spreadsheet file: save it as CSV in the spreadsheet program and give that file").arg(label));
    qint64 bom = 0;
    const Encoding encoding = detectEncoding(device, &bom);
    if (encoding == Encoding::Binary)
        return Outcome<PartsList>::Fail(QCoreApplication::translate("PartsList", "%1: not a text file").arg(label));
    device->seek(0);
    const QByteArray head = device->peek(4096);
    const QByteArray start = head.mid(bom).trimmed();

    if (KiCad::Recognise(head)) {
        if (Outcome<void> read = readDesign(device, label, options, &list, names); !read)
            return Outcome<PartsList>::Fail(read.reason());
    } else if (start.startsWith('<')) {
        list.Format = QStringLiteral("xml");
        QList<KiCad::Symbol> symbols;
        if (Outcome<void> read = readXml(device, label, &symbols, names); !read)
            return Outcome<PartsList>::Fail(read.reason());
        takeSymbols(symbols, options, &list, names);
    } else if (start.startsWith('(') || start.startsWith('{') || start.startsWith("%PDF")) {
        return refuseFormat(label);
    } else {
        QStringList seen;
        if (const std::optional<TableShape> shape = findTable(device, encoding, bom, options, &seen)) {
            list.Format = formatOf(shape->separator);
            list.Column = shape->headers.at(shape->parts.first());
            list.HeaderRow = shape->headerRow;
            readTable(device, encoding, bom, *shape, options, &list, names);
        } else if (!options.Column.isEmpty()) {
            return Outcome<PartsList>::Fail(QCoreApplication::translate("PartsList", "%1: no column \"%2\" in the first %3 rows. The headers found are: %4.")
                                                .arg(label, options.Column).arg(MaxHeaderRows).arg(joinHeaders(seen)));
        } else if (tableByName(label) || (seen.size() > 1 && !textByName(label))) {
            return Outcome<PartsList>::Fail(
                QCoreApplication::translate("PartsList", "%1: no part column. The headers found are: %2. A part column is headed by one of: %3.")
                    .arg(label, joinHeaders(seen), PartHeaders().join(QStringLiteral(", "))));
        } else if (looksLikeCode(device, encoding, bom)) {
            return refuseFormat(label);
        } else {
            list.Format = QStringLiteral("text");
            LineSource lines(device, encoding, bom);
            readText(lines, std::nullopt, names);
        }
    }
    return finished(list, names, label);
}

Outcome<PartsList> FromDesign(const KiCad::Design &design, const QString &label, const ListOptions &options,
                              QList<QStringList> *perSymbol)
{
    PartsList list;
    Collector names(&list);
    takeDesign(design, options, &list, names, perSymbol);
    return finished(list, names, label);
}

Outcome<PartsList> ReadFile(const QString &path, const ListOptions &options)
{
    Outcome<std::unique_ptr<QFile>> file = OpenListFile(path);
    if (!file)
        return Outcome<PartsList>::Fail(file.reason());
    return Read(file->get(), path, options);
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

QString PartsList::Summary(const QString &label) const
{
    static const QHash<QString, QString> names{
        {QStringLiteral("text"), QStringLiteral("text")},
        {QStringLiteral("csv"), QStringLiteral("CSV")},
        {QStringLiteral("tsv"), QStringLiteral("TSV")},
        {QStringLiteral("semicolon"), QStringLiteral("semicolon-separated table")},
        {QStringLiteral("xml"), QStringLiteral("KiCad XML netlist")},
        {QStringLiteral("kicad_sch"), QStringLiteral("KiCad schematic")},
        {QStringLiteral("kicad_legacy"), QStringLiteral("KiCad 5 schematic")},
        {QStringLiteral("kicad_netlist"), QStringLiteral("KiCad netlist")}};
    auto count = [](qsizetype n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QString line = QFileInfo(label).fileName() + QStringLiteral(": ") + names.value(Format, Format);
    if (Files > 1)
        line += QStringLiteral(", %1 files").arg(Files);
    const bool table = HeaderRow > 0;
    if (Format == QLatin1String("text")) {
        line += QStringLiteral(", one name per line");
    } else if (table) {
        const bool values = PartFields::KindOf(Column) == PartFields::Kind::Value;
        line += QStringLiteral(", %1 from column \"%2\" (header on row %3)")
                    .arg(values ? QStringLiteral("values") : QStringLiteral("part numbers"), Column).arg(HeaderRow);
        if (ValuesUsed > 0 && !values)
            line += QStringLiteral(" and ") + count(ValuesUsed, "value", "values");
    } else if (!Column.isEmpty()) {
        line += QStringLiteral(", part numbers from field \"%1\"").arg(Column);
        if (ValuesUsed > 0)
            line += QStringLiteral(" and ") + count(ValuesUsed, "symbol value", "symbol values");
    } else if (ValuesUsed > 0) {
        line += QStringLiteral(", part numbers from symbol values");
    }
    line += QStringLiteral(", ") + count(Names.size(), "name", "names");
    QStringList skipped;
    if (NotFitted > 0)
        skipped << QStringLiteral("%1 not fitted").arg(NotFitted);
    if (ValuesSkipped > 0)
        skipped << count(ValuesSkipped, "value", "values") + QStringLiteral(" skipped");
    if (!TooShort.isEmpty())
        skipped << QStringLiteral("%1 too short").arg(TooShort.size());
    if (!skipped.isEmpty())
        line += QStringLiteral("; ") + skipped.join(QStringLiteral(", "));
    return line;
}
