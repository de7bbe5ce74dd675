#include "libraryquery.h"

#include "librarytext.h"

namespace {
LibraryTerm termOf(QStringView text, bool prefix)
{
    LibraryTerm term;
    const QString form = LibraryText::IndexForm(text);
    for (const LibraryText::Token &t : LibraryText::Tokens(form))
        term.Tokens.append(form.mid(t.Begin, t.End - t.Begin));
    // A one-character prefix would match most of the vocabulary: it is read as the word itself.
    term.Prefix = prefix && !term.Tokens.isEmpty() && term.Tokens.last().size() > 1;
    return term;
}

bool isBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

QString quoted(const LibraryTerm &term)
{
    // Tokens hold no quote character, so the string needs no escaping.
    QString out = QLatin1Char('"') + term.Tokens.join(QLatin1Char(' ')) + QLatin1Char('"');
    if (term.Prefix)
        out += QLatin1Char('*');
    return out;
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
                add(termOf(text.mid(i + 1, close - i - 1), prefix), exclude);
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

QString LibraryQuery::MatchExpression() const
{
    if (IsEmpty())
        return {};
    QStringList included;
    for (const LibraryTerm &term : Include)
        included.append(quoted(term));
    QString expression = QLatin1Char('(') + included.join(QLatin1String(" AND ")) + QLatin1Char(')');
    for (const LibraryTerm &term : Exclude)
        expression += QLatin1String(" NOT ") + quoted(term);
    return expression;
}

bool IsBlankQuery(QStringView text)
{
    for (QChar c : text)
        if (!isBlank(c))
            return false;
    return true;
}
