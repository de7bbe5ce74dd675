#include "batch/partslist.h"
#include "services/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
Outcome<PartsList> readBytes(const QByteArray &bytes, const QString &label)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return PartsListReader::Read(&buffer, label);
}

QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

const QByteArray netlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export version=\"E\">\n<components>\n"
    "  <comp ref=\"U1\"><value>LM317</value><fields><field name=\"Footprint\">TO-220</field>"
    "<field name=\"MPN\">LM317T</field></fields></comp>\n"
    "  <comp ref=\"U2\"><value>NE555</value></comp>\n"
    "  <comp ref=\"U3\"><value>X</value><fields><field name=\"Mfr Part Number\"> TL431 </field></fields></comp>\n"
    "</components>\n</export>\n";
} // namespace

class TestPartsList : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CodePage::Select(QString()); }

    void formats_data();
    void formats();
    void refused_data();
    void refused();
    void damagedRows_data();
    void damagedRows();
    void pastedText();
    void fromFile();
    void hostileSizes();
};

void TestPartsList::formats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("tooShort");

    QTest::newRow("plain text: blanks, comments, trimming, duplicates ignoring case, short names")
        << QByteArray("LM317\n\n# spares\n  NE555  \r\nlm317\nAB\n\tTL431\n") << "parts.txt" << "" << "text" << ""
        << QStringList{"LM317", "NE555", "TL431"} << QStringList{"AB"};
    QTest::newRow("plain text, lone CR line ends, no final line end")
        << QByteArray("LM317\rNE555\rTL431") << "parts" << "" << "text" << ""
        << QStringList{"LM317", "NE555", "TL431"} << QStringList{};
    QTest::newRow("CSV: quoted fields with commas, CR LF")
        << QByteArray("Ref,\"MPN\",Qty\r\nU1,\"LM317, TO-220\",1\r\nU2,NE555,2\r\n") << "bom.csv" << "" << "csv" << "MPN"
        << QStringList{"LM317, TO-220", "NE555"} << QStringList{};
    QTest::newRow("CSV with a UTF-8 BOM, header in other case and spacing")
        << QByteArray("\xEF\xBB\xBFQty,manufacturer  part number\n1,LM358\n2,TL072\n") << "bom.csv" << "" << "csv"
        << "manufacturer  part number" << QStringList{"LM358", "TL072"} << QStringList{};
    QTest::newRow("header preference, not column order: Part Number before Value")
        << QByteArray("Value,Part Number\n10k,RC0603FR-0710KL\n") << "bom.csv" << "" << "csv" << "Part Number"
        << QStringList{"RC0603FR-0710KL"} << QStringList{};
    QTest::newRow("MPN before Part")
        << QByteArray("Part,Mfr. Part #\nR1,ERJ-3EKF1002V\n") << "bom.csv" << "" << "csv" << "Mfr. Part #"
        << QStringList{"ERJ-3EKF1002V"} << QStringList{};
    QTest::newRow("TSV") << QByteArray("Ref\tQty\tMPN\nU1\t1\tLM358\nU2\t1\t\"NE555\"\n") << "bom.tsv" << "" << "tsv"
                         << "MPN" << QStringList{"LM358", "NE555"} << QStringList{};
    QTest::newRow("semicolons, as spreadsheets write them in some locales")
        << QByteArray("Ref;MPN;Description\nU1;LM358;Dual op amp, 3 V\n") << "bom.csv" << "" << "semicolon" << "MPN"
        << QStringList{"LM358"} << QStringList{};
    QTest::newRow("quoted field holding line breaks and doubled quotes")
        << QByteArray("MPN,Note\nLM317,\"first\nsecond \"\"quoted\"\"\"\nNE555,x\n") << "bom.csv" << "" << "csv" << "MPN"
        << QStringList{"LM317", "NE555"} << QStringList{};
    QTest::newRow("a single-column table named by its header")
        << QByteArray("Part Number\nLM317\nNE555\n") << "parts.txt" << "" << "tsv" << "Part Number"
        << QStringList{"LM317", "NE555"} << QStringList{};
    QTest::newRow("empty part cells skipped")
        << QByteArray("Ref,MPN\nR1,\nU1,LM317\nC1,  \n") << "bom.csv" << "" << "csv" << "MPN" << QStringList{"LM317"}
        << QStringList{};
    QTest::newRow("CSV: a doubled quote before the separator stays in its field")
        << QByteArray("Note,MPN\n\"12\"\", wide\",LM317\n") << "bom.csv" << "" << "csv" << "MPN"
        << QStringList{"LM317"} << QStringList{};
    QTest::newRow("XML: of several part-number fields the best-ranked, not the last")
        << QByteArray("<export><components><comp ref=\"U1\"><value>x</value><fields>"
                      "<field name=\"MPN\">LM317T</field><field name=\"Part Number\">150-0026</field>"
                      "</fields></comp></components></export>")
        << "board.xml" << "" << "xml" << "MPN" << QStringList{"LM317T"} << QStringList{};
    QTest::newRow("schematic XML: MPN-like field, else value")
        << netlist << "board.xml" << "" << "xml" << "MPN" << QStringList{"LM317T", "NE555", "TL431"} << QStringList{};
    QTest::newRow("text in the program's code page (GBK)")
        << QByteArray("LM317\n\xB5\xE7\xD7\xE8-R1\n") << "parts.txt" << "GBK" << "text" << ""
        << QStringList{"LM317", QString::fromUtf8("电阻-R1")} << QStringList{};
    QTest::newRow("UTF-8 wins over the code page when the bytes are UTF-8")
        << QString::fromUtf8("LM317\n电阻-R1\n").toUtf8() << "parts.txt" << "GBK" << "text" << ""
        << QStringList{"LM317", QString::fromUtf8("电阻-R1")} << QStringList{};
    QTest::newRow("UTF-16 tab-separated text, as a spreadsheet's Unicode export")
        << utf16le(QStringLiteral("Ref\tMPN\r\nU1\tLM358\r\n")) << "bom.txt" << "" << "tsv" << "MPN"
        << QStringList{"LM358"} << QStringList{};
}

