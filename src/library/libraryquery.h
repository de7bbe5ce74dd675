#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One searched item: a word (one token) or a phrase (several, in order); `Prefix` lets the
// last token match any word that starts with it.
struct LibraryTerm {
    QStringList Tokens; // in index form
    bool Prefix = false;
    bool operator==(const LibraryTerm &) const = default;
};

// What the user typed in the query box or after `vellumar find`: words, "quoted phrases",
// prefix* and -word (excluded). Everything else is plain text, split into words the way the
// index splits page text; characters that are not part of a word are dropped, so no input can
// become an index expression the user did not mean.
struct LibraryQuery {
    QList<LibraryTerm> Include;
    QList<LibraryTerm> Exclude;

    static constexpr qsizetype MaxTerms = 32;   // beyond this, terms are ignored
    static constexpr qsizetype MaxLength = 1000; // characters read from the text

    static LibraryQuery Parse(QStringView text);

    // Nothing to search for: no included term (only exclusions find nothing either).
    bool IsEmpty() const { return Include.isEmpty(); }
    // The FTS5 MATCH expression; empty when IsEmpty().
    QString MatchExpression() const;
};

// True for a text of nothing but blanks: the command line refuses it.
bool IsBlankQuery(QStringView text);
