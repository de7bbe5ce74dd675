#include "librarysnippet.h"

#include "libraryrank.h"
#include "librarystem.h"
#include "librarytext.h"

#include <QHash>

namespace {
constexpr QChar Ellipsis(u'\u2026');
constexpr qsizetype LeadWords = 4; // context kept before the first match

// How a word of the page is matched, as the index finds them (LibraryQuery's forms).
enum class Match { Exact, Prefix, Stem, Family };

bool sameStem(QStringView word, const QString &stem)
{
    // Stems keep the word's first letters: most words are ruled out before stemming.
    if (word.size() < 3 || stem.isEmpty() || word.size() + 1 < stem.size() || word[0].toLower() != stem[0])
        return false;
    const QString folded = LibraryRank::Fold(word);
    return LibraryText::IsStemmable(folded) && LibraryText::Stem(folded) == stem;
}

bool inFamily(QStringView word, const QString &number)
{
    if (word.size() < number.size())
        return false;
    if (word.startsWith(number, Qt::CaseInsensitive))
        return true;
    const QString folded = LibraryRank::Fold(word);
    for (const QString &tail : LibraryText::FamilyTails(folded))
        if (QStringView(tail).sliced(1).startsWith(number))
            return true;
    return false;
}
} // namespace

struct LibraryWordMatcher::Needle {
    QString Text;
    Match How = Match::Exact;
    QString Stem; // of an English word; for a family, the part number folded
    int Key = 0;  // same word in several terms counts once
};

LibraryWordMatcher::LibraryWordMatcher(const QList<LibraryTerm> &terms)
{
    QHash<QString, int> keys;
    for (const LibraryTerm &term : terms) {
        for (qsizetype i = 0; i < term.Tokens.size(); ++i) {
            const QString folded = term.Tokens[i].toCaseFolded();
            // QHash::emplace would overwrite the key of a word typed twice with one past the last.
            auto known = keys.constFind(folded);
            const int key = known != keys.cend() ? *known : *keys.insert(folded, int(keys.size()));
            Needle needle{term.Tokens[i], term.Prefix && i + 1 == term.Tokens.size() ? Match::Prefix : Match::Exact, {}, key};
            const bool word = !term.Exact && term.Tokens.size() == 1;
            const QString plain = LibraryRank::Fold(term.Tokens[i]);
            if (word && LibraryText::IsPartNumber(plain)) {
                needle.How = Match::Family;
                needle.Stem = plain;
            } else if (word && needle.How == Match::Exact && LibraryText::IsStemmable(plain)) {
                needle.How = Match::Stem;
                needle.Stem = LibraryText::Stem(plain);
            }
            m_needles.push_back(std::move(needle));
        }
    }
    m_keyCount = int(keys.size());
}

LibraryWordMatcher::~LibraryWordMatcher() = default;

int LibraryWordMatcher::Key(QStringView word) const
{
    for (const Needle &needle : m_needles) {
        // Case-insensitive comparison goes character by character: a word of another length
        // cannot be equal, and most words are ruled out by the length alone.
        bool match = false;
        switch (needle.How) {
        case Match::Prefix:
            match = word.size() >= needle.Text.size() && word.startsWith(needle.Text, Qt::CaseInsensitive);
            break;
        case Match::Exact:
        case Match::Stem:
            match = word.size() == needle.Text.size() && word.compare(needle.Text, Qt::CaseInsensitive) == 0;
            match = match || (needle.How == Match::Stem && sameStem(word, needle.Stem));
            break;
        case Match::Family:
            match = inFamily(word, needle.Stem);
            break;
        }
        if (match)
            return needle.Key;
    }
    return -1;
}