void TestPartsList::formats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QString, codePage);
    QVERIFY(CodePage::Select(codePage));
    const Outcome<PartsList> list = readBytes(bytes, label);
    QVERIFY2(list, qPrintable(list.reason()));
    QTEST(list->Format, "format");
    QTEST(list->Column, "column");
    QTEST(list->Names, "names");
    QTEST(list->TooShort, "tooShort");
}

void TestPartsList::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("message");

    QTest::newRow("no part column: the headers found are listed")
        << QByteArray("Ref,Qty,Footprint\nU1,1,SOIC-8\n") << "bom.csv"
        << QStringList{"bom.csv: no part column", "\"Ref\", \"Qty\", \"Footprint\"", "MPN, Manufacturer Part Number"};
    QTest::newRow("a table by its separators, whatever its name")
        << QByteArray("Designator;Quantity\nU1;1\n") << "export" << QStringList{"no part column", "\"Designator\", \"Quantity\""};
    QTest::newRow("binary") << QByteArray("%PDF-1.4\n\x00\x01\x02 stream", 20) << "x.txt" << QStringList{"x.txt: not a text file"};
    QTest::newRow("control characters") << QByteArray(2000, '\x01') + "LM317\n" << "x.txt" << QStringList{"not a text file"};
    QTest::newRow("empty file") << QByteArray() << "empty.txt" << QStringList{"empty.txt: no part names"};
    QTest::newRow("comments and blanks only") << QByteArray("# none yet\n\n   \n") << "p.txt" << QStringList{"no part names"};
    QTest::newRow("only names too short to search")
        << QByteArray("R1\nC2\n") << "p.txt" << QStringList{"no part names of three characters or more"};
    QTest::newRow("header but no rows") << QByteArray("Ref,MPN\n") << "bom.csv" << QStringList{"no part names"};
    QTest::newRow("XML broken before its first part")
        << QByteArray("<?xml version=\"1.0\"?>\n<export><components><comp ref=\"U1\"><value>LM3") << "b.xml"
        << QStringList{"b.xml: not a readable parts list"};
    QTest::newRow("XML nested deeper than the limit inside a value: nothing read from it")
        << QByteArray("<export><components><comp ref=\"U1\"><value>LM317</value></comp><comp ref=\"U2\"><value>")
               + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</value></comp></components></export>"
        << "b.xml" << QStringList{"b.xml: not a readable parts list: elements nested more than 256 deep"};
    QTest::newRow("XML nested deeper than the limit anywhere")
        << QByteArray("<export>") + QByteArray("<x>").repeated(300) << "b.xml"
        << QStringList{"elements nested more than 256 deep"};
    QTest::newRow("XML without parts") << QByteArray("<export><design/></export>") << "b.xml" << QStringList{"no part names"};
}

