#include "partslist.h"

#include "services/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <memory>

namespace PartsListReader {
namespace {

constexpr qint64 ChunkBytes = 256 * 1024;
constexpr qint64 SniffBytes = 64 * 1024;

enum class Encoding { Utf8, Utf16LE, Utf16BE, CodePage, Binary };

// Header text as compared: lower case, no blanks.
QString headerKey(const QString &text)
{
    QString key;
    for (QChar c : text)
        if (!c.isSpace())
            key += c.toLower();
    return key;
}

// A byte-order mark decides; otherwise a file whose bytes are all valid UTF-8 is UTF-8 and
// anything else is in the program's code page. NUL bytes or many control characters near the
// start mean it is no text at all. Reads the whole file once, piece by piece.
Encoding detectEncoding(QIODevice *device, qint64 *bomBytes)
{
    *bomBytes = 0;
    device->seek(0);
    const QByteArray head = device->peek(4);
    if (head.startsWith("\xEF\xBB\xBF")) {
        *bomBytes = 3;
        return Encoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        *bomBytes = 2;
        return Encoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        *bomBytes = 2;
        return Encoding::Utf16BE;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    qint64 seen = 0;
    qint64 controls = 0;
    bool valid = true;
    while (!device->atEnd()) {
        const QByteArray chunk = device->read(ChunkBytes);
        if (chunk.isEmpty())
            break;
        if (seen < SniffBytes) {
            const qsizetype sniff = std::min<qsizetype>(chunk.size(), SniffBytes - seen);
            for (qsizetype i = 0; i < sniff; ++i) {
                const uchar b = uchar(chunk[i]);
                if (b == 0)
                    return Encoding::Binary;
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1a)
                    ++controls;
            }
            // Text has hardly any control characters; more than one in a hundred is data.
            if (controls * 100 > seen + sniff)
                return Encoding::Binary;
        }
        seen += chunk.size();
        if (valid) {
            const QString discarded = utf8.decode(chunk); // decoding happens on conversion
            valid = !utf8.hasError();
        }
        if (!valid && seen >= SniffBytes)
            break; // decided: the rest only matters for the binary test, done above
    }
    if (valid) {
        const QString discarded = utf8.decode(QByteArrayView()); // a sequence cut off at the end
        valid = !utf8.hasError();
    }
    return valid ? Encoding::Utf8 : Encoding::CodePage;
}

struct Line {
    QString text;
    qint64 number = 0; // 1-based
    bool tooLong = false;
};

// The device's text, one line at a time (LF, CR LF or a lone CR), decoded piece by piece so
// that memory stays bounded whatever the file's size.
class LineSource {
public:
    LineSource(QIODevice *device, Encoding encoding, qint64 skip) : m_device(device)
    {
        m_device->seek(skip);
        switch (encoding) {
        case Encoding::Utf16LE: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16LE); break;
        case Encoding::Utf16BE: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16BE); break;
        case Encoding::CodePage: m_codePage = true; break;
        default: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf8); break;
        }
    }

    bool Next(Line *line)
    {
        for (;;) {
            const qsizetype end = lineEnd();
            if (end >= 0) {
                take(end, line);
                return true;
            }
            if (m_pending.size() - m_pos > MaxLineChars) {
                // Keep nothing of a line this long; its end is looked for in what follows.
                m_pending.clear();
                m_pos = 0;
                m_skipping = true;
            }
            if (!fill()) {
                if (m_pos >= m_pending.size() && !m_skipping)
                    return false;
                take(m_pending.size(), line);
                return true;
            }
        }
    }

