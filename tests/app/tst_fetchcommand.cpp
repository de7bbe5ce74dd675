// `vellumar fetch` and `vellumar search` run as processes against the local site.
#include "filebytes.h"
#include "batchsite.h"

#include "history/historyfile.h"
#include "download/pdfcheck.h"
#include "download/pdfchecker.h"
#include "pdffixtures.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#endif

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file in the folder, hidden ones (part files) included.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class TestFetchCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void mixedList();
    void pdfsCheckedInAChild();
    void everythingThere();
    void badInput_data();
    void badInput();
    void hostileLists();
    void dryRunAndColumn();
    void bomOutOfTable_data();
    void bomOutOfTable();
    void ctrlC();
    void sharedDataFolder();
    void saveFolderFromSettings();
    void searchCommand();

private:
    QProcess *start(const QStringList &args, const QString &dataDir = {});
    ProgramRun finish(QProcess *process, int timeoutMs = 60000);
    ProgramRun fetch(const QStringList &args) { return finish(start(args)); }
    QString file(const QString &name) const { return m_data->filePath(name); }

    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_save;
    QProcessEnvironment m_environment;
};

void TestFetchCommand::init()
{
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    m_data = std::make_unique<QTemporaryDir>();
    m_save = m_data->filePath(QStringLiteral("Datasheets"));
    QVERIFY(QDir().mkpath(m_save));
    writeFile(file(QStringLiteral("Config.ini")), m_site->ConfigIni());
    m_environment = QProcessEnvironment::systemEnvironment();
}

QProcess *TestFetchCommand::start(const QStringList &args, const QString &dataDir)
{
    auto *process = new QProcess(this);
    QStringList all = args;
    if (!args.isEmpty() && args.first() != QLatin1String("--data-dir") && !args.contains(QStringLiteral("--help")))
        all.insert(1, QStringLiteral("--data-dir")), all.insert(2, dataDir.isEmpty() ? m_data->path() : dataDir);
    StartProgram(*process, QStringLiteral(VELLUMAR_PROGRAM), all, m_environment);
    return process;
}

ProgramRun TestFetchCommand::finish(QProcess *process, int timeoutMs)
{
    // The site answers from this event loop, which FinishProgram keeps running.
    const ProgramRun run = FinishProgram(*process, timeoutMs);
    process->deleteLater();
    return run;
}

