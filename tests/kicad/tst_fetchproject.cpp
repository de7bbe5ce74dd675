// `vellumar fetch PROJECT` as a process against the local site, over the small KiCad projects
// of tests/kicad/projects: the symbols' own links first, the datasheets folder, the links
// written back byte for byte, and the schematics that must not be touched.
#include "kicadprojects.h"
#include "programrun.h"

#include "history/historyfile.h"
#include "kicad/projectparts.h"
#include "library/libraryfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

QStringList pdfsIn(const QString &folder) { return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
} // namespace

class TestFetchProject : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wholeProject_data();
    void wholeProject();
    void refused_data();
    void refused();
    void killedWhileWriting();
    void findSearchesTheDatasheetsFolder();

private:
    // The fixture copied into the temporary folder, its web links pointed at the test site.
    QString copyProject(const QString &version);
    QByteArray expected(const QString &path) const; // a fixture file, links pointed at the site
    QProcess *start(const QStringList &args);
    ProgramRun finish(QProcess *process);

    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

void TestFetchProject::init()
{
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("data")));
    QVERIFY(WriteFileBytes(m_dir->filePath(QStringLiteral("data/Config.ini")), m_site->ConfigIni()));
    KicadProjects::Serve(*m_site);
}

QByteArray TestFetchProject::expected(const QString &path) const { return KicadProjects::Expected(path, *m_site); }

QString TestFetchProject::copyProject(const QString &version)
{
    m_project = m_dir->filePath(QStringLiteral("project-") + version);
    [&] { QVERIFY(KicadProjects::Copy(version, m_project, *m_site)); }();
    return m_project;
}

QProcess *TestFetchProject::start(const QStringList &args)
{
    auto *process = new QProcess(this);
    StartProgram(*process, QStringLiteral(VELLUMAR_PROGRAM),
                 QStringList{QStringLiteral("fetch"), QStringLiteral("--data-dir"), m_dir->filePath(QStringLiteral("data"))} + args);
    return process;
}

ProgramRun TestFetchProject::finish(QProcess *process)
{
    // The site answers from this event loop, which FinishProgram keeps running.
    const ProgramRun run = FinishProgram(*process);
    process->deleteLater();
    return run;
}

void TestFetchProject::wholeProject_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("given"); // how the project is named: file, folder or root schematic
    QTest::addColumn<bool>("relink");
    QTest::addColumn<QString>("root");  // the root schematic, written: expected/<name>; empty: untouched
    QTest::addColumn<QString>("sheet");
    QTest::newRow("KiCad 6, project file") << "v6" << "amp.kicad_pro" << false << "" << "power.link.kicad_sch";
    QTest::newRow("KiCad 7, folder") << "v7" << "" << false << "" << "power.link.kicad_sch";
    QTest::newRow("KiCad 8, root schematic") << "v8" << "amp.kicad_sch" << false << "" << "power.link.kicad_sch";
    QTest::newRow("KiCad 8, relink") << "v8" << "amp.kicad_pro" << true << "amp.relink.kicad_sch" << "power.link.kicad_sch";
    QTest::newRow("KiCad 5") << "v5" << "amp.pro" << false << "" << "power.link.sch";
}

