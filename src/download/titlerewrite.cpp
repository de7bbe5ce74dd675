#include "titlerewrite.h"

#include "services/codepage.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

// The pattern is a view, not a copy, so the byte array given here must outlive the searcher and
// stay unchanged. It is declared before bmh because bmh is built from it.
struct TitleRewriter::Searcher {
    explicit Searcher(const QByteArray &p) : pattern(p.constData(), size_t(p.size())), bmh(pattern.begin(), pattern.end()) {}
    std::string_view pattern;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> bmh;
};

TitleRewriter::TitleRewriter(QByteArray phrase, QByteArray replacement)
    : m_phrase(std::move(phrase)), m_replacement(std::move(replacement))
{
    if (m_replacement.size() > m_phrase.size())
        m_replacement.truncate(m_phrase.size());
    // Built from the member, since the parameter has been moved from.
    m_searcher = new Searcher(m_phrase);
}

TitleRewriter::~TitleRewriter() { delete m_searcher; }

QByteArray TitleRewriter::ReplacementFor(const QString &name)
{
    // A full name makes 34 + 1 + 8 + 1 = 44 bytes. A shorter one makes less: "abc" gives 13, and
    // the last 31 bytes of a 44-byte phrase then stay in place behind it.
    QByteArray bytes = CodePage::EncodeSingleBytes(name, '_').left(MaxNameBytes);
    bytes.append('\0');
    bytes.append("</rdf:li");
    bytes.append('\0');
    return bytes;
}

qsizetype TitleRewriter::RewriteSpan(char *data, qsizetype size, qsizetype from, qsizetype *resume,
                                     QList<qsizetype> *hits) const
{
    const qsizetype n = m_phrase.size();
    qsizetype count = 0;
    qsizetype at = std::max<qsizetype>(from, 0);
    if (n > 0) {
        char *const end = data + size;
        while (at + n <= size) {
            char *hit = std::search(data + at, end, m_searcher->bmh);
            if (hit == end)
                break;
            const qsizetype s = hit - data;
            std::copy(m_replacement.cbegin(), m_replacement.cend(), data + s);
            ++count;
            if (hits)
                hits->append(s);
            // Never less than one byte on, even with an empty replacement.
            at = s + std::max<qsizetype>(m_replacement.size(), 1);
        }
    }
    if (resume) // no occurrence begins before this point that has not been seen whole
        *resume = std::max(at, n > 0 ? size - (n - 1) : size);
    return count;
}

qsizetype TitleRewriter::RewriteBuffer(QByteArray &bytes) const
{
    return RewriteSpan(bytes.data(), bytes.size());
}

Outcome<qsizetype> TitleRewriter::RewriteFile(const QString &path, qsizetype chunkBytes) const
{
    QFile file(path);
    auto fail = [&] { return Outcome<qsizetype>::Fail(file.errorString()); };
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail();
    // RewriteSpan() leaves at most this many bytes to carry over, so the buffer has room for them
    // and a full chunk.
    const qsizetype overlap = std::max<qsizetype>(m_phrase.size() - 1, 0);
    chunkBytes = std::max(chunkBytes, overlap + 1);
    QByteArray buffer(overlap + chunkBytes, Qt::Uninitialized);
    qint64 bufferStart = 0;  // file offset of buffer[0]
    qsizetype kept = 0;      // bytes carried over from the previous chunk
    qsizetype searchFrom = 0; // within the buffer
    qsizetype total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data() + kept, chunkBytes);
        if (got < 0)
            return fail();
        // The carried bytes are too few to hold a phrase, and any change in them is already in the
        // file.
        if (got == 0)
            break;
        const qsizetype filled = kept + qsizetype(got);
        qsizetype resume = 0;
        const qsizetype found = RewriteSpan(buffer.data(), filled, searchFrom, &resume);
        if (found > 0) {
            // Carried bytes may have changed too; write the whole filled buffer back in place.
            const qint64 readPos = bufferStart + filled;
            // Reading and writing share one file position, so it is put back to the end of what
            // was read.
            if (!file.seek(bufferStart) || file.write(buffer.constData(), filled) != filled || !file.seek(readPos))
                return fail();
            total += found;
        }
        // The tail moves to the front and bufferStart advances by the same amount, which keeps
        // buffer[0] matched to its file offset.
        kept = filled - resume;
        std::memmove(buffer.data(), buffer.constData() + resume, size_t(kept));
        bufferStart += resume;
        searchFrom = 0;
    }
    return total;
}

QByteArray TitleStream::Feed(const QByteArray &piece)
{
    QByteArray bytes = m_carry.isEmpty() ? piece : m_carry + piece;
    qsizetype resume = 0;
    QList<qsizetype> hits;
    m_count += m_rewriter.RewriteSpan(bytes.data(), bytes.size(), 0, &resume, &hits);
    for (const qsizetype at : hits)
        m_offsets.append(m_given + at);
    // Nothing before `resume` can change any more; the rest waits for the next piece.
    m_carry = bytes.mid(resume);
    bytes.truncate(resume);
    m_given += bytes.size();
    return bytes;
}

QByteArray TitleStream::Finish()
{
    m_given += m_carry.size();
    return std::exchange(m_carry, QByteArray());
}