// One of each outcome: saved, a duplicate, nearest, not found, an HTTP failure, one already in
// the history, one too short to search.
void TestFetchCommand::mixedList()
{
    m_site->Fail(QStringLiteral("VLD2003"), 503);
    writeFile(file(QStringLiteral("History.log")), m_site->HistoryLineFor(QStringLiteral("VLT0555"), m_save));
    writeFile(file(QStringLiteral("bom.csv")),
              "Ref,Value,MPN\r\nU1,x,VLM3021\r\nU2,x,vlm3021\r\nU3,x,VLR1117\r\nU4,x,ZZZ999\r\nU5,x,VLD2003\r\n"
              "U6,x,VLT0555\r\nU7,x,Q1\r\n");
    const ProgramRun run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--list"),
                           file(QStringLiteral("bom.csv")), QStringLiteral("--report"), file(QStringLiteral("r.json"))});
    QCOMPARE(run.Exit, 1);

    const QJsonObject report = QJsonDocument::fromJson(FileBytes(file(QStringLiteral("r.json")))).object();
    QHash<QString, QJsonObject> parts;
    for (const QJsonValue &v : report.value(QStringLiteral("parts")).toArray())
        parts.insert(v[QStringLiteral("name")].toString(), v.toObject());
    QCOMPARE(parts.keys().size(), 6); // the duplicate collapsed into its first spelling
    auto state = [&parts](const char *name) { return parts.value(QLatin1String(name))[QStringLiteral("state")].toString(); };
    QCOMPARE(state("VLM3021"), QStringLiteral("saved"));
    QCOMPARE(state("VLR1117"), QStringLiteral("saved"));
    QCOMPARE(parts.value(QStringLiteral("VLR1117"))[QStringLiteral("nearest")].toBool(), true);
    QCOMPARE(parts.value(QStringLiteral("VLR1117"))[QStringLiteral("match")].toString(), QStringLiteral("VLR1117-3.3"));
    QCOMPARE(state("ZZZ999"), QStringLiteral("not found"));
    QCOMPARE(state("VLD2003"), QStringLiteral("failed"));
    QCOMPARE(parts.value(QStringLiteral("VLD2003"))[QStringLiteral("reason")].toString(), QStringLiteral("search: HTTP 503"));
    QCOMPARE(state("VLT0555"), QStringLiteral("already have"));
    QCOMPARE(state("Q1"), QStringLiteral("skipped"));
    QCOMPARE(report.value(QStringLiteral("exitStatus")).toInt(), 1);
    QCOMPARE(report.value(QStringLiteral("counts"))[QStringLiteral("nearest")].toInt(), 1);

    // The files, with no part file beside them, and the history: the old record, then one per
    // saved file in the window's format.
    QCOMPARE(filesIn(m_save), (QStringList{"VLM3021.pdf", "VLR1117-3.3.pdf"}));
    const auto read = ReadHistoryFile(file(QStringLiteral("History.log")));
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    QCOMPARE(records.size(), size_t(3));
    QSet<QString> urls;
    for (size_t i = 1; i < records.size(); ++i) {
        urls << records[i].Url;
        QCOMPARE(records[i].Path, QDir(m_save).filePath(records[i].Name));
        QVERIFY(records[i].Size.endsWith(QStringLiteral("Byte")));
    }
    QCOMPARE(urls, (QSet<QString>{m_site->PageUrl(QStringLiteral("VLM3021")), m_site->PageUrl(QStringLiteral("VLR1117-3.3"))}));

    // The table on standard output, a line per part on standard error.
    QVERIFY(run.out().startsWith(QStringLiteral("Name ")));
    QVERIFY(run.out().contains(QStringLiteral("VLR1117-3.3 (nearest)")));
    QCOMPARE(run.err().count(QLatin1Char('\n')), 8); // what was read, six parts and the counts line
    QVERIFY(run.err().contains(QStringLiteral("VLD2003: failed - search: HTTP 503")));
}

