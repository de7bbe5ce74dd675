// Title rewrite on arbitrary bytes: the chunked file scan and the stream rewrite (fed in pieces)
// must agree with the whole-buffer scan, keep the length, and leave no occurrence of the phrase.
#include "download/titlerewrite.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // A short phrase makes matches likely; the first byte picks the chunk size.
    static const QByteArray phrase = "abcab";
    static const TitleRewriter rewriter(phrase, TitleRewriter::ReplacementFor(QStringLiteral("xy")).left(4));
    const qsizetype chunk = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QByteArray whole = input;
    const qsizetype count = rewriter.RewriteBuffer(whole);
    if (whole.size() != input.size() || whole.contains(phrase))
        __builtin_trap();

    TitleStream stream(rewriter);
    QByteArray streamed;
    for (qsizetype at = 0; at < input.size(); at += chunk)
        streamed += stream.Feed(input.mid(at, chunk));
    streamed += stream.Finish();
    if (streamed != whole || stream.Count() != count)
        __builtin_trap();

    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(input);
    file.close();
    const auto found = rewriter.RewriteFile(file.fileName(), chunk);
    if (!found || *found != count)
        __builtin_trap();
    QFile back(file.fileName());
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != whole)
        __builtin_trap();
    return 0;
}
