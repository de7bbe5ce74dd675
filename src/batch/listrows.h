#pragma once
// The pieces of the parts-list reader shared by its formats: the collected names and the
// readers of a table, a plain list and a schematic XML file.
#include "listtext.h"
#include "partslist.h"
#include "kicad/schematic.h"
#include "search/searchpage.h"

#include <QSet>

#include <optional>

namespace PartsListReader::detail {

// Header text as compared: lower case, no blanks.
QString headerKey(const QString &text);

// Gathers names: trimmed, each once, short ones aside, and the rows that could not be read.
class Collector {
public:
    explicit Collector(PartsList *list) : m_list(list) {}

    // False once the list is full: reading stops. `line` (1-based, 0 when unknown) names the
    // place in notes.
    bool Add(QString name, qint64 line = 0)
    {
        name = name.trimmed();
        if (name.isEmpty())
            return true;
        if (name.size() > MaxNameChars) {
            TooLong(line);
            return true;
        }
        const QString key = name.toCaseFolded();
        if (m_seen.contains(key))
            return true;
        if (m_entries >= MaxEntries) {
            m_full = true;
            return false;
        }
        m_seen.insert(key);
        ++m_entries;
        (name.size() < MinSearchLength ? m_list->TooShort : m_list->Names).append(name);
        return true;
    }

    void Note(qint64 line, const QString &what)
    {
        if (m_list->Notes.size() < MaxNotes)
            m_list->Notes << (line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what);
        else
            ++m_untold;
    }

    // A text far longer than any part number: a site refuses such a search, and it is no name
    // to print either.
    void TooLong(qint64 line) { Note(line, QStringLiteral("not a part name: too long, skipped")); }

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

// A table's shape as found in its first rows: the separator, the header row and what its columns mean.
struct TableShape {
    QChar separator;
    int headerRow = 0;        // 1-based record number of the header
    QStringList headers;      // as written, blanks collapsed
    QList<int> parts;         // the part-number columns, best first (equal headers: each in turn)
    QList<int> values;        // Value/Comment columns, tried when `Values` is on and the part cell is empty
    int fitted = -1;          // a DNP or Fitted column
    int fittedKind = 0;       // PartFields::Kind of that column
    bool byValue = false;     // the part columns are value columns (asked for)
};

// The table in the first MaxHeaderRows records, under the separator that gives a header with a
// part-number column (with the most fields when several do). `seen`: the fields of the first
// row under the separator that gives the most, for the message when there is none.
constexpr int MaxHeaderRows = 30;
std::optional<TableShape> findTable(QIODevice *device, Encoding encoding, qint64 bom, const ListOptions &options,
                                    QStringList *seen);
QString formatOf(QChar separator);
// Not blank and not a # comment.
bool meaningful(const Line &line);

void readText(LineSource &lines, std::optional<Line> first, Collector &names);
// The data rows after the header (see listrows.cpp on quotes that are not closed).
void readTable(QIODevice *device, Encoding encoding, qint64 bom, const TableShape &shape, const ListOptions &options,
               PartsList *list, Collector &names);
// The components of a schematic, netlist or XML BOM, by the part-number rules of PartFields.
// `perSymbol`, when given: the names each symbol gave, by its index (a unit placed again gives
// its first unit's).
void takeSymbols(const QList<KiCad::Symbol> &symbols, const ListOptions &options, PartsList *list, Collector &names,
                 QList<QStringList> *perSymbol = nullptr);
// A KiCad XML netlist or BOM (`<export>`): its components into `symbols`; fails for a file that
// is no readable XML before its first component, nested too deep, too large or no `<export>`.
Outcome<void> readXml(QIODevice *device, const QString &label, QList<KiCad::Symbol> *symbols, Collector &names);

} // namespace PartsListReader::detail
