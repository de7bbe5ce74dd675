#include "listrows.h"

namespace PartsListReader::detail {
namespace {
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

} // namespace

// Header text as compared: lower case, no blanks.
QString headerKey(const QString &text)
{
    QString key;
    for (QChar c : text)
        if (!c.isSpace())
            key += c.toLower();
    return key;
}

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
        if (!names.Add(line.text, line.number))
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
        return names.Add(fields.at(shape.column), lineNumber);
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

} // namespace PartsListReader::detail
