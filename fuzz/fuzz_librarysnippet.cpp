// Snippet builder on an arbitrary page and query (the input split at its first NUL byte; the
// byte after it sets the limits). A snippet stays within its limits, its marks are ordered,
// inside the text and on words the query names, and its rich text escapes everything else.
#include "library/libraryquery.h"
#include "library/librarysnippet.h"
#include "library/librarytext.h"

#include <cstddef>
#include <cstdint>

namespace {
// Looser than the builder's own rules on purpose: a part number's family holds the number as a
// run of its characters, and words of one stem share their first letters.
bool matches(QStringView word, const QList<LibraryTerm> &terms)
{
    for (const LibraryTerm &term : terms) {
        for (qsizetype i = 0; i < term.Tokens.size(); ++i) {
            const QString &token = term.Tokens[i];
            const bool prefix = term.Prefix && i + 1 == term.Tokens.size();
            if (prefix ? word.startsWith(token, Qt::CaseInsensitive) : word.compare(token, Qt::CaseInsensitive) == 0)
                return true;
            if (!term.Exact && word.contains(token, Qt::CaseInsensitive))
                return true;
            // A stem may change its last letter (yyy: yyi), never its first two.
            if (!term.Exact && token.size() >= 2 && word.startsWith(QStringView(token).left(2), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray queryBytes = split < 0 ? bytes : bytes.left(split);
    const QByteArray rest = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const quint8 limits = rest.isEmpty() ? 0 : quint8(rest[0]);
    const qsizetype maxWords = 1 + (limits & 0x0F) * 4;
    const qsizetype maxChars = 1 + (limits >> 4) * 20;

    const LibraryQuery query = LibraryQuery::Parse(QString::fromUtf8(queryBytes));
    const QString page = LibraryText::PageText(QString::fromUtf8(rest.mid(1)));
    const LibrarySnippet snippet = BuildSnippet(page, query.Include, maxWords, maxChars);

    // At most the characters asked for, an ellipsis at each end and a short opening gap.
    if (snippet.Text.size() > maxChars + 10)
        __builtin_trap();
    qsizetype end = 0;
    for (const LibrarySnippet::Mark &mark : snippet.Marks) {
        if (mark.Begin < end || mark.Length < 1 || mark.Begin + mark.Length > snippet.Text.size())
            __builtin_trap();
        end = mark.Begin + mark.Length;
        const QStringView word = QStringView(snippet.Text).mid(mark.Begin, mark.Length);
        // A word cut at the length limit still starts as the matched word did.
        if (!matches(word, query.Include) && word.size() != maxChars)
            __builtin_trap();
    }
    QString html = snippet.Html();
    html.remove(QLatin1String("<b>")).remove(QLatin1String("</b>"));
    if (html.contains(QLatin1Char('<')) || html.contains(QLatin1Char('>')))
        __builtin_trap();
    if (snippet.Marked(u"", u"") != snippet.Text)
        __builtin_trap();
    return 0;
}
