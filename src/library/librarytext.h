#pragma once
#include <QList>
#include <QString>
#include <QStringView>

// How the library index splits text into words. The index's tokenizer (unicode61 with '-' as a
// word character) sees text in "index form": an ASCII hyphen survives only inside a part number
// (a hyphen chain with a run of at least four characters mixing letters and digits, such as
// TPS7A4700-Q1 or BAT54-7-F); every other hyphen becomes U+2010, which the tokenizer treats as a
// separator, so "low-noise" still finds "noise" and looks the same on screen.
namespace LibraryText {

constexpr char16_t SplitHyphen = u'\u2010';

// Letters, numbers and private-use characters: what unicode61 keeps in a word.
bool IsWordChar(char32_t c);

QString IndexForm(QStringView text);

struct Token {
    qsizetype Begin = 0;
    qsizetype End = 0; // one past the last UTF-16 unit
};
// The words of an index-form text, as the index's tokenizer splits it.
QList<Token> Tokens(QStringView indexForm);

// Letters and digits mixed, at least four long, or a hyphen chain IndexForm kept whole.
bool IsPartNumber(QStringView token);

// The marks of the forms the index adds beside a word. Neither can be part of a word, so no
// word of a page or query is ever taken for one.
constexpr char16_t FamilyMark = u'#';
constexpr char16_t StemMark = u'^';
constexpr char16_t PrefixMark = u'~';
constexpr qsizetype FamilyMinimum = 4;

// The tails of a part number by which its family is found: each one that starts at a change
// between letters and digits and is at least FamilyMinimum long (SN74HC595N: 74hc595n,
// hc595n, 595n). The whole token is not among them; long tokens have none.
QStringList FamilyTails(QStringView folded);

// A word's first 2 and 3 characters (~lm, ~lm3), kept beside it as its own forms rather than
// by an FTS5 prefix index: that index would hold the first characters of every family tail and
// stem too, a sixth of the whole file, and no query asks for them.
constexpr int PrefixLengths[] = {2, 3};
// UTF-16 length of the first `characters` code points; -1 when the word is shorter.
qsizetype PrefixEnd(QStringView folded, int characters);
// The form a query's short prefix (`lm`*) is found by; empty when it has no such form.
QString PrefixForm(QStringView folded);

// The forms the index holds of one word, `folded` as LibraryRank::Fold gives it: the word, its
// short prefixes (~pr), and beside it its family tails (#tail) for a part number or its stem
// (^stem) for an English word whose stem differs. `take(form, colocated)`.
template <typename Emit>
void ForEachForm(const QString &folded, Emit &&take);
QString StemForm(QStringView folded); // ^stem, or empty when the word is its own stem
bool IsStemmable(QStringView folded);  // an English word: lower-case ASCII letters, 3 or more

// Cleans extracted page text: control characters (other than line and page breaks, which
// become line breaks) and lone surrogates dropped, runs of blanks made one space (or one line
// break where they hold one), blanks at either end dropped, then put into index form.
QString PageText(QStringView extracted);

// A file's name as the index holds it: the name without its extension in index form, then, for
// each run of Han, kana or Hangul characters longer than two, its pairs and triples. Names
// join such words without spaces, and a query word must match a whole indexed word.
QString NameText(QStringView fileName);
// The name without its extension in index form: what a result shows of it.
QString NameShown(QStringView fileName);

template <typename Emit>
void ForEachForm(const QString &folded, Emit &&take)
{
    take(QStringView(folded), false);
    for (const int characters : PrefixLengths) {
        const qsizetype end = PrefixEnd(folded, characters);
        if (end < 0)
            break;
        const QString prefix = QChar(PrefixMark) + folded.left(end);
        take(QStringView(prefix), true);
    }
    if (IsPartNumber(folded)) {
        for (const QString &tail : FamilyTails(folded))
            take(QStringView(tail), true);
    } else if (const QString stem = StemForm(folded); !stem.isEmpty()) {
        take(QStringView(stem), true);
    }
}

} // namespace LibraryText