void TestPartsList::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    QFETCH(QStringList, message);
    const Outcome<PartsList> list = readBytes(bytes, label);
    QVERIFY(!list);
    const QString &error = list.reason();
    for (const QString &piece : message)
        QVERIFY2(error.contains(piece), qPrintable(error));
    QVERIFY(!error.contains(QLatin1Char('\n')));
}

void TestPartsList::damagedRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("note");

    QTest::newRow("ragged rows: the short one is noted, the rest read")
        << QByteArray("Ref,Qty,MPN\nU1,1\nU2,2,NE555,extra\n") << "bom.csv" << QStringList{"NE555"}
        << "line 2: 2 fields, no \"MPN\" column";
    QTest::newRow("unclosed quote: that row read without it, the rows after it kept")
        << QByteArray("Ref,MPN\nU1,\"LM317\nU2,NE555\nU3,TL431\n") << "bom.csv" << QStringList{"LM317", "NE555", "TL431"}
        << "line 2: unclosed quote";
    QTest::newRow("a line beyond the limit is skipped")
        << QByteArray("LM317\n") + QByteArray(PartsListReader::MaxLineChars + 10, 'A') + "\nNE555\n" << "p.txt"
        << QStringList{"LM317", "NE555"} << "line 2: longer than";
    QTest::newRow("text: a name over 200 characters is skipped, never kept")
        << QByteArray("LM317\n") + QByteArray(201, 'A') + "\nNE555\n" + QByteArray(200, 'B') + "\n" << "p.txt"
        << QStringList{"LM317", "NE555", QString(200, 'B')} << "line 2: not a part name: too long";
    QTest::newRow("CSV: an overlong cell")
        << QByteArray("Ref,MPN\nU1,") + QByteArray(5000, 'x') + "\nU2,LM317\n" << "bom.csv" << QStringList{"LM317"}
        << "line 2: not a part name: too long";
    QTest::newRow("XML: an overlong value, its blanks around it not counted")
        << QByteArray("<export><components><comp ref=\"U1\"><value>") + QByteArray(300, 'x') + "</value></comp>\n"
               "<comp ref=\"U2\"><value>" + QByteArray(500, ' ') + "LM317" + QByteArray(500, ' ') + "</value></comp>\n"
               "<comp ref=\"U3\"><value><b>NE</b>555</value></comp></components></export>"
        << "b.xml" << QStringList{"LM317", "NE555"} << "line 1: not a part name: too long";
    QTest::newRow("XML broken halfway: the parts before it")
        << QByteArray(netlist).replace("  <comp ref=\"U3\">", "  <comp ref=\"U3\"><<") << "b.xml"
        << QStringList{"LM317T", "NE555"} << "XML error";
}

void TestPartsList::damagedRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, label);
    const Outcome<PartsList> list = readBytes(bytes, label);
    QVERIFY2(list, qPrintable(list.reason()));
    QTEST(list->Names, "names");
    QFETCH(QString, note);
    QVERIFY2(list->Notes.join(QLatin1Char('|')).contains(note), qPrintable(list->Notes.join(QLatin1Char('|'))));
}

void TestPartsList::pastedText()
{
    const PartsList list = PartsListReader::FromText(QStringLiteral("LM317\r\n\r\nne555\nLM317\r# x\rTL\n"));
    QCOMPARE(list.Names, (QStringList{"LM317", "ne555"}));
    QCOMPARE(list.TooShort, QStringList{"TL"});
}