private:
    qsizetype lineEnd() const
    {
        for (qsizetype i = m_pos; i < m_pending.size(); ++i) {
            const QChar c = m_pending.at(i);
            if (c == QLatin1Char('\n'))
                return i;
            // A lone CR ends a line too, but only once the next character is known.
            if (c == QLatin1Char('\r') && i + 1 < m_pending.size())
                return i;
        }
        return -1;
    }

    void take(qsizetype end, Line *line)
    {
        line->number = ++m_lineNumber;
        line->tooLong = m_skipping || end - m_pos > MaxLineChars;
        line->text = line->tooLong ? QString() : m_pending.mid(m_pos, end - m_pos);
        if (line->text.endsWith(QLatin1Char('\r')))
            line->text.chop(1);
        m_skipping = false;
        qsizetype next = end + 1;
        if (end < m_pending.size() && m_pending.at(end) == QLatin1Char('\r') && next < m_pending.size()
            && m_pending.at(next) == QLatin1Char('\n'))
            ++next;
        m_pos = std::min(next, m_pending.size());
        if (m_pos > ChunkBytes) {
            m_pending.remove(0, m_pos);
            m_pos = 0;
        }
    }

    bool fill()
    {
        if (m_device->atEnd())
            return false;
        const QByteArray bytes = m_device->read(ChunkBytes);
        if (bytes.isEmpty())
            return false;
        // A code page such as GBK keeps no state across pieces here: a character cut in two at a
        // piece boundary is held back and joined to the next piece.
        if (m_codePage) {
            QByteArray joined = m_carry + bytes;
            m_carry.clear();
            if (!m_device->atEnd()) {
                const qsizetype cut = joined.lastIndexOf('\n');
                if (cut >= 0) {
                    m_carry = joined.mid(cut + 1);
                    joined.truncate(cut + 1);
                }
            }
            m_pending += CodePage::Decode(joined);
        } else {
            m_pending += m_decoder->decode(bytes);
        }
        if (m_device->atEnd() && m_codePage && !m_carry.isEmpty()) {
            m_pending += CodePage::Decode(m_carry);
            m_carry.clear();
        }
        return true;
    }

    QIODevice *m_device;
    std::unique_ptr<QStringDecoder> m_decoder;
    bool m_codePage = false;
    QByteArray m_carry;
    QString m_pending;
    qsizetype m_pos = 0;
    qint64 m_lineNumber = 0;
    bool m_skipping = false;
};

// Gathers names: trimmed, each once, short ones aside, and the rows that could not be read.
class Collector {
public:
    explicit Collector(PartsList *list) : m_list(list) {}

    // False once the list is full: reading stops.
    bool Add(QString name)
    {
        name = name.trimmed();
        if (name.isEmpty())
            return true;
        if (m_entries >= MaxEntries) {
            m_full = true;
            return false;
        }
        const QString key = name.toCaseFolded();
        if (m_seen.contains(key))
            return true;
        m_seen.insert(key);
        ++m_entries;
        (name.size() < 3 ? m_list->TooShort : m_list->Names).append(name);
        return true;
    }

    void Note(qint64 line, const QString &what)
    {
        if (m_list->Notes.size() < MaxNotes)
            m_list->Notes << QStringLiteral("line %1: %2").arg(line).arg(what);
        else
            ++m_untold;
    }

    void Finish()
    {
        if (m_untold > 0)
            m_list->Notes << QStringLiteral("and %1 more rows that could not be read").arg(m_untold);
        if (m_full)
            m_list->Notes << QStringLiteral("more than %1 part names: the rest were not read").arg(MaxEntries);
    }

private:
    PartsList *m_list;
    QSet<QString> m_seen;
    qint64 m_entries = 0;
    qint64 m_untold = 0;
    bool m_full = false;
};

// One record of a delimited table, fed a line at a time so that a record spanning lines costs
// no more than its length. Quoted fields may hold separators, doubled quotes and line breaks;
// text after a closing quote is kept.
class RecordSplitter {
public:
    RecordSplitter(QChar separator, bool quotes = true) : m_separator(separator), m_quotes(quotes) {}

    // True when the record is complete after this line; false while a quoted field is open.
    bool Feed(const QString &line)
    {
        // Most rows hold no quote at all: cut them at the separators in one go.
        if (!m_inQuotes && m_fieldStart && m_field.isEmpty() && !line.contains(QLatin1Char('"'))) {
            const QStringList pieces = line.split(m_separator);
            m_fields += pieces.mid(0, pieces.size() - 1);
            m_field = pieces.last();
            m_fieldStart = false;
            return true;
        }
        if (m_inQuotes)
            m_field += QLatin1Char('\n');
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (m_inQuotes) {
                if (c != QLatin1Char('"'))
                    m_field += c;
                else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                    m_field += line.at(++i);
                else
                    m_inQuotes = false;
            } else if (c == m_separator) {
                m_fields.append(std::exchange(m_field, QString()));
                m_fieldStart = true;
            } else if (m_quotes && m_fieldStart && c == QLatin1Char('"') && m_field.trimmed().isEmpty()) {
                m_field.clear();
                m_inQuotes = true;
                m_fieldStart = false;
            } else {
                m_fieldStart = false;
                m_field += c;
            }
        }
        return !m_inQuotes;
    }

    // The fields, and the splitter ready for the next record.
    QStringList Take()
    {
        m_fields.append(std::exchange(m_field, QString()));
        m_inQuotes = false;
        m_fieldStart = true;
        return std::exchange(m_fields, QStringList());
    }

private:
    QChar m_separator;
    bool m_quotes;
    QStringList m_fields;
    QString m_field;
    bool m_inQuotes = false;
    bool m_fieldStart = true;
};

QStringList splitLine(const QString &line, QChar separator, bool quotes = true)
{
    RecordSplitter splitter(separator, quotes);
    splitter.Feed(line);
    return splitter.Take();
}

