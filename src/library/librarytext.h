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

// Cleans extracted page text: control characters (other than line and page breaks, which
// become line breaks) and lone surrogates dropped, then put into index form.
QString PageText(QStringView extracted);

} // namespace LibraryText
