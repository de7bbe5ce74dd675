#include "kicad/datasheetlink.h"
#include "kicad/kicadproject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// As the project editor writes it: most of the settings left out, the variables kept.
const QByteArray ProjectJson = R"({
  "board": {
    "design_settings": {}
  },
  "meta": {
    "filename": "amp.kicad_pro",
    "version": 1
  },
  "schematic": {
    "legacy_lib_dir": "",
    "legacy_lib_list": []
  },
  "sheets": [
    [
      "6f1b0c2e-55d4-4a4c-9d61-2f1f3c4b8a10",
      ""
    ]
  ],
  "text_variables": {
    "DOCS": "${KIPRJMOD}/docs",
    "VENDOR": "/opt/vendor-sheets",
    "REV": "B"
  }
}
)";
} // namespace

class tst_KicadProject : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_project; // <tmp>/amp

private slots:
    void initTestCase()
    {
        m_project = m_dir.filePath(QStringLiteral("amp"));
        write(m_project + "/amp.kicad_pro", ProjectJson);
        write(m_project + "/amp.kicad_sch", "(kicad_sch (version 20211123) (generator eeschema)\n)\n");
        write(m_project + "/docs/tl072.pdf", "%PDF-1.4\n%%EOF\n");
        write(m_project + "/docs/notes.txt", "not a datasheet\n");
    }

    void open_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("project file") << "amp/amp.kicad_pro";
        QTest::newRow("folder") << "amp";
        QTest::newRow("root schematic") << "amp/amp.kicad_sch";
    }
    void open()
    {
        QFETCH(QString, given);
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_dir.filePath(given));
        QVERIFY2(project, qPrintable(project.reason()));
        QCOMPARE(project->Folder, m_project);
        QCOMPARE(project->ProjectFile, m_project + "/amp.kicad_pro");
        QCOMPARE(project->RootSchematic, m_project + "/amp.kicad_sch");
        QCOMPARE(project->TextVariables.value(QStringLiteral("REV")), QStringLiteral("B"));
        QCOMPARE(project->DatasheetFolder(), m_project + "/datasheets");
    }

    void refused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing there") << "r1" << QStringList{} << "r1/none.kicad_pro" << "no such file";
        QTest::newRow("no project in folder") << "r2" << QStringList{"r2/a.txt"} << "r2" << "no KiCad project";
        QTest::newRow("two projects, neither named like the folder")
            << "r3" << QStringList{"r3/a.kicad_pro", "r3/b.kicad_pro"} << "r3" << "several projects (a.kicad_pro, b.kicad_pro)";
        QTest::newRow("root schematic missing") << "r4" << QStringList{"r4/x.kicad_pro"} << "r4/x.kicad_pro"
                                                << "root schematic x.kicad_sch is missing";
        QTest::newRow("broken JSON") << "r5" << QStringList{"r5/x.kicad_pro=", "r5/x.kicad_sch"} << "r5/x.kicad_pro"
                                     << "not a KiCad project file";
        QTest::newRow("a list, not a project") << "r6" << QStringList{"r6/bom.csv"} << "r6/bom.csv" << "not a KiCad project";
    }
    void refused()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QString, given);
        QFETCH(QString, message);
        QDir(m_dir.filePath(folder)).mkpath(QStringLiteral("."));
        for (QString file : files) {
            const bool broken = file.endsWith('=');
            file.remove('=');
            write(m_dir.filePath(file), broken ? "{\"meta\": " : "{}");
        }
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_dir.filePath(given));
        QVERIFY(!project);
        QVERIFY2(project.reason().contains(message), qPrintable(project.reason()));
    }

    void folderPrefersProjectNamedLikeIt()
    {
        const QString folder = m_dir.filePath(QStringLiteral("board"));
        write(folder + "/board.kicad_pro", "{}");
        write(folder + "/board.kicad_sch", "(kicad_sch)");
        write(folder + "/board-old.kicad_pro", "{}");
        const Outcome<KicadProject> project = KicadProjectReader::Open(folder);
        QVERIFY2(project, qPrintable(project.reason()));
        QCOMPARE(QFileInfo(project->ProjectFile).fileName(), QStringLiteral("board.kicad_pro"));
    }

    void schematicWithoutProjectFile()
    {
        write(m_dir.filePath("loose/power.kicad_sch"), "(kicad_sch)");
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_dir.filePath("loose/power.kicad_sch"));
        QVERIFY2(project, qPrintable(project.reason()));
        QVERIFY(project->ProjectFile.isEmpty());
        QCOMPARE(project->Folder, m_dir.filePath("loose"));
    }

    void legacyProject()
    {
        write(m_dir.filePath("old/old.pro"), "update=22/05/2015 07:44:53\nversion=1\n[eeschema]\n");
        write(m_dir.filePath("old/old.sch"), "EESchema Schematic File Version 4\n");
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_dir.filePath("old"));
        QVERIFY2(project, qPrintable(project.reason()));
        QCOMPARE(project->RootSchematic, m_dir.filePath("old/old.sch"));
        QVERIFY(project->TextVariables.isEmpty());
    }

