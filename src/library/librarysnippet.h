#pragma once
#include "libraryquery.h"

#include <QList>
#include <QString>
#include <QStringView>

// A short piece of a page around the words that matched, with those words marked.
struct LibrarySnippet {
    struct Mark {
        qsizetype Begin = 0;
        qsizetype Length = 0;
        bool operator==(const Mark &) const = default;
    };
    QString Text;       // one line: blanks folded to single spaces, "…" where the page goes on
    QList<Mark> Marks;  // ascending, not overlapping, inside Text

    // The text with each mark between `open` and `close`.
    QString Marked(QStringView open, QStringView close) const;
    // Rich text for a list: escaped, marks in <b>.
    QString Html() const;
};

// Picks the stretch of `page` (index-form text) holding the most of the included terms' words
// and marks every word that matches one. A page without a match gives its beginning.
LibrarySnippet BuildSnippet(QStringView page, const QList<LibraryTerm> &terms, qsizetype maxWords = 24,
                            qsizetype maxChars = 200);