namespace {
// The window of `width` tokens with the most distinct matched words, then the most matches.
qsizetype bestStart(const QList<int> &keys, int keyCount, qsizetype width)
{
    QList<int> counts(keyCount, 0);
    int distinct = 0;
    int hits = 0;
    qsizetype best = -1;
    long long bestScore = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] >= 0) {
            distinct += counts[keys[i]]++ == 0;
            ++hits;
        }
        if (i >= width && keys[i - width] >= 0) {
            distinct -= --counts[keys[i - width]] == 0;
            --hits;
        }
        const long long score = 1000LL * distinct + hits;
        if (hits > 0 && score > bestScore) {
            bestScore = score;
            best = std::max<qsizetype>(0, i - width + 1);
        }
    }
    if (best < 0)
        return 0;
    // The window found ends at its last match; move it on so that a few words come before the
    // first one, for context.
    qsizetype first = best;
    while (first < keys.size() && keys[first] < 0)
        ++first;
    return std::max<qsizetype>(best, first - LeadWords);
}

// What lies between two words on one line: blanks folded to one space, a separating hyphen
// shown plainly, a long run of punctuation (dot leaders) shortened.
QString gapText(QStringView between)
{
    QString gap;
    bool blank = false;
    for (QChar c : between) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = true;
            continue;
        }
        if (blank)
            gap += u' ';
        blank = false;
        gap += c == QChar(LibraryText::SplitHyphen) ? QChar(u'-') : c;
    }
    if (blank)
        gap += u' ';
    constexpr qsizetype MaxGap = 8;
    if (gap.size() > MaxGap)
        gap = QStringLiteral(" ") + Ellipsis + u' ';
    return gap;
}

QString escaped(QStringView text) { return text.toString().toHtmlEscaped(); }
} // namespace

QString LibrarySnippet::Marked(QStringView open, QStringView close) const
{
    QString out;
    qsizetype at = 0;
    for (const Mark &mark : Marks) {
        out += QStringView(Text).mid(at, mark.Begin - at);
        out += open;
        out += QStringView(Text).mid(mark.Begin, mark.Length);
        out += close;
        at = mark.Begin + mark.Length;
    }
    out += QStringView(Text).mid(at);
    return out;
}

QString LibrarySnippet::Html() const
{
    QString out;
    qsizetype at = 0;
    for (const Mark &mark : Marks) {
        out += escaped(QStringView(Text).mid(at, mark.Begin - at));
        out += QLatin1String("<b>") + escaped(QStringView(Text).mid(mark.Begin, mark.Length)) + QLatin1String("</b>");
        at = mark.Begin + mark.Length;
    }
    out += escaped(QStringView(Text).mid(at));
    return out;
}

LibrarySnippet BuildSnippet(QStringView page, const QList<LibraryTerm> &terms, qsizetype maxWords, qsizetype maxChars)
{
    LibrarySnippet snippet;
    const QList<LibraryText::Token> tokens = LibraryText::Tokens(page);
    if (tokens.isEmpty() || maxWords < 1 || maxChars < 1)
        return snippet;
    const LibraryWordMatcher matcher(terms);
    QList<int> keys(tokens.size(), -1);
    if (!matcher.IsEmpty()) {
        for (qsizetype i = 0; i < tokens.size(); ++i)
            keys[i] = matcher.Key(page.mid(tokens[i].Begin, tokens[i].End - tokens[i].Begin));
    }
    const qsizetype start = bestStart(keys, matcher.KeyCount(), maxWords);

    if (start > 0)
        snippet.Text += Ellipsis;
    else
        snippet.Text += gapText(page.left(tokens[0].Begin)).trimmed(); // an opening bracket or quote
    qsizetype i = start;
    for (; i < tokens.size() && i < start + maxWords; ++i) {
        const LibraryText::Token &t = tokens[i];
        const qsizetype length = std::min(t.End - t.Begin, maxChars);
        if (i > start) {
            const QString between = gapText(page.mid(tokens[i - 1].End, t.Begin - tokens[i - 1].End));
            if (snippet.Text.size() + between.size() + length > maxChars)
                break;
            snippet.Text += between;
        }
        if (keys[i] >= 0)
            snippet.Marks.append({snippet.Text.size(), length});
        snippet.Text += page.mid(t.Begin, length);
    }
    if (i < tokens.size())
        snippet.Text += Ellipsis;
    return snippet;
}
