#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// Opening a PDF at a page with the desktop's default PDF viewer, for the viewers whose page
// option is known; any other is handed the file as before (at its first page).
namespace PdfViewer {

struct Command {
    QString Program;
    QStringList Arguments;
    bool operator==(const Command &) const = default;
};

// The command for the viewer of desktop entry `entry` (as xdg-mime names it, e.g.
// org.gnome.Evince.desktop), run as `program`, to show `path` at `page` (from 1). Nothing for
// a viewer not known here or a path the viewer would misread.
std::optional<Command> AtPage(const QString &entry, const QString &program, const QString &path, int page);

// The program a desktop entry starts: the first word of its Exec line, found on the PATH.
// Empty when the entry is not found or starts the viewer through another program (a sandbox).
QString EntryProgram(const QString &entry);

// "xdg-mime query default application/pdf", at most `timeoutMs`; empty when there is none.
QString DefaultEntry(int timeoutMs = 2000);

} // namespace PdfViewer
