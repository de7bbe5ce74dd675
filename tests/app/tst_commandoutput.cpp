// What the window-less commands write and where: report paths that are not plain files, text
// from the site or a list that holds terminal controls, a data folder with odd files in it.
#include "batchsite.h"
#include "commandfolders.h"
#include "filebytes.h"
#include "pdffixtures.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A part number as a hostile site or list would write it: it sets the terminal's title, clears
// the screen, and opens a C1 control sequence.
const QString HostileName = QStringLiteral("VLX1\x1b]0;pwned\x07\x1b[2J\u009b31m");

// The first control character other than a tab or a line break, or 0 when there is none.
char16_t firstControl(const QByteArray &bytes)
{
    for (const QChar c : QString::fromUtf8(bytes)) {
        const char16_t u = c.unicode();
        if (u != u'\t' && u != u'\n' && (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f)))
            return u;
    }
    return 0;
}

bool isFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}
} // namespace

class TestCommandOutput : public CommandFolders {
    Q_OBJECT
private slots:
    void init();
    void reportTargets_data();
    void reportTargets();
    void reportThatIsTheListIsRefused_data();
    void reportThatIsTheListIsRefused();
    void controlCharactersAreNeverPrinted();
    void dataFilesThatArePipes_data();
    void dataFilesThatArePipes();
    void missingDataFolderIsCreatedAloud_data();
    void missingDataFolderIsCreatedAloud();

private:
    ProgramRun run(const QStringList &args, const QByteArray &input = {})
    {
        return RunProgram(QStringLiteral(VELLUMAR_PROGRAM), args, QProcessEnvironment::systemEnvironment(), input);
    }
    QStringList fetchArgs() const
    {
        return {QStringLiteral("fetch"), QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("--save-dir"), m_save};
    }
};

void TestCommandOutput::init()
{
    QVERIFY(startSiteAndFolders());
}

// A report onto something that is not a plain file is written in place or refused, never
// replaced by a file; a report that cannot be written makes the run a failure (exit 2), the
// summary still printed.
void TestCommandOutput::reportTargets_data()
{
    QTest::addColumn<QString>("target"); // made by the test; see below
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("message");

    QTest::newRow("a named pipe being read") << "pipe read" << 0 << "";
    QTest::newRow("a named pipe nobody reads") << "pipe" << 2 << "a named pipe that nothing reads from";
    QTest::newRow("/dev/null") << "/dev/null" << 0 << "";
    QTest::newRow("/dev/stdout") << "/dev/stdout" << 0 << "";
    QTest::newRow("a loop of links") << "loop" << 2 << "Too many levels of symbolic links";
    QTest::newRow("a folder") << "folder" << 2 << "a folder, not a file";
    QTest::newRow("in a missing folder") << "missing/r.csv" << 2 << "missing/r.csv";
}

