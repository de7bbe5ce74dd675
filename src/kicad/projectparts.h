#pragma once
// A KiCad project read for a batch: the names to fetch (chosen as for any parts list), what each
// placed symbol's Datasheet field gives, and the schematic files as they were read, so that the
// links can be written back into exactly those bytes.
#include "datasheetlink.h"
#include "kicadproject.h"
#include "schematiclinks.h"

#include "batch/batchengine.h"
#include "batch/bomout.h"
#include "batch/partslist.h"
#include "services/outcome.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct ProjectSymbol {
    QString File;      // its schematic, absolute
    QString Reference;
    QStringList Names; // the part names it gave; none when skipped (not fitted, a value, power)
    int Span = -1;     // its Datasheet field in Files[File].Datasheets, -1 when it has none
    DatasheetLink Link;
    QList<QPair<QString, QString>> Fields; // its properties, name and value, in file order
    bool NotFitted = false;
};

struct ProjectParts {
    KicadProject Project;
    PartsList List;
    QList<ProjectSymbol> Symbols;
    QHash<QString, SchematicFile> Files; // every schematic of the hierarchy, by absolute path
    QStringList FileOrder;               // the same, root first
    // For the engine: by part name, the symbols' own web addresses and PDFs already there.
    QHash<QString, QStringList> Links;
    QHash<QString, QString> LocalFiles;
};

// Which Datasheet values a run changes.
struct LinkRule {
    bool Relink = false; // web addresses too, not only empty ones
    QString SaveFolder;  // where the datasheets went: inside the project, written with ${KIPRJMOD}
};

// A file's planned changes, and how writing them went.
struct FileLinks {
    QString File;
    QList<LinkChange> Changes;
    bool Written = false;
    QString Backup; // written: the old file
    QString Reason; // not written: why
};

namespace ProjectBatch {

// The whole hierarchy of the project (see KicadProjectReader::Open for what `path` may be).
// Without `useLinks` the Datasheet fields are not looked at.
Outcome<ProjectParts> Read(const QString &path, const ListOptions &options, bool useLinks);

// The value a symbol's Datasheet gets for `file`: ${KIPRJMOD}/... inside the project, else the path.
QString LinkValue(const KicadProject &project, const QString &file);

// The changes a finished batch calls for: every placed symbol whose part was saved or found gets
// its file when its Datasheet is empty or "~" (or a web address, with Relink). Files without a
// change are left out.
QList<FileLinks> Plan(const ProjectParts &parts, const QList<BatchItem> &items, const LinkRule &rule);
// The same before anything is fetched: each part's file as a download from its own link would
// name it.
QList<FileLinks> PlanDry(const ProjectParts &parts, const LinkRule &rule);

// Writes each file's changes (SchematicLinks::Write); `plans` get their outcome.
void Write(const ProjectParts &parts, QList<FileLinks> &plans);

// Lines for the user: "amp.kicad_sch:42: "~" -> "${KIPRJMOD}/datasheets/LM317.pdf"", paths
// relative to the project folder.
QStringList ChangeLines(const ProjectParts &parts, const QList<FileLinks> &plans);
// One line per file: "power.kicad_sch: 2 links written (the old file kept as ...)" or why not.
QStringList ResultLines(const ProjectParts &parts, const QList<FileLinks> &plans);

// The parts as a table for --bom-out: one row per placed symbol, its properties as columns.
PartsTable Table(const ProjectParts &parts);

} // namespace ProjectBatch