struct TableShape {
    QChar separator;
    int column = -1;
    QString header;
    QStringList headers;
};

// The part column of a header row: the first of PartHeaders() present, whichever separator
// gives it (the one with most fields when several do).
std::optional<TableShape> findPartColumn(const QString &headerLine, QStringList *bestHeaders)
{
    const QStringList keys = [] {
        QStringList k;
        for (const QString &h : PartHeaders())
            k << headerKey(h);
        return k;
    }();
    std::optional<TableShape> best;
    qsizetype mostFields = 0;
    for (QChar separator : {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')}) {
        const QStringList fields = splitLine(headerLine, separator);
        if (fields.size() > mostFields) {
            mostFields = fields.size();
            *bestHeaders = fields;
        }
        QStringList fieldKeys;
        for (const QString &f : fields)
            fieldKeys << headerKey(f);
        for (const QString &key : keys) {
            const int column = int(fieldKeys.indexOf(key));
            if (column < 0)
                continue;
            if (!best || fields.size() > best->headers.size())
                best = TableShape{separator, column, fields.at(column).trimmed(), fields};
            break;
        }
    }
    return best;
}

QString formatOf(QChar separator)
{
    if (separator == QLatin1Char('\t'))
        return QStringLiteral("tsv");
    return separator == QLatin1Char(',') ? QStringLiteral("csv") : QStringLiteral("semicolon");
}

bool meaningful(const Line &line)
{
    const QString t = line.text.trimmed();
    return line.tooLong || (!t.isEmpty() && !t.startsWith(QLatin1Char('#')));
}

void readText(LineSource &lines, std::optional<Line> first, Collector &names)
{
    Line line;
    for (bool have = first.has_value(); have; have = lines.Next(&line)) {
        if (first) {
            line = *first;
            first.reset();
        }
        if (line.tooLong) {
            names.Note(line.number, QStringLiteral("longer than %1 characters, skipped").arg(MaxLineChars));
            continue;
        }
        if (!meaningful(line))
            continue;
        if (!names.Add(line.text))
            return;
    }
}

// Data rows after the header. A record whose quote is not closed within MaxRecordLines lines
// or MaxLineChars characters (or by the end) is read as its first line alone with quotes taken
// literally, and reading goes on from the line after it, where quotes may no longer span lines:
// one stray quote costs no rows, and no line is read more than twice.
void readTable(LineSource &lines, const TableShape &shape, Collector &names)
{
    struct Held {
        Line line;
        bool replayed = false;
    };
    QList<Held> held; // lines of the record being joined
    QList<Held> replay;
    qsizetype heldChars = 0;
    qint64 emptyCells = 0;
    qint64 firstEmpty = 0;
    RecordSplitter splitter(shape.separator);
    auto takeRow = [&](const QStringList &fields, qint64 lineNumber) {
        if (fields.size() <= shape.column) {
            names.Note(lineNumber, QStringLiteral("%1 fields, no \"%2\" column").arg(fields.size()).arg(shape.header));
            return true;
        }
        if (fields.at(shape.column).trimmed().isEmpty()) {
            if (emptyCells++ == 0)
                firstEmpty = lineNumber;
            return true;
        }
        return names.Add(fields.at(shape.column));
    };
    auto unclosed = [&]() {
        const Line opener = held.takeFirst().line;
        names.Note(opener.number, QStringLiteral("unclosed quote, the row read without it"));
        QStringList fields = splitLine(opener.text, shape.separator, false);
        for (QString &field : fields)
            field.remove(QLatin1Char('"'));
        for (Held &h : held)
            h.replayed = true;
        replay = held + replay;
        held.clear();
        heldChars = 0;
        splitter.Take();
        return takeRow(fields, opener.number);
    };
    Held next;
    for (;;) {
        if (!replay.isEmpty()) {
            next = replay.takeFirst();
        } else if (lines.Next(&next.line)) {
            next.replayed = false;
        } else {
            if (held.isEmpty() || !unclosed())
                break;
            continue;
        }
        const Line &line = next.line;
        if (line.tooLong) {
            names.Note(line.number, QStringLiteral("longer than %1 characters, skipped").arg(MaxLineChars));
            if (!held.isEmpty() && !unclosed())
                return;
            continue;
        }
        if (held.isEmpty() && line.text.trimmed().isEmpty())
            continue;
        held.append(next);
        heldChars += line.text.size();
        if (splitter.Feed(line.text)) {
            const qint64 number = held.first().line.number;
            held.clear();
            heldChars = 0;
            if (!takeRow(splitter.Take(), number))
                return;
        } else if (held.first().replayed || held.size() >= MaxRecordLines || heldChars > MaxLineChars) {
            if (!unclosed())
                return;
        }
    }
    if (emptyCells > 0)
        names.Note(firstEmpty, QStringLiteral("%1 rows with an empty \"%2\" cell, skipped").arg(emptyCells).arg(shape.header));
}

// Components of a schematic tool's BOM or netlist export: the first part-number field of
// each <comp> that has one, else its <value>.
bool readXml(QIODevice *device, const QString &label, PartsList *list, Collector &names, QString *error)
{
    // The XML reader holds a whole text node at once: a hostile one could be any size.
    if (device->size() > MaxXmlBytes) {
        *error = QStringLiteral("%1: too large for an XML parts list (%2 MB; at most %3 MB)")
                     .arg(label).arg(device->size() >> 20).arg(MaxXmlBytes >> 20);
        return false;
    }
    device->seek(0);
    QXmlStreamReader xml(device);
    const QStringList keys = [] {
        QStringList k;
        for (const QString &h : PartHeaders())
            if (h != QLatin1String("Part") && h != QLatin1String("Value"))
                k << headerKey(h);
        return k;
    }();
    bool inComp = false;
    QString value;
    QString field;
    int fieldRank = int(keys.size());
    QString fieldName;
    QString column;
    qint64 comps = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == QLatin1String("comp") && inComp) {
                inComp = false;
                ++comps;
                const bool byField = !field.trimmed().isEmpty();
                if (byField && column.isEmpty())
                    column = fieldName;
                if (!names.Add(byField ? field : value))
                    break;
            }
            continue;
        }
        const auto name = xml.name();
        if (name == QLatin1String("comp")) {
            inComp = true;
            value.clear();
            field.clear();
            fieldRank = int(keys.size());
        } else if (inComp && name == QLatin1String("value")) {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inComp && name == QLatin1String("field")) {
            const QString attribute = xml.attributes().value(QLatin1String("name")).toString();
            const int rank = int(keys.indexOf(headerKey(attribute)));
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (rank >= 0 && rank < fieldRank && !text.trimmed().isEmpty()) {
                fieldRank = rank;
                field = text;
                fieldName = attribute;
            }
        }
    }
    list->Column = column.isEmpty() ? QStringLiteral("value") : column;
    if (xml.hasError()) {
        const QString what = QStringLiteral("XML error: %1").arg(xml.errorString());
        if (comps == 0) {
            *error = QStringLiteral("%1: not a readable parts list (line %2: %3)").arg(label).arg(xml.lineNumber()).arg(what);
            return false;
        }
        names.Note(xml.lineNumber(), what + QStringLiteral("; the parts before it are read"));
    }
    return true;
}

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

