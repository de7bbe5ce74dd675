#include "batch/listtext.h"
#include "batch/partslist.h"
#include "kicad/schematic.h"
#include "services/codepage.h"

#include <QBuffer>
#include <QRegularExpression>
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

// Comment lines (none beyond the line limit) up to offset `end` of `bytes`, the last one with no
// line end yet: what the caller appends comes right at `end`.
void commentUpTo(QByteArray &bytes, qsizetype end)
{
    while (end - bytes.size() > 60001)
        bytes += '#' + QByteArray(59998, 'x') + '\n';
    bytes += '#' + QByteArray(end - bytes.size() - 1, 'x');
}

// Line ends where the pieces the file is read in meet.
QByteArray piecesMeetingAtLineEnds()
{
    const qsizetype piece = PartsListReader::detail::ChunkBytes;
    QByteArray bytes = "LM317\n";
    commentUpTo(bytes, piece - 1);
    bytes += "\r\nNE555\n"; // CR last in the first piece, LF first in the second
    commentUpTo(bytes, 2 * piece - 1);
    bytes += "\rTL431\n"; // a lone CR last in a piece
    commentUpTo(bytes, 3 * piece - 30000);
    bytes += '#' + QByteArray(59999, 'x') + "\nLM358\n"; // a line across two pieces
    return bytes;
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
    void shapes_data();
    void shapes();
    void columnChoice_data();
    void columnChoice();
    void valueRules_data();
    void valueRules();
    void kicadDesign();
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
    QTest::newRow("plain text, line ends where the pieces read meet")
        << piecesMeetingAtLineEnds() << "parts.txt" << "" << "text" << ""
        << QStringList{"LM317", "NE555", "TL431", "LM358"} << QStringList{};
    QTest::newRow("plain text, lone CR line ends, no final line end")
        << QByteArray("LM317\rNE555\rTL431") << "parts" << "" << "text" << ""
        << QStringList{"LM317", "NE555", "TL431"} << QStringList{};
    QTest::newRow("CSV: quoted fields with commas, CR LF")
        << QByteArray("Ref,\"MPN\",Qty\r\nU1,\"LM317, TO-220\",1\r\nU2,NE555,2\r\n") << "bom.csv" << "" << "csv" << "MPN"
        << QStringList{"LM317, TO-220", "NE555"} << QStringList{};
    QTest::newRow("CSV with a UTF-8 BOM, header in other case and spacing")
        << QByteArray("\xEF\xBB\xBFQty,manufacturer  part number\n1,LM358\n2,TL072\n") << "bom.csv" << "" << "csv"
        << "manufacturer part number" << QStringList{"LM358", "TL072"} << QStringList{};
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
    QTest::newRow("netlist without its version, a component without ref or fields")
        << QByteArray("(export (components (comp (value \"LM358\")) (comp) (comp (ref))))") << "x.net" << "" << "kicad_netlist" << ""
        << QStringList{"LM358"} << QStringList{};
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
    QTest::newRow("program text is no list of names")
        << QByteArray("#include <stdio.h>\nint main(void)\n{\n    printf(\"hi\");\n    return 0;\n}\n") << "main.c"
        << QStringList{"main.c: not a parts list of a format read here", "KiCad schematics"};
    QTest::newRow("another S-expression file") << QByteArray("(kicad_pcb (version 20221018) (generator pcbnew)\n)\n") << "board.kicad_pcb"
                                              << QStringList{"not a parts list of a format read here"};
    QTest::newRow("HTML") << QByteArray("<!DOCTYPE html>\n<html><body><p>LM317</p></body></html>\n") << "page.html"
                          << QStringList{"an XML file of another kind", "KiCad netlists"};
    QTest::newRow("a spreadsheet file") << QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00", 14) << "bom.xlsx"
                                        << QStringList{"bom.xlsx: a spreadsheet file: save it as CSV"};
    QTest::newRow("--values not given and only values")
        << QByteArray("Ref,Value\nR1,10k\n") << "bom.csv" << QStringList{"bom.csv: no part column"};
    QTest::newRow("a schematic of passives only")
        << QByteArray("(kicad_sch (version 20231120)\n (symbol (lib_id \"Device:R\") (property \"Reference\" \"R1\") (property \"Value\" \"10k\")))\n")
        << "a.kicad_sch" << QStringList{"a.kicad_sch: no part names (1 value skipped)"};
    QTest::newRow("a schematic nested deeper than the limit")
        << QByteArray("(kicad_sch (version 20231120)\n") + QByteArray("(a ").repeated(100000) + QByteArray(")").repeated(100001)
        << "a.kicad_sch" << QStringList{"a.kicad_sch: not a readable KiCad file (line 2: nested too deep)"};
    QTest::newRow("a schematic cut short") << QByteArray("(kicad_sch (version 20231120)\n (symbol (lib_id \"Device:R\")\n") << "a.kicad_sch"
                                           << QStringList{"a.kicad_sch: not a readable KiCad file (line 2: a list is not closed)"};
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
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("absent/parts.txt"));
    const Outcome<PartsList> missing = PartsListReader::ReadFile(absent);
    QVERIFY(!missing);
    QCOMPARE(missing.reason(), absent + QStringLiteral(": no such file"));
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

