#include "listrows.h"

#include "partfields.h"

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

// Records of a table from its lines, quotes joined across lines. A record whose quote is not
// closed within MaxRecordLines lines or MaxLineChars characters (or by the end) is read as its
// first line alone with quotes taken literally, and reading goes on from the line after it,
// where quotes may no longer span lines: one stray quote costs no rows, and no line is read
// more than twice.
class RecordReader {
public:
    RecordReader(LineSource &lines, QChar separator, Collector &names)
        : m_lines(lines), m_separator(separator), m_splitter(separator), m_names(names)
    {
    }

    // The next record that is not blank, false at the end.
    bool Next(QStringList *fields, qint64 *lineNumber)
    {
        Held next;
        for (;;) {
            if (!m_replay.isEmpty()) {
                next = m_replay.takeFirst();
            } else if (m_lines.Next(&next.line)) {
                next.replayed = false;
            } else {
                if (m_held.isEmpty())
                    return false;
                unclosed(fields, lineNumber);
                return true;
            }
            const Line &line = next.line;
            if (line.tooLong) {
                m_names.Note(line.number, QStringLiteral("longer than %1 characters, skipped").arg(MaxLineChars));
                if (!m_held.isEmpty()) {
                    unclosed(fields, lineNumber);
                    return true;
                }
                continue;
            }
            if (m_held.isEmpty() && line.text.trimmed().isEmpty())
                continue;
            m_held.append(next);
            m_heldChars += line.text.size();
            if (m_splitter.Feed(line.text)) {
                *lineNumber = m_held.first().line.number;
                m_held.clear();
                m_heldChars = 0;
                *fields = m_splitter.Take();
                return true;
            }
            if (m_held.first().replayed || m_held.size() >= MaxRecordLines || m_heldChars > MaxLineChars) {
                unclosed(fields, lineNumber);
                return true;
            }
        }
    }

private:
    struct Held {
        Line line;
        bool replayed = false;
    };

    void unclosed(QStringList *fields, qint64 *lineNumber)
    {
        const Line opener = m_held.takeFirst().line;
        m_names.Note(opener.number, QStringLiteral("unclosed quote, the row read without it"));
        *fields = splitLine(opener.text, m_separator, false);
        for (QString &field : *fields)
            field.remove(QLatin1Char('"'));
        *lineNumber = opener.number;
        for (Held &h : m_held)
            h.replayed = true;
        m_replay = m_held + m_replay;
        m_held.clear();
        m_heldChars = 0;
        m_splitter.Take();
    }

    LineSource &m_lines;
    QChar m_separator;
    RecordSplitter m_splitter;
    Collector &m_names;
    QList<Held> m_held; // lines of the record being joined
    QList<Held> m_replay;
    qsizetype m_heldChars = 0;
};

using PartFields::Kind;

// The shape a header row gives, when it names a column to read.
std::optional<TableShape> shapeOf(const QStringList &fields, QChar separator, int row, const ListOptions &options)
{
    TableShape shape;
    shape.separator = separator;
    shape.headerRow = row;
    for (const QString &f : fields)
        shape.headers << PartFields::Collapsed(f);
    Kind best = Kind::Value;
    for (int i = 0; i < shape.headers.size(); ++i) {
        const QString &h = shape.headers.at(i);
        const Kind kind = PartFields::KindOf(h);
        if (!options.Column.isEmpty()) {
            if (h.compare(PartFields::Collapsed(options.Column), Qt::CaseInsensitive) == 0)
                shape.parts << i;
        } else if (kind < best) {
            best = kind;
            shape.parts = {i};
        } else if (kind == best && kind < Kind::Value) {
            shape.parts << i;
        }
        if (kind == Kind::Value)
            shape.values << i;
        if ((kind == Kind::NotFitted || kind == Kind::Fitted) && shape.fitted < 0) {
            shape.fitted = i;
            shape.fittedKind = int(kind);
        }
    }
    if (shape.parts.isEmpty() && options.Values && options.Column.isEmpty() && !shape.values.isEmpty()) {
        shape.parts = shape.values;
        shape.byValue = true;
    }
    if (shape.parts.isEmpty())
        return std::nullopt;
    if (!options.Column.isEmpty() && PartFields::KindOf(shape.headers.at(shape.parts.first())) == Kind::Value)
        shape.byValue = true;
    if (shape.byValue)
        shape.values.clear();
    return shape;
}

} // namespace

