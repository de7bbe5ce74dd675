#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

// One searched item: a word (one token) or a phrase (several, in order); `Prefix` lets the
// last token match any word that starts with it.
struct LibraryTerm {
    QStringList Tokens; // in index form
    bool Prefix = false;
    bool Exact = false; // quoted: no other word forms, no part-number family
    bool operator==(const LibraryTerm &) const = default;
};

// One phrase of the index expression, in the index's folded forms.
struct LibraryPhrase {
    QStringList Tokens;
    bool Prefix = false;
    bool operator==(const LibraryPhrase &) const = default;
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
    // The FTS5 MATCH expression; empty when IsEmpty(). With `forms` (an index whose tokenizer
    // adds LibraryText's forms) a word also finds its other forms by their stem, and a part
    // number its family, the exact word weighing more; a quoted phrase stays as typed.
    QString MatchExpression(bool forms = false) const;
    // The phrases of the included terms in the expression's order, for their page counts.
    QList<LibraryPhrase> IncludedPhrases(bool forms = false) const;

    // When nothing is found: the same query with one part number shortened by its last letter,
    // then two..., down to LibraryText::FamilyMinimum characters, each with the shortened number
    // as typed (LM317T gives LM317). Tried in order, the first that finds anything is the answer.
    QList<std::pair<LibraryQuery, QString>> Nearer() const;
};

// True for a text of nothing but blanks: the command line refuses it.
bool IsBlankQuery(QStringView text);
