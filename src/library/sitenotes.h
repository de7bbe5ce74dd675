#pragma once
#include "libraryindex.h"
#include "services/outcome.h"

#include <QHash>
#include <QList>
#include <QString>

// What the site said of the datasheets this program saved (the part number and description of
// the search row), so the library finds them by those words too. A note is kept in Library.db
// for the path the file was saved at and gives its words to that file, or to a file elsewhere
// in the folder of the same name. It lasts as long as the download's History record: once the
// record is forgotten (History.log written without it), the note and its words go.
class SiteNotes {
public:
    // The field's text: part number and description, in index form.
    static QString Text(const QString &partNo, const QString &description);

    // Reads the notes, drops those whose record History.log no longer holds (read only when it
    // changed since the last look, which the index remembers), and gives every known file the
    // text it should have, rewriting the site field of those that differ.
    Outcome<void> Follow(LibraryIndex &index, const QString &historyFile, QHash<QString, LibraryFile> &known);
    // Keeps a new note now (the index is open for writing).
    Outcome<void> Add(LibraryIndex &index, const SiteNote &note);
    // The text for a file about to be stored.
    QString For(const QString &path) const;

private:
    void reindex();

    QList<SiteNote> m_notes;
    QHash<QString, qsizetype> m_byPath;
    QHash<QString, qsizetype> m_byName; // case folded; the first note of a name

};
