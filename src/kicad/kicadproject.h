#pragma once
#include "services/outcome.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

// A KiCad project as the datasheet batch uses it: where it lives, its root schematic and the
// text variables its paths may use.
struct KicadProject {
    QString ProjectFile;   // the .kicad_pro (or KiCad 5 .pro); empty when only a schematic was found
    QString Folder;        // absolute, clean
    QString RootSchematic; // absolute
    QHash<QString, QString> TextVariables; // from the project's "text_variables"
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();

    // <project folder>/datasheets
    QString DatasheetFolder() const;
    // ${KIPRJMOD} and ${KICAD_PROJECT_DIR} (the project folder), then the project's text
    // variables, then the environment. A name none of them defines is left as written, as the
    // schematic editor leaves it; values that use variables are expanded too (a loop stops).
    QString Expand(const QString &text) const;
};

namespace KicadProjectReader {

constexpr qint64 MaxProjectBytes = qint64(16) << 20;

// True for what names a project rather than a list: a .kicad_pro or .pro file, a folder, or a
// schematic (.kicad_sch, .sch). Nothing is opened.
bool NamesProject(const QString &path);

// The project named by a .kicad_pro (or .pro), its folder, or its root schematic. A folder with
// several projects takes the one named like the folder; a schematic without a project file
// beside it is a project of its own folder, without text variables.
Outcome<KicadProject> Open(const QString &path);

// The project's datasheets folder, made when missing.
Outcome<QString> MakeDatasheetFolder(const KicadProject &project);

} // namespace KicadProjectReader
