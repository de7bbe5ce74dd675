#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Replaces the site's title phrase inside a saved PDF with the file's name. Each occurrence is
// overwritten in place by at most as many bytes as the phrase has, so nothing after it changes
// and the file keeps its length.
class TitleRewriter {
public:
    // The replacement may not be longer than the phrase; an empty phrase finds nothing.
    TitleRewriter(QByteArray phrase, QByteArray replacement);
    ~TitleRewriter();
    TitleRewriter(const TitleRewriter &) = delete;
    TitleRewriter &operator=(const TitleRewriter &) = delete;

    // What replaces a 44-byte phrase: the name cut to 34 one-byte characters (a character without
    // a one-byte code in the code page becomes "_"), a zero byte, "</rdf:li", a zero byte.
    static QByteArray ReplacementFor(const QString &name);
    static constexpr int MaxNameBytes = 34;

    const QByteArray &Phrase() const { return m_phrase; }
    const QByteArray &Replacement() const { return m_replacement; }

    // Rewrites every occurrence that starts at or after `from` in data[0, size); the scan resumes
    // right after each replacement. Returns the number rewritten; `*resume` (when given) is where
    // a continuing scan has to start so that no occurrence ending beyond `size` is missed;
    // `hits` (when given) gets where each rewritten occurrence starts.
    qsizetype RewriteSpan(char *data, qsizetype size, qsizetype from = 0, qsizetype *resume = nullptr,
                          QList<qsizetype> *hits = nullptr) const;

    qsizetype RewriteBuffer(QByteArray &bytes) const;

    // The same over a file, reading `chunkBytes` at a time (so memory stays bounded whatever the
    // file's size) and writing back only the changed chunks. A failure when the file cannot be
    // read or written.
    Outcome<qsizetype> RewriteFile(const QString &path, qsizetype chunkBytes = DefaultChunkBytes) const;
    static constexpr qsizetype DefaultChunkBytes = 1 << 20;

private:
    struct Searcher;
    QByteArray m_phrase;
    QByteArray m_replacement;
    Searcher *m_searcher;
};

// The same rewrite as the bytes pass, so a download needs no read-back: Feed() each piece and
// write what it gives back, then Finish() at the end. It holds back no more than the phrase's
// length less one byte, so an occurrence split across pieces is still found.
class TitleStream {
public:
    explicit TitleStream(const TitleRewriter &rewriter) : m_rewriter(rewriter) {}
    QByteArray Feed(const QByteArray &piece);
    QByteArray Finish();
    qsizetype Count() const { return m_count; }
    // Where in the whole stream each rewritten occurrence starts, in order: the original can be
    // put back (a locked PDF is kept as it came).
    const QList<qint64> &Offsets() const { return m_offsets; }

private:
    const TitleRewriter &m_rewriter;
    QByteArray m_carry;
    qsizetype m_count = 0;
    qint64 m_given = 0; // bytes handed out so far
    QList<qint64> m_offsets;
};