// The PDF check runs in a child of the program: a locked datasheet is saved as it came and
// recorded; one that crashes the check and one that hangs it fail alone; the run goes on.
void TestFetchCommand::pdfsCheckedInAChild()
{
    const QByteArray plain = DownloadRoutes::SmallPdf(AppConfig::Current().SiteTitlePhrase);
    const QByteArray locked = PdfFixtures::QpdfEncrypted(plain, QStringLiteral("secret"));
    QVERIFY2(!locked.isEmpty(), "qpdf is needed (scripts/setup-deps installs it)");
    const auto marked = [&plain](const QByteArray &marker) {
        QByteArray pdf = plain;
        return pdf.insert(pdf.indexOf('\n') + 1, "%" + marker + "\n");
    };
    const QHash<QString, QByteArray> pdfs{{QStringLiteral("VLK1117"), locked},
                                          {QStringLiteral("VLC2001"), marked("crash-the-check")},
                                          {QStringLiteral("VLH3001"), marked("hang-the-check")},
                                          {QStringLiteral("VLG4001"), plain}};
    for (auto it = pdfs.cbegin(); it != pdfs.cend(); ++it) {
        m_site->Answer(it.key(), {{1, it.key(), QStringLiteral("regulator")}});
        m_site->Site.Downloads->Add(it.key(), {.Pdf = it.value()});
    }
    m_environment.insert(QLatin1String(PdfCheck::CrashOnVariable), QStringLiteral("crash-the-check"));
    m_environment.insert(QLatin1String(PdfCheck::HangOnVariable), QStringLiteral("hang-the-check"));
    m_environment.insert(QLatin1String(PdfChecker::TimeLimitVariable), QStringLiteral("2000"));
    const ProgramRun run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("VLK1117"),
                           QStringLiteral("VLC2001"), QStringLiteral("VLH3001"), QStringLiteral("VLG4001"),
                           QStringLiteral("--report"), file(QStringLiteral("r.json"))});
    QCOMPARE(run.Exit, 1); // not everything was fetched
    const QJsonObject report = QJsonDocument::fromJson(FileBytes(file(QStringLiteral("r.json")))).object();
    QHash<QString, QJsonObject> parts;
    for (const QJsonValue &v : report.value(QStringLiteral("parts")).toArray())
        parts.insert(v[QStringLiteral("name")].toString(), v.toObject());
    const auto field = [&parts](const char *name, const char *key) {
        return parts.value(QLatin1String(name))[QLatin1String(key)].toString();
    };
    QCOMPARE(field("VLK1117", "state"), QStringLiteral("saved"));
    QCOMPARE(field("VLK1117", "reason"), QStringLiteral("locked PDF, title not rewritten"));
    QCOMPARE(field("VLG4001", "state"), QStringLiteral("saved"));
    QCOMPARE(field("VLC2001", "state"), QStringLiteral("failed"));
    QCOMPARE(field("VLC2001", "reason"), QStringLiteral("download: PDF could not be checked: the check crashed"));
    QCOMPARE(field("VLH3001", "state"), QStringLiteral("failed"));
    QCOMPARE(field("VLH3001", "reason"), QStringLiteral("download: PDF could not be checked: no answer within 2 s"));

    QCOMPARE(filesIn(m_save), (QStringList{"VLG4001.pdf", "VLK1117.pdf"}));
    QCOMPARE(FileBytes(QDir(m_save).filePath(QStringLiteral("VLK1117.pdf"))), locked);
    const auto read = ReadHistoryFile(file(QStringLiteral("History.log")));
    QVERIFY2(read, qPrintable(read.reason()));
    QStringList recorded;
    for (const HistoryRecord &record : *read)
        recorded.append(record.Name);
    recorded.sort();
    QCOMPARE(recorded, (QStringList{"VLG4001.pdf", "VLK1117.pdf"}));
}

void TestFetchCommand::everythingThere()
{
    writeFile(file(QStringLiteral("History.log")), m_site->HistoryLineFor(QStringLiteral("VLT0555"), m_save));
    ProgramRun run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("VLM3021"),
                     QStringLiteral("VLT0555"), QStringLiteral("--report"), file(QStringLiteral("r.csv"))});
    QCOMPARE(run.Exit, 0);
    QCOMPARE(FileBytes(file(QStringLiteral("r.csv"))).left(3), QByteArray("\xEF\xBB\xBF"));
    QVERIFY(FileBytes(file(QStringLiteral("r.csv"))).contains("VLT0555,VLT0555,already have,"));

    // A file of the derived name in the save folder counts as there; --again fetches it anew.
    QVERIFY(QFile::remove(file(QStringLiteral("History.log"))));
    run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("VLM3021")});
    QCOMPARE(run.Exit, 0);
    QVERIFY(run.out().contains(QStringLiteral("in the save folder")));
    run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--again"), QStringLiteral("VLM3021")});
    QCOMPARE(run.Exit, 0);
    QCOMPARE(filesIn(m_save), (QStringList{"VLM3021(1).pdf", "VLM3021.pdf"}));
}