namespace {
QString fixture(const QString &name) { return QStringLiteral(VELLUMAR_SOURCE_DIR "/tests/batch/lists/") + name; }
} // namespace

// One row per shape of list as the tools that make them write them, read from its file (a
// schematic's sheets beside it), with the line the user is shown.
void TestPartsList::shapes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("summary");

    QTest::newRow("KiCad 6 schematic, a sheet by \"Sheet file\"")
        << "kicad6.kicad_sch" << "kicad_sch" << QStringList{"LM358DR", "LM317T"}
        << "kicad6.kicad_sch: KiCad schematic, 2 files, part numbers from field \"MPN\", 2 names; 2 values skipped";
    QTest::newRow("KiCad 7 schematic: one sheet file placed twice, one missing, dnp, a value read")
        << "kicad7.kicad_sch" << "kicad_sch" << QStringList{"74HC125", "OPA2134UA/2K5"}
        << "kicad7.kicad_sch: KiCad schematic, 2 files, part numbers from field \"Mfr. #\" and 1 symbol value, 2 names; "
           "1 not fitted, 2 values skipped";
    QTest::newRow("KiCad 8 schematic: a sheet in a subfolder, in_bom no, values only")
        << "kicad8.kicad_sch" << "kicad_sch" << QStringList{"LT1373", "CH340G"}
        << "kicad8.kicad_sch: KiCad schematic, 2 files, part numbers from field \"MPN\" and 1 symbol value, 2 names; "
           "1 not fitted, 2 values skipped";
    QTest::newRow("KiCad S-expression netlist") << "board.net" << "kicad_netlist" << QStringList{"NE555DR", "2N7002"}
        << "board.net: KiCad netlist, part numbers from field \"MPN\" and 1 symbol value, 2 names; 1 not fitted, 1 value skipped";
    QTest::newRow("KiCad 5 schematic with a sheet") << "legacy5.sch" << "kicad_legacy" << QStringList{"ATTINY85-20PU", "DS18B20"}
        << "legacy5.sch: KiCad 5 schematic, 2 files, part numbers from field \"Manf#\" and 1 symbol value, 2 names; 1 value skipped";
    QTest::newRow("quotation export: four title rows above the header")
        << "quotation.csv" << "csv" << QStringList{"LM2596S-5.0/NOPB", "SN74LVC1G14DBVR"}
        << "quotation.csv: CSV, part numbers from column \"Mrf#\" (header on row 5), 2 names; 1 not fitted";
    QTest::newRow("cart export: \"Mfr. #\", not the stock number")
        << "cart.csv" << "csv" << QStringList{"TPS62160DSGR", "STM32F103C8T6", "CRCW060310K0FKEA"}
        << "cart.csv: CSV, part numbers from column \"Mfr. #\" (header on row 1), 3 names";
    QTest::newRow("EDA export in UTF-16: \"Manufacturer Part\", a value with none skipped")
        << "eda-bom.csv" << "tsv" << QStringList{"CL21A106KAYNNNE", "ESP32-WROOM-32E(4MB)", "CH340C"}
        << "eda-bom.csv: TSV, part numbers from column \"Manufacturer Part\" (header on row 1), 3 names";
    QTest::newRow("BOM script CSV: a header with a line break, a DNP column")
        << "kibom.csv" << "csv" << QStringList{"STM32F103C8T6"}
        << "kibom.csv: CSV, part numbers from column \"Manufacturer Part Number\" (header on row 1), 1 name; "
           "1 not fitted, 2 values skipped";
    QTest::newRow("KiCost XML BOM: manf# before an internal Part Number, counts and lists in a cell")
        << "kicost.xml" << "xml" << QStringList{"08-50-0114", "ATMEGA328P-AU", "ATMEGA328PB-AU"}
        << "kicost.xml: KiCad XML netlist, part numbers from field \"manf#\", 3 names; 1 not fitted, 1 value skipped";
}

