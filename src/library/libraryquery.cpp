#include "libraryquery.h"

#include "libraryrank.h"
#include "librarytext.h"

namespace {
LibraryTerm termOf(QStringView text, bool prefix, bool exact = false)
{
    LibraryTerm term;
    const QString form = LibraryText::IndexForm(text);
    for (const LibraryText::Token &t : LibraryText::Tokens(form))
        term.Tokens.append(form.mid(t.Begin, t.End - t.Begin));
    // A one-character prefix would match most of the vocabulary: it is read as the word itself.
    term.Prefix = prefix && !term.Tokens.isEmpty() && term.Tokens.last().size() > 1;
    term.Exact = exact;
    return term;
}

bool isBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

QString quoted(const LibraryPhrase &phrase)
{
    // Tokens hold no quote character, so the string needs no escaping.
    QString out = QLatin1Char('"') + phrase.Tokens.join(QLatin1Char(' ')) + QLatin1Char('"');
    if (phrase.Prefix)
        out += QLatin1Char('*');
    return out;
}

// The phrases any of which a term matches.
QList<LibraryPhrase> phrasesOf(const LibraryTerm &term, bool forms)
{
    if (!forms)
        return {{term.Tokens, term.Prefix}};
    QStringList folded;
    for (const QString &token : term.Tokens)
        folded.append(LibraryRank::Fold(token));
    if (term.Exact || folded.size() != 1)
        return {{folded, term.Prefix}};
    const QString &word = folded.first();
    if (LibraryText::IsPartNumber(word)) {
        // The exact number, numbers it starts, numbers with a tail it starts.
        return {{{word}, false}, {{word}, true}, {{QChar(LibraryText::FamilyMark) + word}, true}};
    }
    if (term.Prefix)
        return {{{word}, true}};
    const QString stem = LibraryText::StemForm(word);
    if (!LibraryText::IsStemmable(word))
        return {{{word}, false}};
    // Words whose stem is the word itself are indexed without a stem form.
    const QString bare = stem.isEmpty() ? word : stem.mid(1);
    QList<LibraryPhrase> phrases{{{word}, false}};
    if (bare != word)
        phrases.append({{bare}, false});
    phrases.append({{QChar(LibraryText::StemMark) + bare}, false});
    return phrases;
}

// A short prefix is one form of the index (LibraryText::PrefixForm) instead of the many words
// it starts.
LibraryPhrase asIndexed(LibraryPhrase phrase, bool forms)
{
    if (!forms || !phrase.Prefix || phrase.Tokens.isEmpty())
        return phrase;
    if (const QString form = LibraryText::PrefixForm(phrase.Tokens.last()); !form.isEmpty()) {
        phrase.Tokens.last() = form;
        phrase.Prefix = false;
    }
    return phrase;
}

QString alternatives(const QList<LibraryPhrase> &phrases, bool forms)
{
    QStringList parts;
    for (const LibraryPhrase &phrase : phrases)
        parts.append(quoted(asIndexed(phrase, forms)));
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
}
} // namespace

LibraryQuery LibraryQuery::Parse(QStringView text)
{
    LibraryQuery query;
    text = text.left(MaxLength);
    auto add = [&query](LibraryTerm term, bool exclude) {
        if (term.Tokens.isEmpty() || query.Include.size() + query.Exclude.size() >= MaxTerms)
            return;
        QList<LibraryTerm> &list = exclude ? query.Exclude : query.Include;
        if (!list.contains(term))
            list.append(std::move(term));
    };

    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        bool exclude = false;
        while (i < n && text[i] == u'-') {
            exclude = true;
            ++i;
        }
        if (i < n && text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close > i) {
                const bool prefix = close + 1 < n && text[close + 1] == u'*';
                add(termOf(text.mid(i + 1, close - i - 1), prefix, true), exclude);
                i = close + (prefix ? 2 : 1);
                continue;
            }
            ++i; // an unmatched quote is not a phrase: what follows is read as words
        }
        const qsizetype begin = i;
        while (i < n && !isBlank(text[i]) && text[i] != u'"')
            ++i;
        const QStringView word = text.mid(begin, i - begin);
        add(termOf(word, word.endsWith(u'*')), exclude);
    }
    return query;
}

QString LibraryQuery::MatchExpression(bool forms) const
{
    if (IsEmpty())
        return {};
    QStringList included;
    for (const LibraryTerm &term : Include)
        included.append(alternatives(phrasesOf(term, forms), forms));
    QString expression = QLatin1Char('(') + included.join(QLatin1String(" AND ")) + QLatin1Char(')');
    for (const LibraryTerm &term : Exclude)
        expression += QLatin1String(" NOT ") + alternatives(phrasesOf(term, forms), forms);
    return expression;
}

QList<LibraryPhrase> LibraryQuery::IncludedPhrases(bool forms) const
{
    QList<LibraryPhrase> phrases;
    for (const LibraryTerm &term : Include)
        phrases.append(phrasesOf(term, forms));
    return phrases;
}

QList<std::pair<LibraryQuery, QString>> LibraryQuery::Nearer() const
{
    QList<std::pair<LibraryQuery, QString>> nearer;
    for (qsizetype t = 0; t < Include.size(); ++t) {
        const LibraryTerm &term = Include[t];
        if (term.Exact || term.Tokens.size() != 1 || !LibraryText::IsPartNumber(term.Tokens.first()))
            continue;
        QString number = term.Tokens.first();
        while (number.size() > LibraryText::FamilyMinimum && number.back().isLetter()) {
            number.chop(1);
            while (number.endsWith(u'-'))
                number.chop(1);
            if (number.size() < LibraryText::FamilyMinimum || !LibraryText::IsPartNumber(number))
                break;
            LibraryQuery shorter = *this;
            shorter.Include[t].Tokens = {number};
            shorter.Include[t].Prefix = false;
            nearer.append({std::move(shorter), number});
        }
    }
    return nearer;
}

bool IsBlankQuery(QStringView text)
{
    for (QChar c : text)
        if (!isBlank(c))
            return false;
    return true;
}
