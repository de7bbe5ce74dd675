#pragma once
#include "libraryquery.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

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

// Tells the words that the query's included terms match as the index finds them: the word
// itself, its other forms, a part number of its family.
class LibraryWordMatcher {
public:
    explicit LibraryWordMatcher(const QList<LibraryTerm> &terms);
    ~LibraryWordMatcher();
    LibraryWordMatcher(const LibraryWordMatcher &) = delete;
    LibraryWordMatcher &operator=(const LibraryWordMatcher &) = delete;

    // The key of the term word `word` matches (one key for a word in several terms), or -1.
    int Key(QStringView word) const;
    int KeyCount() const { return m_keyCount; }
    bool IsEmpty() const { return m_needles.empty(); }

private:
    struct Needle;
    std::vector<Needle> m_needles;
    int m_keyCount = 0;
};

// Picks the stretch of `page` (index-form text) holding the most of the included terms' words
// and marks every word that matches one. A page without a match gives its beginning.
LibrarySnippet BuildSnippet(QStringView page, const QList<LibraryTerm> &terms, qsizetype maxWords = 24,
                            qsizetype maxChars = 200);
