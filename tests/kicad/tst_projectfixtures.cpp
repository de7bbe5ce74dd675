// The small projects of tests/kicad/projects, as each KiCad version writes them: the places of
// their Datasheet fields, and the files the link writer makes of them.
#include "kicad/schematiclinks.h"

#include <QFile>
#include <QTest>

namespace {
QString fixture(const QString &name) { return QStringLiteral(VELLUMAR_SOURCE_DIR "/tests/kicad/projects/") + name; }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_ProjectFixtures : public QObject {
    Q_OBJECT
private slots:
    void datasheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("references");
        const QStringList root{"U1", "U2", "U3", "U4", "R1", "C1", "U7", "#PWR01"};
        for (const char *v : {"v6", "v7", "v8"}) {
            QTest::addRow("%s root", v) << QStringLiteral("%1/amp.kicad_sch").arg(v) << root;
            QTest::addRow("%s sheet", v) << QStringLiteral("%1/power.kicad_sch").arg(v) << QStringList{"U5", "U6"};
        }
        QTest::newRow("v5 root") << "v5/amp.sch" << QStringList{"U1", "R1"};
        QTest::newRow("v5 sheet") << "v5/power.sch" << QStringList{"U5", "U6"};
    }
    // Placed symbols only: the library copies' own Datasheet values are never among them.
    void datasheets()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, references);
        const Outcome<SchematicFile> read = SchematicLinks::Read(fixture(file));
        QVERIFY2(read, qPrintable(read.reason()));
        QStringList got;
        for (const DatasheetSpan &span : read->Datasheets) {
            got << span.Reference;
            QVERIFY(!span.Value.contains(QLatin1String("/library/")));
        }
        QCOMPARE(got, references);
    }

    void written_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("references"); // the symbols given a link
        QTest::addColumn<QStringList>("files");
        for (const char *v : {"v6", "v7", "v8"}) {
            QTest::addRow("%s sheet", v) << QStringLiteral("%1/power.kicad_sch").arg(v)
                                         << QStringLiteral("%1/expected/power.link.kicad_sch").arg(v) << QStringList{"U5", "U6"}
                                         << QStringList{"LM317DCYR.pdf", "LM317DCYR.pdf"};
            QTest::addRow("%s root, web links replaced", v)
                << QStringLiteral("%1/amp.kicad_sch").arg(v) << QStringLiteral("%1/expected/amp.relink.kicad_sch").arg(v)
                << QStringList{"U1", "U2", "U3"} << QStringList{"TL072CDR.pdf", "NE5532DR.pdf", "LM358DR.pdf"};
        }
        QTest::newRow("v5 sheet") << "v5/power.sch" << "v5/expected/power.link.sch" << QStringList{"U5", "U6"}
                                  << QStringList{"LM317DCYR.pdf", "LM317DCYR.pdf"};
    }
    // Byte for byte the file the editor would have written with those values.
    void written()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QFETCH(QStringList, references);
        QFETCH(QStringList, files);
        const Outcome<SchematicFile> read = SchematicLinks::Read(fixture(file));
        QVERIFY(read);
        QList<LinkChange> changes;
        for (int i = 0; i < read->Datasheets.size(); ++i)
            if (const qsizetype at = references.indexOf(read->Datasheets.at(i).Reference); at >= 0)
                changes.append({i, QStringLiteral("${KIPRJMOD}/datasheets/") + files.at(at)});
        QCOMPARE(changes.size(), references.size());
        const QByteArray out = SchematicLinks::Apply(*read, changes);
        QVERIFY(!bytesOf(fixture(expected)).isEmpty());
        QCOMPARE(out, bytesOf(fixture(expected)));
    }
};

QTEST_GUILESS_MAIN(tst_ProjectFixtures)
#include "tst_projectfixtures.moc"
