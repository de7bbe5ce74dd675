#pragma once
#include "services/outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <memory>

class QFile;
class QIODevice;

// A parts list as a batch takes it: part names in list order, each once.
struct PartsList {
    QString Format;       // "text", "csv", "tsv", "semicolon" or "xml"
    QString Column;       // the header (or XML field) the names came from; empty for text
    QStringList Names;    // trimmed, duplicates (ignoring case) collapsed, first order kept
    QStringList TooShort; // names of fewer than three characters: skipped, as the search skips them
    QStringList Notes;    // rows that could not be read, a few spelled out, the rest as a tally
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

// The header names a part column may carry, in order of preference (case and blanks ignored).
QStringList PartHeaders();

// Reads a list from a seekable device. `label` names it in messages and its extension helps
// tell a table from a plain list. Fails when it holds no list: not a text file, a table without
// a part column (the message lists the headers found), no part names.
Outcome<PartsList> Read(QIODevice *device, const QString &label);
Outcome<PartsList> ReadFile(const QString &path);
// A user-named list file, opened only when it is a regular file: a named pipe or a device is
// refused with a message naming it, and the open never waits.
Outcome<std::unique_ptr<QFile>> OpenListFile(const QString &path);

// Pasted or typed text: one part name per line, same rules as a plain list.
PartsList FromText(const QString &text);

} // namespace PartsListReader