void TestFetchCommand::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("listFile"); // written to list.csv when not empty; "fifo": a named pipe there
    QTest::addColumn<QString>("message");

    QTest::newRow("no such file") << QStringList{"--list", "@missing.txt"} << QByteArray() << "missing.txt: no such file";
    QTest::newRow("no part column") << QStringList{"--list", "@list.csv"} << QByteArray("Ref,Qty\nU1,1\n")
                                    << "no part column. The headers found are: \"Ref\", \"Qty\"";
    QTest::newRow("no part names") << QStringList{"--list", "@list.csv"} << QByteArray("MPN\n\n") << "list.csv: no part names";
    QTest::newRow("a binary file") << QStringList{"--list", "@list.csv"} << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                   << "list.csv: not a text file";
    QTest::newRow("XML nested 100,000 deep inside a value")
        << QStringList{"--list", "@list.csv"}
        << QByteArray("<export><components><comp ref=\"U1\"><value>VLM3021</value></comp><comp ref=\"U2\"><value>")
               + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</value></comp></components></export>"
        << "list.csv: not a readable parts list: elements nested more than 256 deep";
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe: refused, not waited on") << QStringList{"--list", "@list.csv"} << QByteArray("fifo")
                                                         << "list.csv: not a regular file";
#endif
    QTest::newRow("names all too short") << QStringList{"R1", "C2"} << QByteArray() << "no part names of three characters";
    QTest::newRow("nothing to fetch") << QStringList{} << QByteArray() << "no part names (give PART";
    QTest::newRow("both names and a list") << QStringList{"LM317", "--list", "@list.csv"} << QByteArray("LM317\n")
                                           << "not both";
    QTest::newRow("unknown option") << QStringList{"--bogus", "LM317"} << QByteArray() << "Unknown option 'bogus'";
}

void TestFetchCommand::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, listFile);
#ifdef Q_OS_UNIX
    if (listFile == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file(QStringLiteral("list.csv"))).constData(), 0600), 0);
    else
#endif
    if (!listFile.isEmpty())
        writeFile(file(QStringLiteral("list.csv")), listFile);
    for (QString &a : args)
        if (a.startsWith(QLatin1Char('@')))
            a = file(a.mid(1));
    const ProgramRun run = fetch(QStringList{QStringLiteral("fetch"), QStringLiteral("--report"), file(QStringLiteral("r.json"))} + args);
    QCOMPARE(run.Exit, 2);
    QFETCH(QString, message);
    QVERIFY2(run.err().contains(message), qPrintable(run.err()));
    QCOMPARE(run.err().count(QLatin1Char('\n')), 1);
    QVERIFY(run.out().isEmpty());
    const QJsonObject report = QJsonDocument::fromJson(FileBytes(file(QStringLiteral("r.json")))).object();
    QCOMPARE(report.value(QStringLiteral("exitStatus")).toInt(), 2);
    QVERIFY(report.value(QStringLiteral("error")).toString().contains(message.section(QLatin1Char('.'), 0, 0)));
    QVERIFY(filesIn(m_save).isEmpty());
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);
}