void TestPartsList::fromFile()
{
    const Outcome<PartsList> missing = PartsListReader::ReadFile(QStringLiteral("/nonexistent/parts.txt"));
    QVERIFY(!missing);
    QCOMPARE(missing.reason(), QStringLiteral("/nonexistent/parts.txt: no such file"));
    QTemporaryDir dir;
    const Outcome<PartsList> folder = PartsListReader::ReadFile(dir.path());
    QVERIFY(!folder);
    QVERIFY(folder.reason().contains(QStringLiteral("a folder")));
#ifdef Q_OS_UNIX
    // A named pipe without a writer: refused at once, not waited on.
    const QString fifo = dir.filePath(QStringLiteral("f.csv"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Outcome<PartsList> pipe = PartsListReader::ReadFile(fifo);
    QVERIFY(!pipe);
    QVERIFY2(pipe.reason().startsWith(fifo + QStringLiteral(": not a regular file")), qPrintable(pipe.reason()));
    const Outcome<PartsList> device = PartsListReader::ReadFile(QStringLiteral("/dev/zero"));
    QVERIFY(!device);
    QVERIFY(device.reason().contains(QStringLiteral("not a regular file")));
#endif
}

// Large and hostile files end with the names or a message, and never hold more than the list.
void TestPartsList::hostileSizes()
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, auto fill) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        fill(f);
        return f.fileName();
    };

    const QString full = write(QStringLiteral("100k.txt"), [](QFile &f) {
        for (int i = 0; i < PartsListReader::MaxEntries; ++i)
            f.write("VLX" + QByteArray::number(i) + "\n");
    });
    Outcome<PartsList> list = PartsListReader::ReadFile(full);
    QVERIFY2(list, qPrintable(list.reason()));
    QCOMPARE(list->Names.size(), PartsListReader::MaxEntries);
    QVERIFY(list->Notes.isEmpty());

    const QString over = write(QStringLiteral("over.csv"), [](QFile &f) {
        f.write("MPN\n");
        for (int i = 0; i <= PartsListReader::MaxEntries + 5; ++i)
            f.write("VLX" + QByteArray::number(i) + "\n");
    });
    list = PartsListReader::ReadFile(over);
    QVERIFY2(list, qPrintable(list.reason()));
    QCOMPARE(list->Names.size(), PartsListReader::MaxEntries);
    QVERIFY(list->Notes.last().contains(QStringLiteral("the rest were not read")));

    // 200 MB: one long quoted cell after a good row, then good rows again.
    const QString huge = write(QStringLiteral("huge.csv"), [](QFile &f) {
        f.write("Ref,MPN\nU1,LM317\nU2,\"");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 200; ++i)
            f.write(block);
        f.write("\nU3,NE555\n");
    });
    list = PartsListReader::ReadFile(huge);
    QVERIFY2(list, qPrintable(list.reason()));
    QCOMPARE(list->Names, (QStringList{"LM317", "NE555"}));

    const QString bigXml = write(QStringLiteral("board.xml"), [](QFile &f) {
        f.write("<export><components><comp ref=\"U1\"><value>");
        const QByteArray block(1 << 20, 'x');
        for (qint64 i = 0; i <= PartsListReader::MaxXmlBytes >> 20; ++i)
            f.write(block);
    });
    list = PartsListReader::ReadFile(bigXml);
    QVERIFY(!list);
    QVERIFY2(list.reason().contains(QStringLiteral("too large for an XML parts list")), qPrintable(list.reason()));

    // Just under the size limit, nearly all of it one value: skipped as no name, the part after it read.
    const QString longValue = write(QStringLiteral("value.xml"), [](QFile &f) {
        f.write("<export><components><comp ref=\"U1\"><value>");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 63; ++i)
            f.write(block);
        f.write("</value></comp><comp ref=\"U2\"><value>LM317</value></comp></components></export>");
    });
    list = PartsListReader::ReadFile(longValue);
    QVERIFY2(list, qPrintable(list.reason()));
    QCOMPARE(list->Names, QStringList{"LM317"});
    QCOMPARE(list->Notes, QStringList{"line 1: not a part name: too long, skipped"});

    const QString binary = write(QStringLiteral("image.csv"), [](QFile &f) {
        QByteArray noise(8 << 20, '\0');
        for (qsizetype i = 0; i < noise.size(); i += 7)
            noise[i] = char(i);
        f.write(noise);
    });
    list = PartsListReader::ReadFile(binary);
    QVERIFY(!list);
    QVERIFY(list.reason().endsWith(QStringLiteral("not a text file")));
}

QTEST_GUILESS_MAIN(TestPartsList)
#include "tst_partslist.moc"
