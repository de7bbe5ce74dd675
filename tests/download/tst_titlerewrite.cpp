#include "randombytes.h"
#include "download/titlerewrite.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The numbers in the tests rest on its 44 bytes. Ten of them go to the closing part that written()
// adds, which leaves 34 for a name.
const QByteArray Phrase = "Datasheet served by the example search site.";
const QByteArray Tail = "</rdf:li></rdf:Alt>";

// Overwrites and does not insert: as many bytes go as come in, so the length stays the same as
// long as `at` + 44 lies within the data. The caller's array is left alone.
QByteArray withPhraseAt(QByteArray bytes, qsizetype at)
{
    bytes.replace(at, Phrase.size(), Phrase);
    return bytes;
}

// The expected replacement: the name, a zero byte, the 8 characters of the closing tag and another
// zero byte. LM317.pdf gives 9 + 10 = 19 bytes.
QByteArray written(const QByteArray &name)
{
    return name + QByteArray(1, '\0') + "</rdf:li" + QByteArray(1, '\0');
}
} // namespace

namespace {
// The stream rewrite fed in pieces of `piece` bytes: what it gives back, and how many it found.
QPair<QByteArray, qsizetype> streamed(const TitleRewriter &rewriter, const QByteArray &input, qsizetype piece)
{
    TitleStream stream(rewriter);
    QByteArray out;
    for (qsizetype at = 0; at < input.size(); at += piece)
        out += stream.Feed(input.mid(at, piece));
    // Feed has to keep back bytes that may be the start of a phrase, so the output is complete
    // only with what Finish returns. An empty input goes through Finish alone.
    out += stream.Finish();
    return {out, stream.Count()};
}
} // namespace

class tst_TitleRewrite : public QObject {
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    // Runs once before the other tests, so a changed phrase shows up here first and not as many
    // wrong offsets.
    void initTestCase() { QCOMPARE(Phrase.size(), 44); }

    void replacementIsNameZeroCloseZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("9 characters") << "LM317.pdf" << written("LM317.pdf");
        QTest::newRow("34 characters") << QString(30, 'a') + ".pdf" << written(QByteArray(30, 'a') + ".pdf");
        // The cut takes the first 34 characters, so the .pdf at the end is lost too.
        QTest::newRow("44 characters cut to 34") << QString(40, 'b') + ".pdf" << written(QByteArray(34, 'b'));
        // Each character without a one-byte code becomes one underscore. The first of the two
        // takes two UTF-16 units but still gives a single one.
        QTest::newRow("no one-byte code") << QStringLiteral("LM\U0001F600\u4e2d.pdf") << written("LM__.pdf");
    }
    void replacementIsNameZeroCloseZero()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QByteArray got = TitleRewriter::ReplacementFor(name);
        QCOMPARE(got, bytes);
        QVERIFY(got.size() <= 44);
    }

    void rewritesEveryOccurrenceInPlace_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("count");

        const QByteArray before = "<rdf:li xml:lang=\"x-default\">";
        const QByteArray nine = written("LM317.pdf"); // 19 bytes
        // The name part overwrites bytes 0 to 18 of the phrase; bytes 19 to 43 stay as they were.
        QTest::newRow("9-character name: 19 bytes, last 25 of the phrase stay")
            << before + Phrase + Tail << "LM317.pdf" << before + nine + Phrase.mid(19) + Tail << 1;
        const QString name34 = QString(30, 'n') + ".pdf";
        QTest::newRow("34-character name fills the phrase exactly")
            << before + Phrase + Tail << name34 << before + written(name34.toLatin1()) + Tail << 1;
        QTest::newRow("50-character name writes nothing past the phrase")
            << before + Phrase + Tail << QString(46, 'x') + ".pdf" << before + written(QByteArray(34, 'x')) + Tail << 1;
        QTest::newRow("phrase twice")
            << Phrase + "--" + Phrase << "LM317.pdf" << nine + Phrase.mid(19) + "--" + nine + Phrase.mid(19) << 2;
        // After Datas the search meets a D where it expects an h. That D has to count as a
        // possible new start, or the real phrase would be missed.
        QTest::newRow("phrase right after a partial match")
            << "DDatas" + Phrase << "LM317.pdf" << "DDatas" + nine + Phrase.mid(19) << 1;
        QTest::newRow("phrase at the very end")
            << "%PDF-1.4 " + Phrase << "LM317.pdf" << "%PDF-1.4 " + nine + Phrase.mid(19) << 1;
        QTest::newRow("phrase at the very start, file is the phrase")
            << Phrase << "LM317.pdf" << nine + Phrase.mid(19) << 1;
        // 43 of 44 bytes match when the data ends. The stream must give these back unchanged at
        // the end, and nothing is counted.
        QTest::newRow("phrase cut short at the end is left")
            << "x" + Phrase.left(43) << "LM317.pdf" << "x" + Phrase.left(43) << 0;
        // Has a zero byte, a byte above 127 and a near match that breaks off before the last two
        // characters. The zero is added as an array because it would end a string literal.
        const QByteArray noPhrase = QByteArray("%PDF-1.4\n") + QByteArray(1, '\0')
            + "\xff binary Datasheet served by the example search sit\n%%EOF";
        QTest::newRow("no phrase: byte for byte unchanged") << noPhrase << "LM317.pdf" << noPhrase << 0;
        QTest::newRow("empty") << QByteArray() << "LM317.pdf" << QByteArray() << 0;
    }
    void rewritesEveryOccurrenceInPlace()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QFETCH(int, count);
        const TitleRewriter rewriter(Phrase, TitleRewriter::ReplacementFor(name));

        // A copy, since RewriteBuffer changes its argument and the untouched input is still needed
        // for the file and the stream.
        QByteArray buffer = input;
        QCOMPARE(rewriter.RewriteBuffer(buffer), count);
        QCOMPARE(buffer, expected);

        QTemporaryDir dir;
        const QString path = writeFile(dir, input);
        QFile f(path);
        // In the first rows the phrase begins after 29 bytes and covers bytes 29 to 72, so a chunk
        // of 50 bytes cuts it in two.
        const auto rewritten = rewriter.RewriteFile(path, 50);
        QVERIFY2(rewritten, qPrintable(rewritten.reason()));
        QCOMPARE(*rewritten, count);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);

        // From single bytes, through one byte less than the phrase, to a piece that holds each of
        // these inputs whole.
        for (qsizetype piece : {1, 43, 50, 1 << 16})
            QCOMPARE(streamed(rewriter, input, piece), qMakePair(expected, qsizetype(count)));
    }

    // The chunked file scan must find exactly what a scan of the whole buffer finds, also for
    // occurrences that straddle chunk edges.
    void fileScanMatchesBufferScan_data()
    {
        QTest::addColumn<int>("chunk");
        // 43, 44 and 45 lie around the length of the phrase, 87 and 88 around twice that length.
        // Chunks shorter than the phrase have to work too.
        for (int chunk : {1, 43, 44, 45, 64, 87, 88, 100, 4096})
            QTest::newRow(qPrintable(QStringLiteral("chunk %1").arg(chunk))) << chunk;
    }
    void fileScanMatchesBufferScan()
    {
        QFETCH(int, chunk);
        QByteArray input = RandomBytes(20000, quint32(chunk));
        // Occurrences next to every multiple of the chunk, with a few offsets around the edge,
        // and two back to back.
        for (qsizetype at = chunk; at + 2 * Phrase.size() < input.size(); at += 7 * std::max(chunk, 44) + 3)
            input = withPhraseAt(input, at - (at % 11));
        // Put in last so that the loop above cannot damage them: the first ends at byte 15043 and
        // the second starts at 15044.
        input = withPhraseAt(withPhraseAt(input, 15000), 15044);

        const TitleRewriter rewriter(Phrase, TitleRewriter::ReplacementFor("LM317.pdf"));
        QByteArray expected = input;
        // The scan of the whole buffer sets the expected bytes and count, since the pair at 15000
        // may have overwritten an earlier occurrence.
        const qsizetype count = rewriter.RewriteBuffer(expected);
        // Guards against a test that finds next to nothing. With chunk 4096 the loop places one
        // occurrence, at 4092, and the pair makes three.
        QVERIFY(count > 2);

        QTemporaryDir dir;
        const QString path = writeFile(dir, input);
        QFile f(path);
        const auto rewritten = rewriter.RewriteFile(path, chunk);
        QVERIFY2(rewritten, qPrintable(rewritten.reason()));
        QCOMPARE(*rewritten, count);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        // The same as the bytes pass in pieces of that size.
        QCOMPARE(streamed(rewriter, input, chunk), qMakePair(expected, count));
    }

    void missingFileIsAnError()
    {
        const TitleRewriter rewriter(Phrase, TitleRewriter::ReplacementFor("a.pdf"));
        const QTemporaryDir dir;
        const auto rewritten = rewriter.RewriteFile(dir.filePath(QStringLiteral("missing/t.pdf")));
        QVERIFY(!rewritten);
        QVERIFY(!rewritten.reason().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_TitleRewrite)
#include "tst_titlerewrite.moc"
