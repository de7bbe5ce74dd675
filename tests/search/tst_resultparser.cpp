/*
 * Checks the parser that turns a search result page into SearchRow values, one row per call. The
 * tests build page text from literals and feed it either to the free function ParseNextRow or to
 * parseChecked, which runs one ResultParser over a whole page and starts each call at the next
 * position given by the call before. The tables pin down what happens when a piece of a block is
 * missing: some gaps are filled from later text, others end the parse. Huge and random pages then
 * test speed and the finds kept between calls. The default locale is the only state the tests
 * share.
 */
#include "search/resultparser.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Page texts are written with ' for the site's double quotes, to keep them readable.
QString page(QString text) { return text.replace(QLatin1Char('\''), QLatin1Char('"')); }

// The number stands in an onclick text here and in a title in the other two blocks, so the parser
// must go by the brackets after the marker, not by an attribute name. The inner tags drop out of
// both texts, and only the outer blanks of the cell go: the two spaces after "Dual" are still
// there in row1.
const QString block1 = page(QStringLiteral(
    "<tr><td class=z><a id='my7' onclick='go(12)' href='http://srv/d/7.htm'><b>AB12</b>-X</a></td>"
    "<td>  Dual  <i>op</i> amp  </td></tr>"));
const QString block2 = page(QStringLiteral(
    "<tr><td><a id='my8' title='(007)' href='https://srv/d/8.htm'>CD34</a></td><td>Regulator</td></tr>"));
// Has no </a>. As the last block of a page it gets an empty part number, because no later </a>
// exists; with another block behind it, the part number runs on to that block's </a>.
const QString block3 = page(QStringLiteral(
    "<tr><td><a id='my9' title='(5)' href='http://srv/d/9.htm'>EF56</td><td>Timer &amp; osc</td></tr>"));

const SearchRow row1{12, QStringLiteral("AB12-X"), QStringLiteral("Dual  op amp"), QStringLiteral("http://srv/d/7.htm")};
const SearchRow row2{7, QStringLiteral("CD34"), QStringLiteral("Regulator"), QStringLiteral("https://srv/d/8.htm")};
const SearchRow row3{5, QString(), QStringLiteral("Timer &amp; osc"), QStringLiteral("http://srv/d/9.htm")};

// A plain block with the given number text.
QString numbered(const QString &numberText)
{
    return page(QStringLiteral("<tr><td><a id='my1' title='(%1)' href='http://a/1.htm'>P1</a></td><td>D1</td></tr>")
                    .arg(numberText));
}

// The position of the "<" of the second "</td>" of the block that starts at `blockStart`.
qsizetype secondEndCell(const QString &text, qsizetype blockStart)
{
    // Both cells of the block must be closed. The first hit ends the link's cell, and first + 1
    // steps past its "<" so that the second search cannot return the same place.
    const qsizetype first = text.indexOf(QLatin1String("</td>"), blockStart);
    return text.indexOf(QLatin1String("</td>"), first + 1);
}

// Parses a whole page, checking that every call moves forward.
QList<SearchRow> parseChecked(const QString &text)
{
    QList<SearchRow> rows;
    ResultParser parser(text);
    qsizetype start = 0;
    // Starting at -1 means that a call which returns a row without setting next is caught by the
    // progress check, not taken for a valid position.
    qsizetype next = -1;
    while (std::optional<SearchRow> row = parser.ParseNextRow(start, &next)) {
        // An equal position counts as no progress too: the same start would give the same row
        // again and the loop would never end.
        if (next <= start) {
            qWarning("no progress: start %lld, next %lld", qlonglong(start), qlonglong(next));
            return {};
        }
        rows.append(*row);
        start = next;
    }
    return rows;
}

QString rowText(const SearchRow &r)
{
    // The three texts go in with one arg call, which fills its places in a single pass. With
    // chained calls, a "%3" inside a part number would be taken for a place still to be filled.
    return QStringLiteral("(%1 | %2 | %3 | %4)").arg(r.Number).arg(r.PartNo, r.Description, r.Url);
}
} // namespace