void TestCommandOutput::reportTargets()
{
#ifndef Q_OS_UNIX
    QSKIP("pipes, devices and links of a Unix system");
#else
    QFETCH(QString, target);
    QString path = target.startsWith(QLatin1Char('/')) ? target : file(target);
    int reader = -1;
    if (target.startsWith(QLatin1String("pipe"))) {
        path = file(QStringLiteral("report.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (target == QLatin1String("pipe read"))
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    } else if (target == QLatin1String("loop")) {
        QVERIFY(QFile::link(file(QStringLiteral("b")), file(QStringLiteral("loop"))));
        QVERIFY(QFile::link(file(QStringLiteral("loop")), file(QStringLiteral("b"))));
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    struct stat before {};
    ::lstat(QFile::encodeName(path).constData(), &before);

    const ProgramRun result = run(fetchArgs() + QStringList{QStringLiteral("VLM3021"), QStringLiteral("--report"), path});
    QTEST(result.Exit, "exit");
    QFETCH(QString, message);
    QVERIFY2(result.err().contains(message), result.Err.constData());
    QVERIFY2(result.out().contains(QStringLiteral("VLM3021")), result.Out.constData()); // the summary
    QVERIFY(QFile::exists(QDir(m_save).filePath(QStringLiteral("VLM3021.pdf"))));

    // Whatever stood at the path is still what it was.
    struct stat after {};
    ::lstat(QFile::encodeName(path).constData(), &after);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(after.st_ino, before.st_ino);
    if (reader >= 0) {
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        QVERIFY(n > 0);
        QVERIFY(QByteArray(buffer, int(n)).startsWith("\xEF\xBB\xBFName,Match,State"));
    }
    if (target == QLatin1String("/dev/stdout"))
        QVERIFY(result.Out.contains("\xEF\xBB\xBFName,Match,State"));
#endif
}

void TestCommandOutput::reportThatIsTheListIsRefused_data()
{
    QTest::addColumn<QString>("reportName");
    QTest::newRow("the same path") << "bom.csv";
    QTest::newRow("a link to the list") << "link.csv";
    QTest::newRow("a bad option besides") << "bom.csv";
}

void TestCommandOutput::reportThatIsTheListIsRefused()
{
    QFETCH(QString, reportName);
    const QByteArray list = "MPN\r\nVLM3021\r\n";
    QVERIFY(WriteFileBytes(file(QStringLiteral("bom.csv")), list));
    QVERIFY(QFile::link(file(QStringLiteral("bom.csv")), file(QStringLiteral("link.csv"))));
    QStringList args = fetchArgs() + QStringList{QStringLiteral("--list"), file(QStringLiteral("bom.csv")),
                                                 QStringLiteral("--report"), file(reportName)};
    if (QByteArray(QTest::currentDataTag()).contains("bad option"))
        args << QStringLiteral("--bogus");
    const ProgramRun result = run(args);
    QCOMPARE(result.Exit, 2);
    QCOMPARE(FileBytes(file(QStringLiteral("bom.csv"))), list);
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);
    QVERIFY(QDir(m_save).isEmpty());
}

// Every place a command prints text it did not write itself.
void TestCommandOutput::controlCharactersAreNeverPrinted()
{
    m_site->Answer(QStringLiteral("VLX"), {{1, HostileName, QStringLiteral("Amplifier\x1b[31m red\u0085")}});
    ProgramRun result = run({QStringLiteral("search"), QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("VLX")});
    QCOMPARE(result.Exit, 0);
    QVERIFY2(result.out().startsWith(QStringLiteral("1\tVLX1?]0;pwned??[2J?31m\tAmplifier?[31m red?\t")), result.Out.constData());
    QCOMPARE(firstControl(result.Out), char16_t(0));

    // The progress lines, the table and the counts of a fetch: names given and part numbers found.
    m_site->Answer(HostileName, {{1, HostileName, QStringLiteral("x")}});
    result = run(fetchArgs() + QStringList{HostileName, QStringLiteral("ZZZ\x1b[2J999")});
    QVERIFY2(result.err().contains(QStringLiteral("VLX1?]0;pwned??[2J?31m")), result.Err.constData());
    QVERIFY(result.out().contains(QStringLiteral("ZZZ?[2J999")));
    QCOMPARE(firstControl(result.Out), char16_t(0));
    QCOMPARE(firstControl(result.Err), char16_t(0));

    // A datasheet whose file name holds the controls, found by its words.
    QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLY\x1b]0;x\x07.pdf")), {QStringLiteral("quietword")}));
    result = run({QStringLiteral("find"), QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("--save-dir"), m_save,
                  QStringLiteral("quietword")});
    QCOMPARE(result.Exit, 0);
    QVERIFY2(result.out().contains(QStringLiteral("VLY?]0;x?.pdf\t1\t")), result.Out.constData());
    QCOMPARE(firstControl(result.Out), char16_t(0));
    QCOMPARE(firstControl(result.Err), char16_t(0));
}

// A pipe in place of one of the data folder's files: the command says what the window says
// about it, and goes on without opening it.
void TestCommandOutput::dataFilesThatArePipes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    for (const char *name : {"Config.ini", "Set.ini", "History.log"}) {
        // Without Config.ini the site would be the built-in one: nothing is searched then.
        const bool siteKnown = qstrcmp(name, "Config.ini") != 0;
        QTest::addRow("%s, fetch", name) << name << QStringList{"fetch", siteKnown ? "ZZZ999" : "AB"} << (siteKnown ? 1 : 2);
        if (siteKnown)
            QTest::addRow("%s, search", name) << name << QStringList{"search", "ZZZ999"} << 1;
        QTest::addRow("%s, find", name) << name << QStringList{"find", "quietword"} << 1;
    }
}

void TestCommandOutput::dataFilesThatArePipes()
{
#ifndef Q_OS_UNIX
    QSKIP("named pipes");
#else
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    const QString path = file(name);
    QFile::remove(path);
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    args.insert(1, QStringLiteral("--data-dir"));
    args.insert(2, m_data->path());
    if (args.first() != QLatin1String("search"))
        args.insert(3, QStringLiteral("--save-dir")), args.insert(4, m_save);
    const ProgramRun result = run(args);
    QTEST(result.Exit, "exit");
    const QString expected = QStringLiteral("%1 不是普通文件").arg(QDir::toNativeSeparators(path));
    QVERIFY2(result.err().contains(expected), result.Err.constData());
    QVERIFY(isFifo(path));
#endif
}

// A mistyped --data-dir is not made silently. (search reads the folder as fetch does; run here it
// would search the built-in site, which is not on this machine.)
void TestCommandOutput::missingDataFolderIsCreatedAloud_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("fetch") << QStringList{"fetch", "AB"};
    QTest::newRow("find") << QStringList{"find", "quietword"};
}

void TestCommandOutput::missingDataFolderIsCreatedAloud()
{
    QFETCH(QStringList, args);
    const QString folder = file(QStringLiteral("new/data"));
    ProgramRun result = run(QStringList{args.first(), QStringLiteral("--data-dir"), folder} + args.mid(1));
    QVERIFY2(result.err().contains(QStringLiteral("created data folder ") + QDir::toNativeSeparators(folder)),
             result.Err.constData());
    QVERIFY(QFileInfo(folder).isDir());
    // Once there, nothing more is said about it.
    result = run(QStringList{args.first(), QStringLiteral("--data-dir"), folder} + args.mid(1));
    QVERIFY2(!result.err().contains(QStringLiteral("created data folder")), result.Err.constData());
}

QTEST_MAIN(TestCommandOutput) // the PDF fixture draws its text
#include "tst_commandoutput.moc"
