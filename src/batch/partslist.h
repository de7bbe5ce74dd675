#pragma once
#include "services/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <memory>

class QFile;
namespace KiCad {
struct Design;
}
class QIODevice;

// A name of the list that is not searched, and why: "not fitted", "a value", ...
struct SkippedName {
    QString Name;
    QString Why;
};

// A table as it was read, row by row, to be written out again with each row's datasheet.
struct PartsTable {
    QList<QStringList> Above; // the rows above the header, as read
    QStringList Headers;
    QList<QStringList> Rows;  // every row, its cells in column order
    QList<QStringList> Names; // per row: the part names taken from it (none: the row was skipped)
    QStringList Skipped;      // per row: why no name was taken ("not fitted", "a value"), or empty
};

// A parts list as a batch takes it: part names in list order, each once.
struct PartsList {
    // "text", "csv", "tsv", "semicolon", "xml", "kicad_sch", "kicad_legacy" or "kicad_netlist"
    QString Format;
    QString Column;       // the header (or field) the names came from; empty for text
    int HeaderRow = 0;    // tables: the header's row (1-based), rows above it left out
    int Files = 1;        // schematics: the files read, sheets included
    QStringList Names;    // trimmed, duplicates (ignoring case) collapsed, first order kept
    QStringList TooShort; // names of fewer than three characters: skipped, as the search skips them
    QList<SkippedName> Skipped; // not fitted, values; in list order
    int NotFitted = 0;
    int ValuesSkipped = 0;
    int ValuesUsed = 0;   // schematic symbols read by their value (no part-number field), or --values
    QStringList Notes;    // rows that could not be read, a few spelled out, the rest as a tally
    std::optional<PartsTable> Table; // a table's rows, kept when ListOptions::KeepRows asks

    // One line on what was read, for the user to check before anything is fetched:
    // `bom.csv: CSV, part numbers from column "Mfr. #" (header on row 5), 43 names; 3 not fitted, 12 values skipped`
    QString Summary(const QString &label) const;
};

// How to read a list: the column or field to take instead of the one chosen by its name, and
// whether values (Value, Comment) may stand for part numbers; whether a table's rows are kept
// (to be written out again).
struct ListOptions {
    QString Column;
    bool Values = false;
    bool KeepRows = false;
};

namespace PartsListReader {

// Limits that keep a hostile file from using up time or memory. Beyond MaxEntries names
// reading stops with a note; a line beyond MaxLineChars is skipped with a note.
constexpr int MaxEntries = 100000;
constexpr int MaxLineChars = 64 * 1024;
constexpr int MaxRecordLines = 200; // a quoted field may span lines, up to here
constexpr int MaxNotes = 10;
constexpr int MaxNameChars = 200; // a longer text is no part name: skipped with a note
constexpr qint64 MaxXmlBytes = qint64(64) << 20;
constexpr int MaxXmlDepth = 256;  // elements nested deeper: the file is refused

// Header names a part column may carry, as examples for messages.
QStringList PartHeaders();
// The formats read, for the message refusing anything else.
QString FormatsRead();

// Reads a list from a seekable device, its format told by its content: a KiCad schematic (and its
// sheets), a KiCad netlist (S-expression or XML), a KiCad 5 schematic, a table (comma, tab or
// semicolon) with a part-number header in its first 30 rows, or plain text. `label` names it
// in messages. Fails when it holds no list: not a text file, some other format, a table without
// a part column (the message lists the headers found), no part names.
// A schematic's sheets are read from beside `label`'s path.
Outcome<PartsList> Read(QIODevice *device, const QString &label, const ListOptions &options = {});
Outcome<PartsList> ReadFile(const QString &path, const ListOptions &options = {});
// A user-named list file, opened only when it is a regular file: a named pipe or a device is
// refused with a message naming it, and the open never waits.
Outcome<std::unique_ptr<QFile>> OpenListFile(const QString &path);

// A KiCad design already read (a project's whole hierarchy): the names Read would take from it.
// `perSymbol`, when given, gets the names of each of design.Symbols, by index.
Outcome<PartsList> FromDesign(const KiCad::Design &design, const QString &label, const ListOptions &options = {},
                              QList<QStringList> *perSymbol = nullptr);

// Pasted or typed text: one part name per line, same rules as a plain list.
PartsList FromText(const QString &text);

} // namespace PartsListReader
