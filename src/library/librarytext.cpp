#include "librarytext.h"

#include "librarystem.h"

#include <QHash>

#include <array>

namespace LibraryText {

namespace {
constexpr qsizetype PartRunMinimum = 4;

// Needs i inside the text. A surrogate without its partner comes back as its own value with width
// 1, so a caller's loop still moves on.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *width)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *width = 1;
    return c.unicode();
}

// Scans one run of word characters starting at `i`; returns its end and whether it looks like
// the core of a part number.
qsizetype scanRun(QStringView text, qsizetype i, bool *partLike)
{
    bool letter = false;
    bool digit = false;
    const qsizetype begin = i;
    while (i < text.size()) {
        qsizetype width = 1;
        const char32_t c = codePointAt(text, i, &width);
        if (!IsWordChar(c))
            break;
        letter = letter || QChar::isLetter(c);
        digit = digit || QChar::isDigit(c);
        // The length is counted in UTF-16 units: BAT5 (4 units, letters and a digit) is part-like,
        // Q1 is too short and 4700 has no letter.
        i += width;
    }
    *partLike = letter && digit && i - begin >= PartRunMinimum;
    return i;
}

bool isCjk(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

// Pairs and triples of each run of CJK characters longer than two in `word`, space-separated.
void appendCjkGrams(QString &out, QStringView word)
{
    // Bounds what one long name can add.
    constexpr qsizetype MaxRun = 64;
    QList<QStringView> run; // one character each (surrogate pairs whole)
    const auto flush = [&] {
        if (run.size() > 2 && run.size() <= MaxRun) {
            for (qsizetype n = 2; n <= 3; ++n) {
                for (qsizetype i = 0; i + n <= run.size(); ++i) {
                    out.append(u' ');
                    for (qsizetype k = i; k < i + n; ++k)
                        out.append(run[k]);
                }
            }
        }
        run.clear();
    };
    for (qsizetype i = 0; i < word.size();) {
        qsizetype width = 1;
        const char32_t c = codePointAt(word, i, &width);
        if (isCjk(c))
            run.append(word.sliced(i, width));
        else
            flush();
        i += width;
    }
    flush();
}

// The bounds check lets a caller ask about the position after a trailing hyphen.
bool wordStartsAt(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return false;
    qsizetype width = 1;
    return IsWordChar(codePointAt(text, i, &width));
}
} // namespace

bool IsWordChar(char32_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Other_PrivateUse;
}

QString IndexForm(QStringView text)
{
    // Each replacement is one unit for one unit, so positions in the text and in the copy stay the
    // same. Decisions read the untouched input, never the copy.
    QString out = text.toString();
    qsizetype i = 0;
    while (i < text.size()) {
        if (!wordStartsAt(text, i)) {
            if (text[i] == u'-')
                out[i] = QChar(SplitHyphen);
            ++i;
            continue;
        }
        // A chain of runs joined by single hyphens; its hyphens stay when a run is part-like.
        bool partLike = false;
        qsizetype end = scanRun(text, i, &partLike);
        const qsizetype chainBegin = i;
        // A second hyphen ends the chain, as no word starts there: in low--noise both hyphens are
        // turned into separators by the branch above.
        while (end + 1 < text.size() && text[end] == u'-' && wordStartsAt(text, end + 1)) {
            bool runPartLike = false;
            end = scanRun(text, end + 1, &runPartLike);
            partLike = partLike || runPartLike;
        }
        // One part-like run keeps every hyphen of its chain: in BAT54-7-F the run BAT54 saves
        // both, though 7 and F alone would not. In low-noise no run qualifies, so its hyphen is
        // replaced.
        if (!partLike) {
            for (qsizetype k = chainBegin; k < end; ++k)
                if (text[k] == u'-')
                    out[k] = QChar(SplitHyphen);
        }
        i = end;
    }
    return out;
}

QList<Token> Tokens(QStringView indexForm)
{
    // Pages are mostly ASCII: those characters are told apart by a table, without decoding
    // (the snippets of one result list tokenize a few hundred pages).
    static constexpr auto asciiWord = [] {
        std::array<bool, 128> table{};
        for (char16_t c = 0; c < 128; ++c)
            table[c] = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
        return table;
    }();
    const char16_t *text = indexForm.utf16();
    const qsizetype n = indexForm.size();
    const auto inWord = [&](qsizetype i, qsizetype *width) {
        if (text[i] < 0x80) {
            *width = 1;
            return asciiWord[text[i]];
        }
        return IsWordChar(codePointAt(indexForm, i, width));
    };
    QList<Token> tokens;
    tokens.reserve(n / 8);
    qsizetype i = 0;
    while (i < n) {
        qsizetype width = 1;
        if (!inWord(i, &width)) {
            // inWord sets the width for a rejected character as well, so a surrogate pair outside
            // words is skipped whole.
            i += width;
            continue;
        }
        const qsizetype begin = i;
        i += width;
        while (i < n && inWord(i, &width))
            i += width;
        tokens.append({begin, i});
    }
    return tokens;
}

bool IsPartNumber(QStringView token)
{
    if (token.size() < PartRunMinimum)
        return false;
    bool letter = false;
    bool digit = false;
    for (const QChar c : token) {
        if (c == u'-')
            return true;
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
    }
    return letter && digit;
}

qsizetype PrefixEnd(QStringView folded, int characters)
{
    qsizetype i = 0;
    for (int c = 0; c < characters; ++c) {
        if (i >= folded.size())
            return -1;
        i += folded[i].isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate() ? 2 : 1;
    }
    return i;
}

QString PrefixForm(QStringView folded)
{
    for (const int characters : PrefixLengths)
        if (const qsizetype end = PrefixEnd(folded, characters); end == folded.size())
            return QChar(PrefixMark) + folded.toString();
    return {};
}

QStringList FamilyTails(QStringView folded)
{
    // Bounds what one hostile "word" of a page can add to the index.
    constexpr qsizetype MaxToken = 48;
    constexpr qsizetype MaxTails = 12;
    QStringList tails;
    if (folded.size() > MaxToken)
        return tails;
    for (qsizetype i = 1; i + FamilyMinimum <= folded.size() && tails.size() < MaxTails; ++i) {
        const QChar before = folded[i - 1];
        const QChar c = folded[i];
        if ((c.isLetter() && before.isDigit()) || (c.isDigit() && before.isLetter()))
            tails.append(QChar(FamilyMark) + folded.mid(i).toString());
    }
    return tails;
}

bool IsStemmable(QStringView folded)
{
    if (folded.size() < 3)
        return false;
    for (const QChar c : folded)
        if (c < u'a' || c > u'z')
            return false;
    return true;
}

QString StemForm(QStringView folded)
{
    if (!IsStemmable(folded))
        return {};
    // Pages repeat their words: each thread keeps the stems it made (a bounded number).
    thread_local QHash<QString, QString> known;
    constexpr qsizetype MaxKnown = 1 << 16;
    QString key = folded.toString();
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    if (known.size() >= MaxKnown)
        known.clear();
    const QString stem = Stem(folded);
    QString form = stem.size() == folded.size() && stem == folded ? QString() : QChar(StemMark) + stem;
    known.insert(std::move(key), form);
    return form;
}

QString PageText(QStringView extracted)
{
    // Runs of blanks (the layout's columns) become one space and blank lines one line break:
    // snippets fold blanks the same way, and the stored page is a third smaller.
    QString clean;
    clean.reserve(extracted.size());
    bool space = false;
    bool newline = false;
    const auto put = [&](QChar c) {
        if (newline)
            clean.append(u'\n');
        else if (space && !clean.isEmpty())
            clean.append(u' ');
        space = newline = false;
        clean.append(c);
    };
    for (qsizetype i = 0; i < extracted.size(); ++i) {
        const QChar c = extracted[i];
        if (c.isHighSurrogate() && i + 1 < extracted.size() && extracted[i + 1].isLowSurrogate()) {
            put(c);
            clean.append(extracted[++i]);
        } else if (c.isSurrogate()) {
            continue;
        } else if (c == u'\n' || c == u'\f' || c == u'\r') {
            newline = !clean.isEmpty();
        } else if (c == u' ' || c == u'\t' || (c.isSpace() && c != u'\u00a0')) {
            space = true;
        } else if (c.category() != QChar::Other_Control) {
            put(c);
        }
    }
    return IndexForm(clean);
}

QString NameShown(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    QString name = (dot > 0 ? fileName.left(dot) : fileName).toString();
    // A control character in a name parts words as a blank would, rather than joining them.
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return PageText(name);
}

QString NameText(QStringView fileName)
{
    QString text = NameShown(fileName);
    const QString shown = text;
    for (const Token &t : Tokens(shown))
        appendCjkGrams(text, QStringView(shown).sliced(t.Begin, t.End - t.Begin));
    return text;
}

} // namespace LibraryText