namespace QTest {
// QCOMPARE uses these specialisations to print both values when they differ. The caller frees the
// text with delete[], so it must come from qstrdup; the pointer from qPrintable dies with its
// temporary at the end of the statement.
template <> char *toString(const SearchRow &r) { return qstrdup(qPrintable(rowText(r))); }
template <> char *toString(const QList<SearchRow> &rows)
{
    QStringList parts;
    for (const SearchRow &r : rows)
        parts << rowText(r);
    return qstrdup(qPrintable(QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']')));
}
} // namespace QTest

class tst_ResultParser : public QObject {
    Q_OBJECT

private slots:
    // Number texts are read by the default locale. Without a fixed one, the texts with a decimal
    // point in numberText would depend on the machine the test runs on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Runs after every test, failed ones included. A failing QCOMPARE leaves the test function at
    // once, so numberFollowsTheLocale could not be relied on to put the locale back itself.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The three blocks of the worked example in one page: each call's row and next start.
    void workedExample_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<SearchRow>("expected");
        QTest::newRow("1: inner tags, spaces in the cell") << 0 << row1;
        QTest::newRow("2: number 007, https link") << 1 << row2;
        QTest::newRow("3: no </a>, entity kept") << 2 << row3;
    }
    void workedExample()
    {
        QFETCH(int, block);
        QFETCH(SearchRow, expected);
        const QString text = block1 + block2 + block3;
        // secondEndCell has to count from the true start of a block. Counting from the start
        // passed to the parser would go wrong, because that position is already a </td> of the
        // previous block and would be taken for the first one.
        const qsizetype starts[] = {0, block1.size(), block1.size() + block2.size()};
        // Each call starts where the previous block's answer pointed.
        const qsizetype start = block == 0 ? 0 : secondEndCell(text, starts[block - 1]);
        qsizetype next = -1;
        const std::optional<SearchRow> row = ParseNextRow(text, start, &next);
        QVERIFY(row);
        QCOMPARE(*row, expected);
        QCOMPARE(next, secondEndCell(text, starts[block]));
        QCOMPARE(text.at(next), QLatin1Char('<'));
    }
    void workedExampleEndsAfterThree()
    {
        const QString text = block1 + block2 + block3;
        QCOMPARE(parseChecked(text), (QList<SearchRow>{row1, row2, row3}));
        // From the end of the last cell no marker is left, so there is no row. Passing nullptr
        // also shows that a caller may leave out the next position.
        QVERIFY(!ParseNextRow(text, secondEndCell(text, block1.size() + block2.size()), nullptr));
    }

    void edges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SearchRow>>("expected");
        QTest::newRow("empty page") << QString() << QList<SearchRow>{};
        // An x stands between the quote and "my", so this is no marker, and the block is not read
        // although its number, link and cell are all there.
        QTest::newRow("no row marker") << page(QStringLiteral("<html><a id='xmy1' title='(1)' href='http://a'>P</a><td>D</td>"))
                                       << QList<SearchRow>{};
        // A quote followed by "my" in the head starts a block: its "(3)" is the number.
        QTest::newRow("marker in the page head")
            << page(QStringLiteral("<html><head><script src='myscript.js'>init(3)</script></head><body>")) + block1 + block2
            << QList<SearchRow>{{3, row1.PartNo, row1.Description, row1.Url}, row2};
        // Only spaces are cut from the ends. On each side the outer space goes, the tab next to it
        // stops the trimming, and the line break inside is left alone.
        QTest::newRow("tabs and line breaks stay in the description")
            << page(QStringLiteral("<a id='my1' title='(1)' href='http://a/1.htm'>P1</a><td> \tA\r\n  B \t </td>"))
            << QList<SearchRow>{{1, QStringLiteral("P1"), QStringLiteral("\tA\r\n  B \t"), QStringLiteral("http://a/1.htm")}};
        QTest::newRow("part number is not trimmed")
            << page(QStringLiteral("<a id='my1' title='(1)' href='http://a/1.htm'> P1 </a><td>D</td>"))
            << QList<SearchRow>{{1, QStringLiteral(" P1 "), QStringLiteral("D"), QStringLiteral("http://a/1.htm")}};
        // Upper-case TD is no cell: the next lower-case <td> is block 2's, whose marker is then passed.
        QTest::newRow("upper-case TD")
            << page(QStringLiteral("<tr><td><a id='my7' title='(12)' href='http://srv/d/7.htm'>AB12</a></TD><TD>Upper</TD></tr>"))
                   + block2
            << QList<SearchRow>{{12, QStringLiteral("AB12"), QStringLiteral("CD34"), QStringLiteral("http://srv/d/7.htm")}};
        // A missing </a> is looked for through the rest of the page: block 1's is found.
        QTest::newRow("missing </a> borrows a later one")
            << block3 + block1
            << QList<SearchRow>{{5, QStringLiteral("EF56Timer &amp; oscAB12-X"), row1.Description, row3.Url}};
        // The first ">" after the link is the one that closes </a> itself. It lies behind the
        // start of </a>, so no text is left between them: the part number is empty, but the row
        // still counts.
        QTest::newRow("no > between link and </a>")
            << page(QStringLiteral("<a id='my1' title='(1)' href='http://a/1.htm'</a></td><td>D</td>"))
            << QList<SearchRow>{{1, QString(), QStringLiteral("D"), QStringLiteral("http://a/1.htm")}};
        // The number after the link: "http" is looked for after its ")", in the next block.
        QTest::newRow("number after the link")
            << page(QStringLiteral("<a id='my1' href='http://a/1.htm' onclick='go(3)'>P1</a></td><td>D1</td>"
                                   "<a id='my2' onclick='go(4)' href='http://a/2.htm'>P2</a></td><td>D2</td>"))
            << QList<SearchRow>{{3, QStringLiteral("P2"), QStringLiteral("D2"), QStringLiteral("http://a/2.htm")}};
        // Case matters for the link as well. The search runs past HTTP to block 2's https, so
        // number 1 is joined with part CD34, and block 2 gives no row of its own because its
        // marker has been passed.
        QTest::newRow("upper-case HTTP is no link")
            << page(QStringLiteral("<a id='my1' title='(1)' href='HTTP://a/1.htm'>P1</a><td>D</td>")) + block2
            << QList<SearchRow>{{1, QStringLiteral("CD34"), QStringLiteral("Regulator"), QStringLiteral("https://srv/d/8.htm")}};
        QTest::newRow("non-ASCII text")
            << page(QStringLiteral("<a id='my1' title='(1)' href='http://a/1.htm'>VLK2401</a><td>低功耗存储器</td>"))
            << QList<SearchRow>{{1, QStringLiteral("VLK2401"), QStringLiteral("低功耗存储器"), QStringLiteral("http://a/1.htm")}};
    }
    void edges()
    {
        QFETCH(QString, text);
        QFETCH(QList<SearchRow>, expected);
        QCOMPARE(parseChecked(text), expected);
    }

    // A cell that never closes: no description, and the next start stays at the link's end.
    void openCellKeepsLinkPosition()
    {
        const QString text = page(QStringLiteral("<a id='my1' title='(1)' href='http://a/1.htm'>P1</a><td>open cell"));
        qsizetype next = -1;
        const std::optional<SearchRow> row = ParseNextRow(text, 0, &next);
        QVERIFY(row);
        QCOMPARE(*row, (SearchRow{1, QStringLiteral("P1"), QString(), QStringLiteral("http://a/1.htm")}));
        // Without a </td> there is no cell end to continue from, so next is the "<" of </a>. That
        // is still behind the marker, which is why the following call finds no row instead of
        // reading the block twice.
        QCOMPARE(next, text.indexOf(QLatin1String("</a>")));
        QVERIFY(!ParseNextRow(text, next, &next));
    }

    void numberText_data()
    {
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7;
        QTest::newRow("blanks around") << QStringLiteral(" 12 ") << true << 12;
        QTest::newRow("tab around") << QStringLiteral("\t12\t") << true << 12;
        QTest::newRow("negative") << QStringLiteral("-4") << true << -4;
        QTest::newRow("fraction down") << QStringLiteral("2.4") << true << 2;
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up
        // would give 3 here and fail this row, while the 3.5 row alone would not show the
        // difference.
        QTest::newRow("half to even, down") << QStringLiteral("2.5") << true << 2;
        QTest::newRow("half to even, up") << QStringLiteral("3.5") << true << 4;
        QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
        // 2147483648 does not fit an int, so the literal is written as a 64-bit number, negated,
        // and only then converted to int, which holds the result exactly.
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483648LL);
        QTest::newRow("too large") << QStringLiteral("2147483648") << false << 0;
        // The whole part fits, but rounding to even gives 2147483648, one more than the largest
        // qint32, so the text is refused.
        QTest::newRow("rounds out of range") << QStringLiteral("2147483647.5") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0;
        QTest::newRow("two numbers") << QStringLiteral("1 2") << false << 0;
        QTest::newRow("infinity") << QStringLiteral("inf") << false << 0;
    }
    void numberText()
    {
        QFETCH(QString, numberText);
        QFETCH(bool, valid);
        QFETCH(int, number);
        // The block with the number comes first; a good block follows it.
        const QList<SearchRow> rows = parseChecked(numbered(numberText) + block2);
        // A bad number costs more than its own block: the good block2 behind it is not read
        // either, so the list is empty. With a valid number both blocks give a row.
        if (!valid) {
            QCOMPARE(rows, QList<SearchRow>{});
            return;
        }
        // Comes before first(), which must not be called on an empty list.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().Number, number);
    }

    void numberFollowsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // In German the comma is the decimal sign, so this is three and a half and goes to the
        // even 4. The dot in the next text groups thousands and gives 1234; under the C locale it
        // would be a fraction just above 1.
        QCOMPARE(RowNumber(QStringLiteral("3,5")), std::optional<qint32>(4));
        QCOMPARE(RowNumber(QStringLiteral(" 1.234 ")), std::optional<qint32>(1234));
    }

    // Every block that cannot be completed ends the parse; the rows before it stand.
    void brokenBlockEndsParse_data()
    {
        // Each tail stands last on the page, so nothing behind it can lend the missing piece,
        // unlike in edges, where a search may run on into the next block. The row of block2 in
        // front must survive.
        QTest::addColumn<QString>("tail");
        QTest::newRow("no (") << page(QStringLiteral("<a id='my2' href='http://a/2.htm'>P2</a><td>D2</td>"));
        QTest::newRow("no )") << page(QStringLiteral("<a id='my2' title='(2' href='http://a/2.htm'>P2</a><td>D2</td>"));
        QTest::newRow("number is no number") << page(QStringLiteral("<a id='my2' title='(x2)' href='http://a/2.htm'>P2</a><td>D2</td>"));
        QTest::newRow("no http") << page(QStringLiteral("<a id='my2' title='(2)' href='/a/2.htm'>P2</a><td>D2</td>"));
        QTest::newRow("no closing quote") << page(QStringLiteral("<a id='my2' title='(2)' href='http://a/2.htm>P2</a><td>D2</td>"));
        QTest::newRow("no <td>") << page(QStringLiteral("<a id='my2' title='(2)' href='http://a/2.htm'>P2</a><TD>D2</TD>"));
        QTest::newRow("cut inside the link") << page(QStringLiteral("<tr><td><a id='my2' title='(2)' href='http://"));
        QTest::newRow("cut after the marker") << page(QStringLiteral("<tr><td><a id='my"));
    }
    void brokenBlockEndsParse()
    {
        QFETCH(QString, tail);
        QCOMPARE(parseChecked(block2 + tail), QList<SearchRow>{row2});
    }

    // Pages made to trip a parser: none may hang, crash or loop. A find that rescanned the
    // rest of the page for every row would take minutes here, not milliseconds.
    void hostilePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("100,000 row markers and nothing else") << QStringLiteral("\"my").repeated(100000) << 0;
        QTest::newRow("100,000 numbers, no link")
            << page(QStringLiteral("'my(1)")).repeated(100000) << 0;
        // A block has 26 characters, so the page has 2.6 million. Looking for the absent </a> anew
        // for each row would read half the page on average, about 130 billion characters in all;
        // "not found" has to be remembered.
        QTest::newRow("100,000 blocks, no </a> anywhere")
            << page(QStringLiteral("'my(1) http://x'<td>d</td>")).repeated(100000) << 100000;
        QTest::newRow("100,000 blocks, no </td> anywhere")
            << page(QStringLiteral("'my(1) http://x'>p</a><td>d")).repeated(100000) << 100000;
        // A find stays right for every start up to its own position, so one search for the far
        // <td> can serve all blocks. The cell never closes, so each call goes on from its own </a>
        // and every block gives a row.
        QTest::newRow("100,000 blocks, one far <td>")
            << page(QStringLiteral("'my(1) http://x'>p</a>")).repeated(100000) + QStringLiteral("<td>") << 100000;
        // The first block borrows the distant </a> and takes z as its description. Its next
        // position is then behind all other markers, so 100,000 blocks give a single row.
        QTest::newRow("one </a> at the very end")
            << page(QStringLiteral("'my(1) http://x'>p<td>d</td>")).repeated(100000) + QStringLiteral("</a><td>z</td>")
            << 1;
    }
    void hostilePages()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QCOMPARE(parseChecked(text).size(), rows);
    }

    void twentyMegabytesOfGarbage()
    {
        // Marker pieces in random order, so that every kind of half block turns up.
        const QStringList pieces = {QStringLiteral("\"my"), QStringLiteral("("), QStringLiteral(")"),
                                    QStringLiteral("http"), QStringLiteral("\""), QStringLiteral("</a>"),
                                    QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<td>"),
                                    QStringLiteral("</td>"), QStringLiteral("1"), QStringLiteral("x"),
                                    QStringLiteral(" "), QStringLiteral("\r\n"), QString(QChar(0))};
        // The fixed seed builds the same page on every run, so a hang or crash can be repeated.
        // The last piece is a one-character text holding the null character, which a QString
        // carries like any other.
        QRandomGenerator random(20240517);
        QString text;
        text.reserve(10 * 1024 * 1024);
        while (text.size() < 10 * 1024 * 1024) // 10 M characters, 20 MB
            text += pieces.at(random.bounded(pieces.size()));
        parseChecked(text); // must return; its rows do not matter
        QVERIFY(true);
    }

    // The finds the parser keeps must never change an answer: on many small random pages the
    // parser used for a whole page agrees with a fresh one for every single call.
    void keptFindsChangeNoAnswer()
    {
        // Blocks in their usual order, each piece at times left out or swapped for another.
        const QStringList block = {QStringLiteral("\"my"), QStringLiteral("("), QStringLiteral("7"),
                                   QStringLiteral(")"), QStringLiteral("http"), QStringLiteral("\""),
                                   QStringLiteral(">"), QStringLiteral("b"), QStringLiteral("<"),
                                   QStringLiteral("</a>"), QStringLiteral("<td>"), QStringLiteral(">"),
                                   QStringLiteral("b"), QStringLiteral("</td>")};
        QRandomGenerator random(7);
        int produced = 0;
        for (int n = 0; n < 3000; ++n) {
            QString text;
            const int blocks = 1 + random.bounded(5);
            for (int b = 0; b < blocks; ++b) {
                for (const QString &piece : block) {
                    // 0 drops the piece, 1 puts in a random one and 2 to 9 keep it, so about eight
                    // pieces in ten stay as they are.
                    const int dice = random.bounded(10);
                    if (dice == 0)
                        continue;
                    text += dice == 1 ? block.at(random.bounded(block.size())) : piece;
                }
            }
            // This parser lives for the whole page and can carry finds from one call to the next.
            // The free function is handed only the text and the start each time, which makes it
            // the yardstick.
            ResultParser kept(text);
            qsizetype start = 0;
            for (;;) {
                qsizetype keptNext = -1;
                qsizetype freshNext = -1;
                const std::optional<SearchRow> a = kept.ParseNextRow(start, &keptNext);
                const std::optional<SearchRow> b = ParseNextRow(text, start, &freshNext);
                // Both must agree on whether there is a row before either is dereferenced. After
                // this line, testing a alone covers b too.
                QCOMPARE(bool(a), bool(b));
                if (!a)
                    break;
                QCOMPARE(*a, *b);
                QCOMPARE(keptNext, freshNext);
                // The loop has no bound of its own. It ends because start grows with each row
                // until no further row is found.
                QVERIFY(keptNext > start);
                start = keptNext;
                ++produced;
            }
        }
        // Guards against a test that passes because nothing was compared. Pages have 3 blocks on
        // average, so about 9,000 in all; 0.8 to the power of 14 leaves some 4 percent of them,
        // about 400, untouched.
        QVERIFY(produced > 100); // the pages did reach the row-producing paths
    }
};

QTEST_APPLESS_MAIN(tst_ResultParser)
#include "tst_resultparser.moc"
