#pragma once
// A KiCad design as its files hold it: the placed symbols with their properties (each value's
// place in its file kept), the sheet hierarchy and the project's text variables. Read from
// KiCad 6 to 8 schematics (`.kicad_sch`), KiCad 5 schematics (`.sch`) and KiCad's netlists.
#include "services/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace KiCad {

struct Property {
    QString Name;
    QString Value;
    qint64 Line = 0;
    qsizetype ValueOffset = -1; // the value's bytes in its file, quotes included; -1 when unknown
    qsizetype ValueLength = 0;
};

struct Symbol {
    QString File;       // the file it is placed in
    qint64 Line = 0;
    QString LibId;      // "Device:R"
    QString Reference;  // "R1"; "#PWR01" for a power symbol
    QString Value;
    QList<Property> Properties; // Reference, Value, Footprint, Datasheet and the user's fields
    bool InBom = true;
    bool OnBoard = true;
    bool Dnp = false;

    // The property of this name (case ignored), or null.
    const Property *Find(QStringView name) const;
    const Property *Datasheet() const { return Find(u"Datasheet"); }
};

struct Sheet {
    QString Name;
    QString FileName;   // as the parent writes it
    QString Path;       // resolved against the parent's folder
    QString Parent;     // the file that names it
    qint64 Line = 0;
    bool Missing = false;
};

enum class Kind { Schematic, LegacySchematic, Netlist, XmlNetlist };

struct Design {
    Kind Type = Kind::Schematic;
    QString Version;           // the file's `(version ...)`
    QList<Symbol> Symbols;     // in file order, sheets after the file that names them
    QList<Sheet> Sheets;
    QStringList Files;         // every file read, the first one first
    QHash<QString, QString> Variables; // the project's text variables (from the .kicad_pro beside it)
    QStringList Notes;         // sheets that could not be read, and why
};

// Reads a file the design names (a sheet, the project file): its bytes, or why not.
using FileReader = std::function<Outcome<QByteArray>(const QString &path)>;

// What a file's first bytes make it, if any of these.
std::optional<Kind> Recognise(QByteArrayView head);

// A schematic (either generation) or a netlist, from the bytes of its first file; the sheets
// of a schematic are read through `read`, relative to `path`, each file once.
Outcome<Design> ReadDesign(QByteArray bytes, const QString &path, const FileReader &read);

} // namespace KiCad