std::optional<TableShape> findTable(QIODevice *device, Encoding encoding, qint64 bom, const ListOptions &options,
                                    QStringList *seen)
{
    std::optional<TableShape> best;
    qsizetype mostFields = 0;
    for (QChar separator : {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')}) {
        PartsList scratch; // notes of these trial reads are told by the real one
        Collector quiet(&scratch);
        LineSource lines(device, encoding, bom);
        RecordReader records(lines, separator, quiet);
        QStringList fields;
        qint64 number = 0;
        for (int row = 1; row <= MaxHeaderRows && records.Next(&fields, &number); ++row) {
            if (row == 1 && fields.size() > mostFields) {
                mostFields = fields.size();
                *seen = fields;
            }
            if (std::optional<TableShape> shape = shapeOf(fields, separator, row, options)) {
                if (!best || shape->headers.size() > best->headers.size())
                    best = std::move(shape);
                break;
            }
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
    for (bool have = first.has_value() || lines.Next(&line); have; have = lines.Next(&line)) {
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

void readTable(QIODevice *device, Encoding encoding, qint64 bom, const TableShape &shape, const ListOptions &options,
               PartsList *list, Collector &names)
{
    LineSource lines(device, encoding, bom);
    RecordReader records(lines, shape.separator, names);
    QStringList fields;
    qint64 number = 0;
    // Kept rows are the cells as read: the header untouched by the blank collapsing of `shape`.
    PartsTable *kept = options.KeepRows ? &list->Table.emplace() : nullptr;
    for (int row = 1; row <= shape.headerRow; ++row) {
        if (!records.Next(&fields, &number))
            return;
        if (kept && row < shape.headerRow)
            kept->Above << fields;
        else if (kept)
            kept->Headers = fields;
    }
    const QString header = shape.headers.at(shape.parts.first());
    qint64 emptyCells = 0;
    qint64 firstEmpty = 0;
    bool full = false; // no more names are taken; kept rows still are, so that none goes missing
    auto cell = [&fields](int column) { return column < fields.size() ? fields.at(column).trimmed() : QString(); };
    // The part names of one row, or why it gives none.
    auto namesOf = [&](QStringList *taken) -> QString {
        if (fields.size() <= shape.parts.first()) {
            names.Note(number, QStringLiteral("%1 fields, no \"%2\" column").arg(fields.size()).arg(header));
            return QStringLiteral("no \"%1\" cell").arg(header);
        }
        QString part;
        for (int column : shape.parts)
            if (part = cell(column); !part.isEmpty())
                break;
        QString value;
        for (int column : shape.values)
            if (value = cell(column); !value.isEmpty())
                break;
        const QString shown = part.isEmpty() ? value : part;
        if ((shape.fitted >= 0 && PartFields::MarksNotFitted(Kind(shape.fittedKind), cell(shape.fitted)))
            || PartFields::SaysNotFitted(part) || (part.isEmpty() && PartFields::SaysNotFitted(value))) {
            ++list->NotFitted;
            if (!shown.isEmpty())
                list->Skipped << SkippedName{shown.left(MaxNameChars), QStringLiteral("not fitted")};
            return QStringLiteral("not fitted");
        }
        if (part.isEmpty() && !value.isEmpty()) {
            if (!options.Values) {
                ++list->ValuesSkipped;
                list->Skipped << SkippedName{value.left(MaxNameChars), QStringLiteral("a value, not a part number")};
                return QStringLiteral("a value, not a part number");
            }
            part = value;
            ++list->ValuesUsed;
        } else if (shape.byValue && !part.isEmpty()) {
            ++list->ValuesUsed;
        }
        if (part.isEmpty()) {
            if (emptyCells++ == 0)
                firstEmpty = number;
            return QStringLiteral("no part number");
        }
        for (const QString &name : PartFields::SplitCell(part))
            if (!name.trimmed().isEmpty())
                *taken << name.trimmed();
        return taken->isEmpty() ? QStringLiteral("no part number") : QString();
    };
    while (records.Next(&fields, &number)) {
        QStringList taken;
        const QString why = full ? QStringLiteral("not read: more than %1 part names").arg(MaxEntries) : namesOf(&taken);
        for (const QString &name : std::as_const(taken))
            if (!full && !names.Add(name, number))
                full = true;
        if (kept) {
            kept->Rows << fields;
            kept->Names << taken;
            kept->Skipped << why;
        } else if (full) {
            return;
        }
    }
    if (emptyCells > 0)
        names.Note(firstEmpty, QStringLiteral("%1 rows with an empty \"%2\" cell, skipped").arg(emptyCells).arg(header));
}

void takeSymbols(const QList<KiCad::Symbol> &symbols, const ListOptions &options, PartsList *list, Collector &names,
                 QList<QStringList> *perSymbol)
{
    if (perSymbol) {
        perSymbol->clear();
        perSymbol->resize(symbols.size());
    }
    QHash<QString, Kind> kinds; // a design names the same few fields thousands of times
    auto kindOf = [&kinds](const QString &name) {
        auto it = kinds.constFind(name);
        if (it == kinds.cend())
            it = kinds.insert(name, PartFields::KindOf(name));
        return *it;
    };
    auto filled = [](const KiCad::Property &p) {
        const QString v = p.Value.trimmed();
        return !v.isEmpty() && v != QLatin1String("~");
    };
    // The kind of field the file uses for part numbers: where some parts carry an MPN, another's
    // plain "Part Number" is the company's own stock number, no part number to search.
    Kind fileKind = Kind::Value;
    for (const KiCad::Symbol &s : symbols)
        for (const KiCad::Property &p : s.Properties)
            if (const Kind kind = kindOf(p.Name); kind < fileKind && filled(p))
                fileKind = kind;
    QHash<QString, qsizetype> units; // a symbol of several units is placed once per unit
    QString field;
    for (qsizetype at = 0; at < symbols.size(); ++at) {
        const KiCad::Symbol &s = symbols.at(at);
        if (s.Reference.startsWith(QLatin1Char('#')))
            continue; // power symbols and flags: no parts
        if (!s.Reference.isEmpty() && !s.Reference.endsWith(QLatin1Char('?'))) {
            const QString key = s.File + QLatin1Char('\n') + s.Reference;
            if (const auto first = units.constFind(key); first != units.cend()) {
                if (perSymbol)
                    (*perSymbol)[at] = perSymbol->at(*first);
                continue;
            }
            units.insert(key, at);
        }
        bool notFitted = !s.InBom || s.Dnp;
        const KiCad::Property *best = nullptr;
        for (const KiCad::Property &p : s.Properties) {
            const Kind kind = kindOf(p.Name);
            if (kind == Kind::NotFitted && !p.Value.trimmed().isEmpty()
                && !PartFields::MarksNotFitted(Kind::Fitted, p.Value) && p.Value.trimmed() != QLatin1String("~"))
                notFitted = true;
            if (kind == Kind::Fitted && PartFields::MarksNotFitted(Kind::Fitted, p.Value))
                notFitted = true;
            if (!filled(p) || best)
                continue;
            if (!options.Column.isEmpty()) {
                if (PartFields::Collapsed(p.Name).compare(PartFields::Collapsed(options.Column), Qt::CaseInsensitive) == 0)
                    best = &p;
            } else if (kind == fileKind && kind < Kind::Value) {
                best = &p;
            }
        }
        QString part = best ? best->Value.trimmed() : QString();
        const QString value = s.Value.trimmed();
        const bool fromValue = part.isEmpty() || (best && PartFields::KindOf(best->Name) == Kind::Value);
        const QString shown = part.isEmpty() ? value : part;
        if (notFitted || PartFields::SaysNotFitted(shown)) {
            ++list->NotFitted;
            list->Skipped << SkippedName{(shown.isEmpty() ? s.Reference : shown).left(MaxNameChars), QStringLiteral("not fitted")};
            continue;
        }
        if (part.isEmpty()) {
            if (value.isEmpty() || !options.Column.isEmpty())
                continue;
            if (!options.Values && (PartFields::IsGenericReference(s.Reference) || PartFields::IsPassiveValue(value))) {
                ++list->ValuesSkipped;
                list->Skipped << SkippedName{value.left(MaxNameChars), QStringLiteral("a value, not a part number")};
                continue;
            }
            part = value;
        }
        if (fromValue)
            ++list->ValuesUsed;
        else if (field.isEmpty())
            field = best->Name;
        for (const QString &name : PartFields::SplitCell(part)) {
            if (perSymbol)
                (*perSymbol)[at] << name.trimmed();
            if (!names.Add(name, s.Line))
                return;
        }
    }
    list->Column = field;
}

} // namespace PartsListReader::detail