void TestFetchProject::wholeProject()
{
    QFETCH(QString, version);
    QFETCH(QString, given);
    QFETCH(bool, relink);
    QFETCH(QString, root);
    QFETCH(QString, sheet);
    const QString project = copyProject(version);
    const QString ext = version == "v5" ? ".sch" : ".kicad_sch";
    const QByteArray rootBefore = FileBytes(project + "/amp" + ext);
    const QByteArray sheetBefore = FileBytes(project + "/power" + ext);
    const ProgramRun run = finish(start({relink ? "--relink" : "--link", given.isEmpty() ? project : project + '/' + given}));
    QVERIFY2(run.Exit == 0, qPrintable(run.err() + run.out()));

    const QString folder = project + "/datasheets";
    const QStringList want = version == "v5" ? QStringList{"LM317DCYR.pdf", "TL072CDR.pdf"}
                                             : QStringList{"LM317DCYR.pdf", "LM358DR.pdf", "NE5532DR.pdf", "TL072CDR.pdf"};
    QCOMPARE(pdfsIn(folder), want);
    // The links, and only they, changed; the backup is the file as it was.
    QCOMPARE(FileBytes(project + "/power" + ext), expected(version + "/expected/" + sheet));
    QCOMPARE(FileBytes(project + "/power" + ext + ".vellumar-bak"), sheetBefore);
    if (root.isEmpty()) {
        QCOMPARE(FileBytes(project + "/amp" + ext), rootBefore);
        QVERIFY(!QFileInfo::exists(project + "/amp" + ext + ".vellumar-bak"));
    } else {
        QCOMPARE(FileBytes(project + "/amp" + ext), expected(version + "/expected/" + root));
    }
    QVERIFY2(run.err().contains(QStringLiteral("power%1: 2 datasheet links written").arg(ext)), qPrintable(run.err()));

    // The summary tells how each part was found.
    const QString base = m_site->Site.Site.BaseUrl();
    QVERIFY2(run.out().contains(QRegularExpression("TL072CDR .*saved .*TL072CDR.pdf \\(from its link\\)")), qPrintable(run.out()));
    if (version != "v5") {
        QVERIFY(run.out().contains(QRegularExpression("NE5532DR .*saved .*\\(link gave no PDF; found on the site\\)")));
        QVERIFY(run.out().contains(QRegularExpression("LM358DR .*saved .*\\(link: HTTP 404; found on the site\\)")));
        QVERIFY(run.out().contains(QRegularExpression("NE555DR .*already have .*docs/NE555DR.pdf \\(linked in the schematic\\)")));
    }
    // One download for the part two symbols share; the linked file's record names its link.
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), version == "v5" ? 1 : 3);
    const auto history = ReadHistoryFile(m_dir->filePath(QStringLiteral("data/History.log")));
    QVERIFY(history);
    QStringList pages;
    for (const HistoryRecord &r : *history)
        pages << r.Url;
    QCOMPARE(pages.size(), want.size());
    QVERIFY(pages.contains(base + "/ds/TL072CDR.pdf"));

    // Read again, the project gives the same parts, now with their files.
    const Outcome<ProjectParts> again = ProjectBatch::Read(project, {}, true);
    QVERIFY(again);
    QCOMPARE(again->LocalFiles.value(QStringLiteral("LM317DCYR")), folder + "/LM317DCYR.pdf");
    QCOMPARE(again->List.Names.size(), version == "v5" ? 2 : 5);
}

// A schematic open in the editor, or changed while the batch ran, is left as it is; the
// summary says why and the exit status is 1.
void TestFetchProject::refused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open in the editor") << "lock" << "power.kicad_sch: open in the schematic editor (~power.kicad_sch.lck beside it)";
    QTest::newRow("changed while fetching") << "change" << "power.kicad_sch: changed since it was read: not written";
}

void TestFetchProject::refused()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString project = copyProject(QStringLiteral("v8"));
    const QString sheet = project + "/power.kicad_sch";
    if (fault == "lock")
        QVERIFY(WriteFileBytes(project + "/~power.kicad_sch.lck", "{\"hostname\":\"bench\",\"username\":\"eng\"}"));
    QByteArray onDisk = FileBytes(sheet);
    if (fault == "change") {
        // The user saves the sheet in the editor while the searches run.
        onDisk.replace("(paper \"A4\")", "(paper \"A3\")");
        connect(&m_site->Site.Site, &TestSite::requestReceived, this,
                [&](const QString &path) {
                    if (path == QLatin1String("/view.jsp"))
                        WriteFileBytes(sheet, onDisk);
                });
    }
    const ProgramRun run = finish(start({QStringLiteral("--link"), project}));
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.err().contains(reason), qPrintable(run.err()));
    QCOMPARE(FileBytes(sheet), onDisk);
    QVERIFY(!QFileInfo::exists(sheet + ".vellumar-bak"));
    QCOMPARE(pdfsIn(project + "/datasheets").size(), 4); // the datasheets are saved all the same
}