// A table list comes back whole with each row's datasheet: every row (the lines above the
// header too) and cell as read, quoted commas and line breaks kept, formulas made inert.
void TestFetchCommand::bomOutOfTable_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("expected"); // %1: the save folder

    // A distributor's cart export: a byte-order mark, every field quoted, CR LF, a header and a
    // description spanning lines, a customer reference typed as a formula.
    QTest::newRow("CSV export with a byte-order mark")
        << "cart.csv"
        << QByteArray("\xEF\xBB\xBF\"Index\",\"Quantity\",\"Manufacturer\r\nPart Number\",\"Description\",\"Customer Reference\"\r\n"
                      "\"1\",\"2\",\"VLM3021\",\"Regulator, 3 A\r\nadjustable\",\"=HYPERLINK(\"\"http://x\"\")\"\r\n"
                      "\"2\",\"1\",\"ZZZ999\",\"Op-amp, \"\"dual\"\"\",\"U7\"\r\n"
                      "\"3\",\"10\",\"\",\"Resistor 10k\",\"R1,R2\"\r\n"
                      "\"4\",\"1\",\"Q1\",\"Transistor\",\"+5V rail\"\r\n")
        << "Index,Quantity,\"Manufacturer\nPart Number\",Description,Customer Reference,Datasheet file,Datasheet state\r\n"
           "1,2,VLM3021,\"Regulator, 3 A\nadjustable\",\"'=HYPERLINK(\"\"http://x\"\")\",%1/VLM3021.pdf,saved\r\n"
           "2,1,ZZZ999,\"Op-amp, \"\"dual\"\"\",U7,,not found\r\n"
           "3,10,,Resistor 10k,\"R1,R2\",,skipped (no part number)\r\n"
           "4,1,Q1,Transistor,'+5V rail,,skipped\r\n";
    // A BOM tool's TSV: a title line above the header, a not-fitted row, a row short of cells,
    // a value where the part number is missing.
    QTest::newRow("TSV with a title, DNP and a short row")
        << "amp.tsv"
        << QByteArray("Bill of materials: amp, rev B\n\nRef\tValue\tMPN\tDNP\n"
                      "U1\tVLT0555\tVLT0555\t\nU2\tTL072\tVLC4051\tDNP\nC1\t100nF\t\t\nJ1\n"
                      "U3,U4\tdual\tVLR1117\t\n")
        << "\"Bill of materials: amp, rev B\"\r\n"
           "Ref,Value,MPN,DNP,Datasheet file,Datasheet state\r\n"
           "U1,VLT0555,VLT0555,,%1/VLT0555.pdf,saved\r\n"
           "U2,TL072,VLC4051,DNP,,skipped (not fitted)\r\n"
           "C1,100nF,,,,\"skipped (a value, not a part number)\"\r\n"
           "J1,,,,,\"skipped (no \"\"MPN\"\" cell)\"\r\n"
           "\"U3,U4\",dual,VLR1117,,%1/VLR1117-3.3.pdf,saved\r\n";
}

void TestFetchCommand::bomOutOfTable()
{
    QFETCH(QString, listName);
    QFETCH(QByteArray, list);
    QFETCH(QString, expected);
    writeFile(file(listName), list);
    const QString out = file(QStringLiteral("out/bom-out.csv"));
    QVERIFY(QDir().mkpath(file(QStringLiteral("out"))));
    const ProgramRun run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--list"),
                           file(listName), QStringLiteral("--bom-out"), out});
    QVERIFY2(run.Exit == 0 || run.Exit == 1, qPrintable(run.err()));
    const QByteArray written = FileBytes(out);
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(written.mid(3)), expected.arg(m_save));
    QCOMPARE(filesIn(file(QStringLiteral("out"))), QStringList{QStringLiteral("bom-out.csv")}); // no part file left
    QCOMPARE(FileBytes(file(listName)), list);

    // Refused before anything is fetched: a plain list has no rows to write, and the list itself
    // is never written over.
    writeFile(file(QStringLiteral("names.txt")), "VLM3021\n");
    ProgramRun refused = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--list"),
                         file(QStringLiteral("names.txt")), QStringLiteral("--bom-out"), out});
    QCOMPARE(refused.Exit, 2);
    QVERIFY2(refused.err().contains(QStringLiteral("--bom-out needs a KiCad project or a table (CSV, TSV)")), qPrintable(refused.err()));
    refused = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--list"), file(listName),
                     QStringLiteral("--bom-out"), file(listName)});
    QCOMPARE(refused.Exit, 2);
    QVERIFY2(refused.err().contains(QStringLiteral("would overwrite the parts list")), qPrintable(refused.err()));
    QCOMPARE(FileBytes(file(listName)), list);
}