void TestPartsList::shapes()
{
    QFETCH(QString, file);
    const Outcome<PartsList> list = PartsListReader::ReadFile(fixture(file));
    QVERIFY2(list, qPrintable(list.reason()));
    QTEST(list->Format, "format");
    QTEST(list->Names, "names");
    QTEST(list->Summary(fixture(file)), "summary");
}

// Which column or field gives the names, in tables and components alike.
void TestPartsList::columnChoice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("column"); // --column
    QTest::addColumn<bool>("values");    // --values
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("names");

    const QByteArray spellings = "Ref,Mfr Part #,x\nU1,LM358,1\n";
    for (const char *header : {"MPN", "Manufacturer Part Number", "Manufacturer Part", "Mfr Part Number", "Mfr. #", "Mfr #",
                               "Mfr Part #", "MFR_PN", "Manufacturer_Part_Number", "Mfg Part Number", "Manf#", "Manf #",
                               "Mnf#", "Mrf#", "manf#", "P/N", "MPN1", "Manufacturer Part Number 1"})
        QTest::newRow(header) << QByteArray("Part Number,Value,") + header + "\n150-0026,10k,LM358\n" << "" << false
                              << header << QStringList{"LM358"};
    QTest::newRow("Part Number when nothing better") << QByteArray("Value,Part No\n10k,RC0603FR-0710KL\n") << "" << false
                                                     << "Part No" << QStringList{"RC0603FR-0710KL"};
    QTest::newRow("not the manufacturer's name") << QByteArray("Mfr,Manf,Mfr. #\nTI,TI,LM358\n") << "" << false << "Mfr. #"
                                                 << QStringList{"LM358"};
    QTest::newRow("two columns of one header: the one with values")
        << QByteArray("MPN,Qty,MPN\n,1,LM358\nNE555,2,\n") << "" << false << "MPN" << QStringList{"LM358", "NE555"};
    QTest::newRow("several parts in a cell, a count before a colon")
        << QByteArray("MPN\nLM358;TL072\n6: 08-50-0114\n") << "" << false << "MPN"
        << QStringList{"LM358", "TL072", "08-50-0114"};
    QTest::newRow("--column picks another") << QByteArray("MPN,Alt\nLM358,TL072\n") << "alt" << false << "Alt"
                                            << QStringList{"TL072"};
    QTest::newRow("--column with its blanks collapsed")
        << QByteArray("\"Second\nSource\",MPN\nTL072,LM358\n") << "Second Source" << false << "Second Source" << QStringList{"TL072"};
    QTest::newRow("Value only with --values") << QByteArray("Ref,Value\nR1,10k\nU1,LM358\n") << "" << true << "Value"
                                              << QStringList{"10k", "LM358"};
    QTest::newRow("--values fills empty part cells")
        << QByteArray("Ref,Value,MPN\nR1,10k,\nU1,x,LM358\n") << "" << true << "MPN" << QStringList{"10k", "LM358"};
    QTest::newRow("header below 29 rows of titles")
        << QByteArray("Title\n").repeated(29) + "MPN\nLM358\n" << "" << false << "MPN" << QStringList{"LM358"};
    QTest::newRow("XML field by --column")
        << QByteArray("<export><components><comp ref=\"U1\"><value>x</value><fields><field name=\"MPN\">LM358</field>"
                      "<field name=\"Alt\">TL072</field></fields></comp></components></export>")
        << "ALT" << false << "Alt" << QStringList{"TL072"};
}