#ifdef Q_OS_UNIX
// Killed while the links are written: the schematic is either the old file or the new one, whole,
// and the backup is the old file.
void TestFetchProject::killedWhileWriting()
{
    const QString project = copyProject(QStringLiteral("v8"));
    const QString sheet = project + "/power.kicad_sch";
    // A sheet large enough that writing it takes a while: a long note on it.
    QByteArray before = FileBytes(sheet);
    before.insert(before.lastIndexOf(')'), "\t(text \"" + QByteArray(48 << 20, 'n') + "\"\n\t\t(at 50.8 30.48 0)\n\t)\n");
    QVERIFY(WriteFileBytes(sheet, before));
    QByteArray linked = before;
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = i == 0 ? linked.indexOf("(property \"Datasheet\" \"~\"") : linked.indexOf("(property \"Datasheet\" \"\"");
        QVERIFY(at > 0);
        const qsizetype quote = at + QByteArray("(property \"Datasheet\" ").size();
        linked.replace(quote, i == 0 ? 3 : 2, "\"${KIPRJMOD}/datasheets/LM317DCYR.pdf\"");
    }
    QProcess *process = start({QStringLiteral("--link"), project});
    // The backup is whole before the sheet is touched: kill the moment it is there.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sheet + ".vellumar-bak") || process->state() == QProcess::NotRunning, 60000);
    ::kill(pid_t(process->processId()), SIGKILL);
    const ProgramRun run = finish(process);
    QCOMPARE(FileBytes(sheet + ".vellumar-bak"), before);
    const QByteArray now = FileBytes(sheet);
    QVERIFY2(now == before || now == linked, "the sheet is neither the old file nor the new one");
    // No stray temporary file where the user looks.
    QStringList others = QDir(project).entryList(QDir::Files);
    others.removeAll(QStringLiteral("power.kicad_sch.vellumar-bak"));
    QCOMPARE(others, (QStringList{"amp.kicad_pro", "amp.kicad_sch", "power.kicad_sch"}));
    Q_UNUSED(run);
}
#else
void TestFetchProject::killedWhileWriting() { QSKIP("a kill needs a POSIX signal"); }
#endif

// The datasheets folder a project's fetch saved into is the library's too: `vellumar find`
// searches it beside the save folder, by the words inside the PDF saved there.
void TestFetchProject::findSearchesTheDatasheetsFolder()
{
    const QString project = copyProject(QStringLiteral("v8"));
    const QString scratch = m_dir->filePath(QStringLiteral("scratch.pdf"));
    QVERIFY(PdfFixtures::WriteTextPdf(scratch, {QStringLiteral("TL072CDR low-noise JFET-input operational amplifier")}));
    m_site->Site.Site.RouteStatic(QStringLiteral("/ds/TL072CDR.pdf"), FileBytes(scratch), "application/pdf");
    QVERIFY(QFile::remove(scratch));
    ProgramRun run = finish(start({project}));
    QVERIFY2(run.Exit == 0, qPrintable(run.err() + run.out()));
    const QString saved = QDir(project + QStringLiteral("/datasheets")).absoluteFilePath(QStringLiteral("TL072CDR.pdf"));
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(LibraryFolders::Read(m_dir->filePath(QStringLiteral("data/Library.db"))),
             QStringList{QDir(project + QStringLiteral("/datasheets")).absolutePath()});

    const QString save = m_dir->filePath(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(save));
    QProcess *find = new QProcess(this);
    find->start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("find"), QStringLiteral("--data-dir"), m_dir->filePath(QStringLiteral("data")),
                                                    QStringLiteral("--save-dir"), save, QStringLiteral("jfet")});
    run = finish(find);
    QVERIFY2(run.Exit == 0, qPrintable(run.err() + run.out()));
    QVERIFY2(run.out().startsWith(saved + QStringLiteral("\t1\t")), qPrintable(run.out()));
    QCOMPARE(run.out().count(QLatin1Char('\n')), 1);
}

QTEST_MAIN(TestFetchProject)
#include "tst_fetchproject.moc"
