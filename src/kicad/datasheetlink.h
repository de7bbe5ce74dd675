#pragma once
#include <QString>
#include <QStringList>

struct KicadProject;

// What a symbol's Datasheet field gives a batch.
struct DatasheetLink {
    enum class Kind {
        None,     // empty or "~"
        Web,      // an http or https address: fetched before any site search
        LocalPdf, // an existing PDF: already there
        Local,    // a path, but no PDF there (missing, or another kind of file): searched on the site
        Refused,  // another scheme (file:, javascript:, ...): never opened
    };
    Kind Type = Kind::None;
    QStringList Urls; // Web: the addresses to try in order (https, then http for a bare www.)
    QString Path;     // Local, LocalPdf: the path with the variables expanded
    QString Reason;   // Local, Refused: why the field was not used
};

namespace DatasheetLinks {

// Reads a field's value. Relative paths are taken from the project folder; the variables are
// the project's (see KicadProject::Expand).
DatasheetLink Classify(const QString &value, const KicadProject &project);

// True for a value the link writer may fill: empty or "~".
bool IsEmpty(const QString &value);

} // namespace DatasheetLinks