// Damaged and huge lists give their readable rows, say what they skipped, and end.
void TestFetchCommand::hostileLists()
{
    const QStringList base{QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--list")};
    writeFile(file(QStringLiteral("ragged.csv")), "Ref,Qty,MPN\nU1,1\nU2,1,VLM3021\nU3,1,\"VLC4051\nU4,1,VLT0555\n");
    ProgramRun run = fetch(base + QStringList{file(QStringLiteral("ragged.csv"))});
    QCOMPARE(run.Exit, 0);
    QVERIFY2(run.err().contains(QStringLiteral("ragged.csv: line 2: 2 fields, no \"MPN\" column")), qPrintable(run.err()));
    QVERIFY(run.err().contains(QStringLiteral("ragged.csv: line 4: unclosed quote")));
    QCOMPARE(filesIn(m_save), (QStringList{"VLC4051.pdf", "VLM3021.pdf", "VLT0555.pdf"}));

    {
        QFile huge(file(QStringLiteral("huge.csv")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write("MPN,Note\nVLK2401,\""); // one 200 MB line
        const QByteArray block(1 << 20, 'n');
        for (int i = 0; i < 200; ++i)
            huge.write(block);
        huge.write("\nVLD2003,x\n");
    }
    run = fetch(base + QStringList{file(QStringLiteral("huge.csv"))});
    QCOMPARE(run.Exit, 0);
    QVERIFY(run.err().contains(QStringLiteral("huge.csv: line 2: longer than 65536 characters, skipped")));
    QVERIFY(run.out().contains(QStringLiteral("VLD2003")));

    // 100,000 names the site does not know: read and held at once, searched four at a time (a
    // whole run takes a while, the more so under the sanitizers: it is stopped once under way),
    // and every one of them in the report.
    {
        QFile list(file(QStringLiteral("long.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100000; ++i)
            list.write("ZQ" + QByteArray::number(i).rightJustified(6, '0') + "\n");
    }
#ifdef Q_OS_UNIX
    QProcess *longRun = start(base + QStringList{file(QStringLiteral("long.txt")), QStringLiteral("--report"),
                                                 file(QStringLiteral("long.json"))});
    QTRY_VERIFY_WITH_TIMEOUT(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")) >= 100, 60000);
    ::kill(pid_t(longRun->processId()), SIGINT);
    run = finish(longRun);
    QCOMPARE(run.Exit, 130);
    const QJsonObject report = QJsonDocument::fromJson(FileBytes(file(QStringLiteral("long.json")))).object();
    QCOMPARE(report.value(QStringLiteral("parts")).toArray().size(), 100000);
    const QJsonValue counts = report.value(QStringLiteral("counts"));
    QVERIFY(counts[QStringLiteral("notFound")].toInt() > 0);
    QCOMPARE(counts[QStringLiteral("notFound")].toInt() + counts[QStringLiteral("cancelled")].toInt(), 100000);
#endif
}

// What was read is said before anything is fetched; --dry-run fetches nothing; --column
// chooses the column.
void TestFetchCommand::dryRunAndColumn()
{
    writeFile(file(QStringLiteral("board.kicad_sch")),
              "(kicad_sch (version 20231120) (generator \"eeschema\")\n"
              "  (symbol (lib_id \"x:U\") (in_bom yes) (on_board yes) (dnp no)\n"
              "    (property \"Reference\" \"U1\" (at 0 0 0)) (property \"Value\" \"VLM3021\" (at 0 0 0)))\n"
              "  (symbol (lib_id \"Device:R\") (in_bom yes) (on_board yes) (dnp no)\n"
              "    (property \"Reference\" \"R1\" (at 0 0 0)) (property \"Value\" \"10k\" (at 0 0 0)))\n"
              "  (sheet (at 0 0) (size 10 10)\n"
              "    (property \"Sheetname\" \"IO\" (at 0 0 0)) (property \"Sheetfile\" \"io.kicad_sch\" (at 0 0 0)))\n"
              ")\n");
    writeFile(file(QStringLiteral("io.kicad_sch")),
              "(kicad_sch (version 20231120) (generator \"eeschema\")\n"
              "  (symbol (lib_id \"x:U\") (in_bom yes) (on_board yes) (dnp yes)\n"
              "    (property \"Reference\" \"U2\" (at 0 0 0)) (property \"Value\" \"VLC4051\" (at 0 0 0)))\n"
              ")\n");
    ProgramRun run = fetch({QStringLiteral("fetch"), QStringLiteral("--dry-run"), QStringLiteral("--list"), file(QStringLiteral("board.kicad_sch"))});
    QCOMPARE(run.Exit, 0);
    QCOMPARE(run.out(), QStringLiteral("VLM3021\tsearch\n10k\tskipped (a value, not a part number)\nVLC4051\tskipped (not fitted)\n"));
    QCOMPARE(run.err(), QStringLiteral("board.kicad_sch: KiCad schematic, 2 files, part numbers from symbol values, 1 name; "
                                     "1 not fitted, 1 value skipped\n"));
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);

    // The dry run of a list it cannot read is bad input as always.
    run = fetch({QStringLiteral("fetch"), QStringLiteral("--dry-run"), QStringLiteral("--list"), file(QStringLiteral("none.csv"))});
    QCOMPARE(run.Exit, 2);

    writeFile(file(QStringLiteral("bom.csv")), "Quote,7\nRef,MPN,Alt\nU1,ZZZ999,VLM3021\n");
    run = fetch({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("--column"), QStringLiteral("alt"),
                 QStringLiteral("--list"), file(QStringLiteral("bom.csv"))});
    QCOMPARE(run.Exit, 0);
    QVERIFY2(run.err().startsWith(QStringLiteral("bom.csv: CSV, part numbers from column \"Alt\" (header on row 2), 1 name\n")),
             qPrintable(run.err()));
    QCOMPARE(filesIn(m_save), QStringList{"VLM3021.pdf"});
    run = fetch({QStringLiteral("fetch"), QStringLiteral("--dry-run"), QStringLiteral("--column"), QStringLiteral("Second"),
                 QStringLiteral("--list"), file(QStringLiteral("bom.csv"))});
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.err().contains(QStringLiteral("no column \"Second\" in the first 30 rows. The headers found are: \"Quote\", \"7\"")),
             qPrintable(run.err()));
}

// Ctrl+C while PDFs stream in: downloads cancelled, no part file left, summary and report.
void TestFetchCommand::ctrlC()
{
#ifndef Q_OS_UNIX
    QSKIP("sends SIGINT");
#endif
    for (const char *name : {"VLM3021", "VLM3024"}) {
        DownloadRoutes::Part slow;
        slow.Pdf = DownloadRoutes::LargePdf(4 << 20, AppConfig::Current().SiteTitlePhrase);
        slow.PdfFile = DownloadRoutes::Slow(16 * 1024, 20);
        m_site->Site.Downloads->Add(QLatin1String(name), slow);
    }
    QProcess *process = start({QStringLiteral("fetch"), QStringLiteral("--save-dir"), m_save, QStringLiteral("VLM3021"),
                               QStringLiteral("VLM3024"), QStringLiteral("VLT0555"), QStringLiteral("--report"),
                               file(QStringLiteral("r.json"))});
    // Interrupted once both part files are being written.
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(m_save).filter(QStringLiteral(".part")).size(), 2, 30000);
#ifdef Q_OS_UNIX
    ::kill(pid_t(process->processId()), SIGINT);
#endif
    const ProgramRun run = finish(process);
    QCOMPARE(run.Exit, 130);
    const QStringList left = filesIn(m_save);
    QVERIFY2(left.filter(QStringLiteral(".part")).isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    QVERIFY(!left.contains(QStringLiteral("VLM3021.pdf")));
    QVERIFY(run.out().contains(QStringLiteral("cancelled")));
    const QJsonObject report = QJsonDocument::fromJson(FileBytes(file(QStringLiteral("r.json")))).object();
    QCOMPARE(report.value(QStringLiteral("cancelled")).toBool(), true);
    QCOMPARE(report.value(QStringLiteral("counts"))[QStringLiteral("cancelled")].toInt() >= 2, true);
    // A record only for what was saved.
    const auto read = ReadHistoryFile(file(QStringLiteral("History.log")));
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    for (const HistoryRecord &r : records)
        QVERIFY(QFile::exists(r.Path));
}

// A running window and two fetches at once on one data folder: every record whole, none lost.
void TestFetchCommand::sharedDataFolder()
{
    writeFile(file(QStringLiteral("Set.ini")), "0,0,0,0\r\n\"" + m_save.toUtf8() + "\"\r\n");
    writeFile(file(QStringLiteral("History.log")), m_site->HistoryLineFor(QStringLiteral("VLK2401"), m_save));
    auto *window = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window->setProcessEnvironment(env);
    window->start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("--data-dir"), m_data->path()});
    QVERIFY(window->waitForStarted());

    QProcess *first = start({QStringLiteral("fetch"), QStringLiteral("VLM3021"), QStringLiteral("VLM3024"),
                             QStringLiteral("VLR1117-3.3"), QStringLiteral("VLC4051")});
    QProcess *second = start({QStringLiteral("fetch"), QStringLiteral("VLR1117-5.0"), QStringLiteral("VLT0555"),
                              QStringLiteral("VLD2003"), QStringLiteral("VLM3021A")});
    QCOMPARE(finish(first).Exit, 0);
    QCOMPARE(finish(second).Exit, 0);
    QCOMPARE(window->state(), QProcess::Running);
    window->terminate();
    QSignalSpy(window, &QProcess::finished).wait(10000);

    const auto read = ReadHistoryFile(file(QStringLiteral("History.log")));
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    QCOMPARE(records.size(), size_t(9));
    // Every line is a whole record: as many line ends as records.
    QCOMPARE(FileBytes(file(QStringLiteral("History.log"))).count("\r\n"), 9);
    QCOMPARE(filesIn(m_save).size(), 8); // the save folder of Set.ini, as the window uses it
}

void TestFetchCommand::saveFolderFromSettings()
{
    // A Set.ini folder that is gone: the Desktop (HOME here) takes its place.
    writeFile(file(QStringLiteral("Set.ini")), "0,0,0,0\r\n\"" + file(QStringLiteral("gone/folder")).toUtf8() + "\"\r\n");
    QTemporaryDir home;
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DESKTOP_DIR"), home.filePath(QStringLiteral("Desktop")));
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("fetch"), QStringLiteral("--data-dir"), m_data->path(),
                                                  QStringLiteral("VLC4051")});
    const ProgramRun run = finish(process);
    QCOMPARE(run.Exit, 0);
    QVERIFY2(QFile::exists(home.filePath(QStringLiteral("Desktop/VLC4051.pdf"))), qPrintable(run.out()));
}

void TestFetchCommand::searchCommand()
{
    ProgramRun run = finish(start({QStringLiteral("search"), QStringLiteral("VLM302")}));
    QCOMPARE(run.Exit, 0);
    const QStringList lines = run.out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.first(), QStringLiteral("1\tVLM3021\tDual low-noise operational amplifier\t") + m_site->PageUrl(QStringLiteral("VLM3021")));

    run = finish(start({QStringLiteral("search"), QStringLiteral("ZZZ999")}));
    QCOMPARE(run.Exit, 1);
    QVERIFY(run.out().isEmpty());
    m_site->Fail(QStringLiteral("VLM3021"), 500);
    run = finish(start({QStringLiteral("search"), QStringLiteral("VLM3021")}));
    QCOMPARE(run.Exit, 1);
    QVERIFY(run.err().contains(QStringLiteral("HTTP 500")));
    run = finish(start({QStringLiteral("search"), QStringLiteral("AB")}));
    QCOMPARE(run.Exit, 2);

    run = finish(start({QStringLiteral("fetch"), QStringLiteral("--help")}));
    QCOMPARE(run.Exit, 0);
    for (const char *piece : {"--save-dir", "--again", "--report", "--list", "--data-dir", "Exit status", "130"})
        QVERIFY2(run.out().contains(QLatin1String(piece)), piece);
}

QTEST_GUILESS_MAIN(TestFetchCommand)
#include "tst_fetchcommand.moc"
