// The small projects of tests/kicad/projects, as each KiCad version writes them: what a project
// batch reads from them, and the files the link writer makes of them.
#include "kicad/projectparts.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QString fixture(const QString &name) { return QStringLiteral(VELLUMAR_SOURCE_DIR "/tests/kicad/projects/") + name; }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BatchItem saved(const QString &name, const QString &file)
{
    BatchItem item{name};
    item.State = BatchState::Saved;
    item.File = file;
    return item;
}
} // namespace

class tst_ProjectFixtures : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("symbols"); // reference:names, in the order of the files
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("notFitted");
        const QStringList modern{"U1:TL072CDR", "U2:NE5532DR", "U3:LM358DR", "U4:NE555DR", "R1:", "C1:", "U7:", "#PWR01:",
                                 "U5:LM317DCYR", "U6:LM317DCYR"};
        const QStringList names{"TL072CDR", "NE5532DR", "LM358DR", "NE555DR", "LM317DCYR"};
        QTest::newRow("KiCad 6") << "v6" << modern << names << 1;
        QTest::newRow("KiCad 7") << "v7" << modern << names << 1;
        QTest::newRow("KiCad 8") << "v8" << modern << names << 1;
        QTest::newRow("KiCad 5") << "v5" << QStringList{"U1:TL072CDR", "R1:", "U5:LM317DCYR", "U6:LM317DCYR"}
                                 << QStringList{"TL072CDR", "LM317DCYR"} << 0;
    }
    // The whole hierarchy, each placed symbol with its names; a shared part number is one name.
    void read()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, symbols);
        QFETCH(QStringList, names);
        QFETCH(int, notFitted);
        const Outcome<ProjectParts> parts = ProjectBatch::Read(fixture(project), {}, true);
        QVERIFY2(parts, qPrintable(parts.reason()));
        QCOMPARE(parts->FileOrder.size(), 2);
        QStringList got;
        for (const ProjectSymbol &s : parts->Symbols) {
            got << s.Reference + ':' + s.Names.join(';');
            QVERIFY(s.Span >= 0);
        }
        QCOMPARE(got, symbols);
        QCOMPARE(parts->List.Names, names);
        QCOMPARE(parts->List.NotFitted, notFitted);
        QCOMPARE(parts->Links.value(QStringLiteral("TL072CDR")), QStringList{"http://sheets.test/ds/TL072CDR.pdf"});
        QVERIFY(!parts->Links.contains(QStringLiteral("LM317DCYR")));
    }

    void written_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("relink");
        QTest::addColumn<QStringList>("changed"); // the files written, as expected/<name>
        for (const char *v : {"v6", "v7", "v8"}) {
            QTest::addRow("%s", v) << v << false << QStringList{"power.link.kicad_sch"};
            QTest::addRow("%s relink", v) << v << true << QStringList{"amp.relink.kicad_sch", "power.link.kicad_sch"};
        }
        QTest::newRow("v5") << "v5" << false << QStringList{"power.link.sch"};
    }
    // Byte for byte the file the editor would have written with those values; the root is
    // left alone when only its web links could change.
    void written()
    {
        QFETCH(QString, project);
        QFETCH(bool, relink);
        QFETCH(QStringList, changed);
        const Outcome<ProjectParts> parts = ProjectBatch::Read(fixture(project), {}, true);
        QVERIFY(parts);
        const QString folder = parts->Project.DatasheetFolder();
        QList<BatchItem> items;
        for (const QString &name : parts->List.Names)
            items << saved(name, folder + '/' + name + ".pdf");
        const QList<FileLinks> plans = ProjectBatch::Plan(*parts, items, {relink, folder});
        QCOMPARE(plans.size(), changed.size());
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const QByteArray expected = bytesOf(fixture(project + "/expected/" + changed.at(i)));
            QVERIFY(!expected.isEmpty());
            QCOMPARE(SchematicLinks::Apply(parts->Files[plans.at(i).File], plans.at(i).Changes), expected);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ProjectFixtures)
#include "tst_projectfixtures.moc"