#ifdef Q_OS_UNIX
    // A pipe named like a project must not block the reader.
    void projectFileIsPipe()
    {
        QDir().mkpath(m_dir.filePath("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe/p.kicad_pro")).constData(), 0600), 0);
        write(m_dir.filePath("pipe/p.kicad_sch"), "(kicad_sch)");
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_dir.filePath("pipe/p.kicad_pro"));
        QVERIFY(!project);
    }
#endif

    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded"); // @ stands for the project folder
        QTest::newRow("project folder") << "${KIPRJMOD}/datasheets/a.pdf" << "@/datasheets/a.pdf";
        QTest::newRow("project dir name") << "${KICAD_PROJECT_DIR}/a.pdf" << "@/a.pdf";
        QTest::newRow("text variable") << "${VENDOR}/lm317.pdf" << "/opt/vendor-sheets/lm317.pdf";
        QTest::newRow("variable using a variable") << "${DOCS}/tl072.pdf" << "@/docs/tl072.pdf";
        QTest::newRow("environment") << "${VELLUMAR_TEST_SHEETS}/x.pdf" << "/srv/sheets/x.pdf";
        QTest::newRow("project before environment") << "${REV}" << "B";
        QTest::newRow("unknown left") << "${NOWHERE}/x.pdf" << "${NOWHERE}/x.pdf";
        QTest::newRow("two in one") << "${VENDOR}-${REV}" << "/opt/vendor-sheets-B";
        QTest::newRow("loop ends") << "${LOOP}" << "${LOOP}";
        QTest::newRow("no variable") << "plain" << "plain";
    }
    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        Outcome<KicadProject> project = KicadProjectReader::Open(m_project);
        QVERIFY(project);
        project->Environment.insert(QStringLiteral("VELLUMAR_TEST_SHEETS"), QStringLiteral("/srv/sheets"));
        project->Environment.insert(QStringLiteral("REV"), QStringLiteral("from the environment"));
        project->TextVariables.insert(QStringLiteral("LOOP"), QStringLiteral("${LOOP}"));
        QCOMPARE(project->Expand(text), expanded.replace('@', m_project));
    }

    void datasheetFolderMade()
    {
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_project);
        QVERIFY(project);
        const Outcome<QString> folder = KicadProjectReader::MakeDatasheetFolder(*project);
        QVERIFY2(folder, qPrintable(folder.reason()));
        QVERIFY(QFileInfo(*folder).isDir());
        write(m_dir.filePath("blocked/blocked.kicad_pro"), "{}");
        write(m_dir.filePath("blocked/blocked.kicad_sch"), "(kicad_sch)");
        write(m_dir.filePath("blocked/datasheets"), "a file where the folder would go");
        const Outcome<KicadProject> blocked = KicadProjectReader::Open(m_dir.filePath("blocked"));
        QVERIFY(blocked);
        QVERIFY(!KicadProjectReader::MakeDatasheetFolder(*blocked));
    }

    void classify_data()
    {
        using K = DatasheetLink::Kind;
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("path"); // @ stands for the project folder
        QTest::newRow("empty") << "" << int(K::None) << QStringList{} << "";
        QTest::newRow("tilde") << "~" << int(K::None) << QStringList{} << "";
        QTest::newRow("tilde with blanks") << " ~ " << int(K::None) << QStringList{} << "";
        QTest::newRow("https") << "https://example.com/ds/lm317.pdf" << int(K::Web)
                               << QStringList{"https://example.com/ds/lm317.pdf"} << "";
        QTest::newRow("http upper case") << "HTTP://example.com/a.pdf" << int(K::Web) << QStringList{"http://example.com/a.pdf"} << "";
        QTest::newRow("space encoded") << "https://example.com/my sheet.pdf" << int(K::Web)
                                       << QStringList{"https://example.com/my%20sheet.pdf"} << "";
        QTest::newRow("bare www, https first") << "www.example.com/resource/l78.pdf" << int(K::Web)
                                               << QStringList{"https://www.example.com/resource/l78.pdf",
                                                              "http://www.example.com/resource/l78.pdf"} << "";
        QTest::newRow("file scheme") << "file:///home/u/ds.pdf" << int(K::Refused) << QStringList{} << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << int(K::Refused) << QStringList{} << "";
        QTest::newRow("ftp") << "ftp://example.com/a.pdf" << int(K::Refused) << QStringList{} << "";
        QTest::newRow("http without host") << "http:///a.pdf" << int(K::Refused) << QStringList{} << "";
        QTest::newRow("control character") << "https://example.com/a\x01.pdf" << int(K::Refused) << QStringList{} << "";
        QTest::newRow("project PDF") << "${KIPRJMOD}/docs/tl072.pdf" << int(K::LocalPdf) << QStringList{} << "@/docs/tl072.pdf";
        QTest::newRow("variable PDF") << "${DOCS}/tl072.pdf" << int(K::LocalPdf) << QStringList{} << "@/docs/tl072.pdf";
        QTest::newRow("relative PDF") << "docs/tl072.pdf" << int(K::LocalPdf) << QStringList{} << "@/docs/tl072.pdf";
        QTest::newRow("absolute PDF") << "@/docs/tl072.pdf" << int(K::LocalPdf) << QStringList{} << "@/docs/tl072.pdf";
        QTest::newRow("missing") << "${KIPRJMOD}/docs/gone.pdf" << int(K::Local) << QStringList{} << "@/docs/gone.pdf";
        QTest::newRow("not a PDF") << "${KIPRJMOD}/docs/notes.txt" << int(K::Local) << QStringList{} << "@/docs/notes.txt";
        QTest::newRow("a folder") << "${KIPRJMOD}/docs" << int(K::Local) << QStringList{} << "@/docs";
        QTest::newRow("drive letter is a path") << "C:/sheets/a.pdf" << int(K::Local) << QStringList{} << "@/C:/sheets/a.pdf";
    }
    void classify()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(QStringList, urls);
        QFETCH(QString, path);
        const Outcome<KicadProject> project = KicadProjectReader::Open(m_project);
        QVERIFY(project);
        const DatasheetLink link = DatasheetLinks::Classify(value.replace('@', m_project), *project);
        QCOMPARE(int(link.Type), kind);
        QCOMPARE(link.Urls, urls);
#ifdef Q_OS_WIN
        if (QTest::currentDataTag() == QLatin1String("drive letter is a path"))
            return;
#endif
        QCOMPARE(link.Path, path.replace('@', m_project));
        QCOMPARE(link.Reason.isEmpty(), kind == int(DatasheetLink::Kind::None) || kind == int(DatasheetLink::Kind::Web)
                                            || kind == int(DatasheetLink::Kind::LocalPdf));
    }
};

QTEST_GUILESS_MAIN(tst_KicadProject)
#include "tst_kicadproject_core.moc"