std::optional<PartsList> Read(QIODevice *device, const QString &label, QString *error)
{
    PartsList list;
    Collector names(&list);
    qint64 bom = 0;
    const Encoding encoding = detectEncoding(device, &bom);
    if (encoding == Encoding::Binary) {
        *error = QStringLiteral("%1: not a text file").arg(label);
        return std::nullopt;
    }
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
        if (!readXml(device, label, &list, names, error))
            return std::nullopt;
    } else if (first && !first->tooLong) {
        QStringList headers;
        const std::optional<TableShape> shape = findPartColumn(first->text, &headers);
        if (shape) {
            list.Format = formatOf(shape->separator);
            list.Column = shape->header;
            readTable(lines, *shape, names);
        } else if (tableByName(label) || (headers.size() > 1 && !textByName(label))) {
            *error = QStringLiteral("%1: no part column. The headers found are: %2. A part column is headed by one of: %3.")
                         .arg(label, joinHeaders(headers), PartHeaders().join(QStringLiteral(", ")));
            return std::nullopt;
        } else {
            list.Format = QStringLiteral("text");
            readText(lines, first, names);
        }
    } else {
        list.Format = QStringLiteral("text");
        readText(lines, first, names);
    }
    names.Finish();
    if (list.Names.isEmpty()) {
        *error = list.TooShort.isEmpty()
            ? QStringLiteral("%1: no part names").arg(label)
            : QStringLiteral("%1: no part names of three characters or more").arg(label);
        return std::nullopt;
    }
    return list;
}

std::optional<PartsList> ReadFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return std::nullopt;
    }
    if (info.isDir()) {
        *error = QStringLiteral("%1: a folder, not a parts list").arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.isSequential()) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return std::nullopt;
    }
    return Read(&file, path, error);
}

PartsList FromText(const QString &text)
{
    PartsList list;
    list.Format = QStringLiteral("text");
    Collector names(&list);
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : unified.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (!names.Add(t))
            break;
    }
    names.Finish();
    return list;
}

} // namespace PartsListReader