void TestPartsList::columnChoice()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    QFETCH(bool, values);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const Outcome<PartsList> list = PartsListReader::Read(&buffer, QStringLiteral("bom.csv"), {column, values});
    QVERIFY2(list, qPrintable(list.reason()));
    QTEST(list->Column, "chosen");
    QTEST(list->Names, "names");
}

// Values are never part numbers unless asked for, except a schematic symbol's that is no
// passive's; rows and parts marked not fitted are left out.
void TestPartsList::valueRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("skipped"); // "name: why"

    auto sch = [](const QList<std::pair<const char *, const char *>> &symbols) {
        QByteArray out = "(kicad_sch (version 20231120) (generator \"eeschema\")\n";
        for (const auto &[ref, value] : symbols)
            out += QByteArray("  (symbol (lib_id \"x:y\") (in_bom yes) (on_board yes) (dnp no)\n    (property \"Reference\" \"")
                   + ref + "\" (at 0 0 0))\n    (property \"Value\" \"" + value + "\" (at 0 0 0)))\n";
        return out + ")\n";
    };
    QTest::newRow("schematic values: parts read, passives and values skipped")
        << sch({{"U1", "74HC125"}, {"U2", "LT1373"}, {"R1", "10K"}, {"R2", "4K7"}, {"C1", "100nF"}, {"C2", "0.1uF"},
                {"C3", "33pF"}, {"R3", "150Ω"}, {"R4", "1M"}, {"C4", "100nF_0402_16V"}, {"U3", "10k"}, {"TP1", "TestPoint"},
                {"J1", "Conn_01x04"}, {"H1", "MountingHole"}, {"JP1", "Jumper"}, {"SW1", "SW_Push"}, {"FB1", "Ferrite"},
                {"#PWR01", "GND"}, {"#FLG01", "PWR_FLAG"}})
        << QStringList{"74HC125", "LT1373"}
        << QStringList{"10K", "4K7", "100nF", "0.1uF", "33pF", "150Ω", "1M", "100nF_0402_16V", "10k", "TestPoint",
                       "Conn_01x04", "MountingHole", "Jumper", "SW_Push", "Ferrite"}
               .replaceInStrings(QRegularExpression("$"), ": a value, not a part number");
    QTest::newRow("schematic: DNP as a value, (dnp yes), (in_bom no)")
        << sch({{"U1", "DNP"}, {"U2", "LM358"}}).replace("(dnp no)\n    (property \"Reference\" \"U2", "(dnp yes)\n    (property \"Reference\" \"U2")
               .replace(")\n", ")\n  (symbol (lib_id \"x:z\") (in_bom no) (on_board yes) (property \"Reference\" \"U3\") (property \"Value\" \"NE555\"))\n")
        << QStringList{} << QStringList{"DNP: not fitted", "LM358: not fitted", "NE555: not fitted"};
    QTest::newRow("table: DNP, Fitted and Populate columns, cells that say so")
        << QByteArray("MPN,DNP\nLM358,\nTL072,x\nNE555,DNP\nDNF,\nNF,\n") << QStringList{"LM358"}
        << QStringList{"TL072: not fitted", "NE555: not fitted", "DNF: not fitted", "NF: not fitted"};
    QTest::newRow("table: Fitted no") << QByteArray("MPN;Fitted\nLM358;yes\nTL072;no\n") << QStringList{"LM358"}
                                      << QStringList{"TL072: not fitted"};
    QTest::newRow("table: Populate 0") << QByteArray("MPN\tPopulate\nLM358\t1\nTL072\t0\n") << QStringList{"LM358"}
                                       << QStringList{"TL072: not fitted"};
    QTest::newRow("table: a value where the part cell is empty is skipped")
        << QByteArray("Value,MPN\n10k,\nx,LM358\n") << QStringList{"LM358"} << QStringList{"10k: a value, not a part number"};
    QTest::newRow("XML: a dnp property") << QByteArray("<export><components><comp ref=\"U1\"><value>LM358</value>"
                                                       "<property name=\"dnp\"/></comp><comp ref=\"U2\"><value>NE555</value>"
                                                       "</comp></components></export>")
                                         << QStringList{"NE555"} << QStringList{"LM358: not fitted"};
}

void TestPartsList::valueRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, skipped);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const Outcome<PartsList> list = PartsListReader::Read(&buffer, QStringLiteral("board"));
    QFETCH(QStringList, names);
    if (names.isEmpty()) {
        QVERIFY(!list);
        QVERIFY2(list.reason().contains(QStringLiteral("no part names (%1 not fitted").arg(skipped.size())), qPrintable(list.reason()));
        return;
    }
    QVERIFY2(list, qPrintable(list.reason()));
    QVERIFY2(list->Names == names, qPrintable(list->Format + QLatin1Char(' ') + list->Names.join(QLatin1Char('|'))));
    QStringList told;
    for (const SkippedName &s : list->Skipped)
        told << s.Name + QStringLiteral(": ") + s.Why;
    QCOMPARE(told, skipped);
}

// What a later feature builds on: each Datasheet value's place in its file, the sheets, the
// project's variables; a sheet file that is missing is named.
void TestPartsList::kicadDesign()
{
    const QString root = fixture(QStringLiteral("kicad8.kicad_sch"));
    QFile file(root);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    auto read = [](const QString &path) -> Outcome<QByteArray> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Outcome<QByteArray>::Fail(QStringLiteral("%1: no such file").arg(path));
        return f.readAll();
    };
    const Outcome<KiCad::Design> design = KiCad::ReadDesign(bytes, root, read);
    QVERIFY2(design, qPrintable(design.reason()));
    QCOMPARE(design->Version, QStringLiteral("20231120"));
    QCOMPARE(design->Variables.value(QStringLiteral("DOCS")), QStringLiteral("/home/docs"));
    QCOMPARE(design->Sheets.size(), 1);
    QCOMPARE(design->Sheets.first().Name, QStringLiteral("IO"));
    QCOMPARE(design->Sheets.first().Path, fixture(QStringLiteral("sub/io8.kicad_sch")));
    const KiCad::Symbol &u5 = design->Symbols.first();
    QCOMPARE(u5.Reference, QStringLiteral("U5"));
    const KiCad::Property *sheet = u5.Datasheet();
    QVERIFY(sheet);
    QCOMPARE(bytes.mid(sheet->ValueOffset, sheet->ValueLength), QByteArray("\"${DOCS}/lt1373.pdf\""));
    QCOMPARE(sheet->Line, 60);

    const Outcome<KiCad::Design> seven =
        KiCad::ReadDesign([&] { QFile f(fixture(QStringLiteral("kicad7.kicad_sch"))); f.open(QIODevice::ReadOnly); return f.readAll(); }(),
                          fixture(QStringLiteral("kicad7.kicad_sch")), read);
    QVERIFY(seven);
    QCOMPARE(seven->Files.size(), 2); // channel7 once though placed twice
    QCOMPARE(seven->Sheets.size(), 3);
    QVERIFY(seven->Sheets.at(2).Missing);
    QCOMPARE(seven->Notes.size(), 1);
    QVERIFY2(seven->Notes.first().startsWith(QStringLiteral("sheet \"Display\" (display7.kicad_sch): ")), qPrintable(seven->Notes.first()));

    // Sheets that name each other (and the root) are read once each: no endless reading.
    QTemporaryDir dir;
    auto sheetFile = [&dir](const QString &name, const QString &names, const QString &part) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("(kicad_sch (version 20231120)\n (symbol (lib_id \"x:y\") (property \"Reference\" \"U1\")"
                               " (property \"MPN\" \"%2\"))\n (sheet (property \"Sheetname\" \"S\") (property \"Sheetfile\" \"%1\")))\n")
                    .arg(names, part).toUtf8());
    };
    sheetFile(QStringLiteral("root.kicad_sch"), QStringLiteral("a.kicad_sch"), QStringLiteral("VLX1"));
    sheetFile(QStringLiteral("a.kicad_sch"), QStringLiteral("../%1/root.kicad_sch").arg(QFileInfo(dir.path()).fileName()), QStringLiteral("VLX2"));
    const Outcome<PartsList> loop = PartsListReader::ReadFile(dir.filePath(QStringLiteral("root.kicad_sch")));
    QVERIFY2(loop, qPrintable(loop.reason()));
    QCOMPARE(loop->Names, (QStringList{"VLX1", "VLX2"}));
    QCOMPARE(loop->Files, 2);
}

QTEST_GUILESS_MAIN(TestPartsList)
#include "tst_partslist.moc"
