#include "batch/batchsummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
BatchItem item(const QString &name, BatchState state, MatchKind match = MatchKind::None, const QString &partNo = {},
               const QString &file = {}, const QString &reason = {})
{
    BatchItem i;
    i.Name = name;
    i.State = state;
    i.Match = match;
    i.PartNo = partNo;
    i.File = file;
    i.Reason = reason;
    return i;
}

const QList<BatchItem> sample{
    item("LM317", BatchState::Saved, MatchKind::Exact, "LM317", "/d/LM317.pdf"),
    item("NE55", BatchState::Saved, MatchKind::Nearest, "NE555P", "/d/NE555P.pdf"),
    item("Res, \"10k\"", BatchState::NotFound, MatchKind::None, {}, {}, "no results"),
    item("TL431", BatchState::AlreadyHave, MatchKind::Exact, "TL431", "/d/TL431.pdf", "in the history"),
    item("R1", BatchState::Skipped, MatchKind::None, {}, {}, "shorter than 3 characters"),
};
} // namespace

class TestBatchSummary : public QObject {
    Q_OBJECT
private slots:
    void exitStatus_data()
    {
        QTest::addColumn<QList<BatchItem>>("items");
        QTest::addColumn<int>("status");
        const BatchItem saved = item("A", BatchState::Saved, MatchKind::Exact, "A", "/a.pdf");
        const BatchItem nearest = item("B", BatchState::Saved, MatchKind::Nearest, "BX", "/b.pdf");
        const BatchItem had = item("C", BatchState::AlreadyHave, MatchKind::Exact, "C", "/c.pdf", "in the history");
        const BatchItem skipped = item("D", BatchState::Skipped, MatchKind::None, {}, {}, "short");
        QTest::newRow("saved, nearest, already there, skipped") << QList<BatchItem>{saved, nearest, had, skipped} << 0;
        QTest::newRow("one not found") << QList<BatchItem>{saved, item("E", BatchState::NotFound)} << 1;
        QTest::newRow("one failed") << QList<BatchItem>{item("E", BatchState::Failed), had} << 1;
        QTest::newRow("one cancelled") << QList<BatchItem>{saved, item("E", BatchState::Cancelled)} << 1;
        QTest::newRow("saved without its record")
            << QList<BatchItem>{item("A", BatchState::Saved, MatchKind::Exact, "A", "/a.pdf", "not recorded")} << 1;
    }
    void exitStatus()
    {
        QFETCH(QList<BatchItem>, items);
        QTEST(BatchSummary::ExitStatus(items), "status");
    }

    void table()
    {
        const QStringList lines = BatchSummary::Table(sample).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        // Every row's state starts in the same column as the header's.
        const qsizetype column = lines.first().indexOf(QStringLiteral("State"));
        QCOMPARE(lines.at(2).indexOf(QStringLiteral("saved")), column);
        QCOMPARE(lines.at(4).indexOf(QStringLiteral("already have")), column);
        QVERIFY(lines.at(2).contains(QStringLiteral("NE555P (nearest)")));
        QVERIFY(lines.at(4).endsWith(QStringLiteral("/d/TL431.pdf (in the history)")));
        QCOMPARE(BatchSummary::CountsLine(BatchSummary::Count(sample)),
                 QStringLiteral("3 of 5 part names: 2 saved (1 nearest), 1 already there, 1 not found, 1 skipped"));
    }

    void csv()
    {
        const QByteArray bytes = BatchSummary::Csv(sample);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFName,Match,State,File or reason\r\n"));
        QVERIFY(bytes.contains("\r\n\"Res, \"\"10k\"\"\",,not found,no results\r\n"));
        QVERIFY(bytes.contains("\r\nNE55,NE555P (nearest),saved,/d/NE555P.pdf\r\n"));
    }

    // Names from a list and part numbers from the site reach a spreadsheet: none may become a
    // formula there, in any column; the JSON report keeps the text as it is.
    void formulaCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("=") << "=cmd|' /C calc'!A0" << QByteArray("'=cmd|' /C calc'!A0");
        QTest::newRow("+") << "+1+1" << QByteArray("'+1+1");
        QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("@") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        QTest::newRow("CR, quoted as well") << "\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("= with a comma, quoted after the mark") << "=A1,B1" << QByteArray("\"'=A1,B1\"");
        QTest::newRow("inside the text is left") << "LM317=x" << QByteArray("LM317=x");
    }
    void formulaCells()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, cell);
        const QList<BatchItem> items{item(text, BatchState::Saved, MatchKind::Exact, text, text)};
        const QByteArray row = BatchSummary::Csv(items).split('\n').at(1);
        // Name, match and file; the state column holds our own word.
        QCOMPARE(row, cell + ',' + cell + ",saved," + cell + '\r');
        const QJsonObject part = QJsonDocument::fromJson(BatchSummary::Json(items, {}, false)).object()
                                     .value(QStringLiteral("parts")).toArray().at(0).toObject();
        QCOMPARE(part.value(QStringLiteral("name")).toString(), text);
    }

    void json()
    {
        const QJsonObject root = QJsonDocument::fromJson(BatchSummary::Json(sample, QStringLiteral("/d"), false)).object();
        QCOMPARE(root.value(QStringLiteral("saveFolder")).toString(), QStringLiteral("/d"));
        QCOMPARE(root.value(QStringLiteral("exitStatus")).toInt(), 1);
        const QJsonArray parts = root.value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.size(), sample.size());
        const QJsonObject nearest = parts.at(1).toObject();
        QCOMPARE(nearest.value(QStringLiteral("match")).toString(), QStringLiteral("NE555P"));
        QCOMPARE(nearest.value(QStringLiteral("nearest")).toBool(), true);
        QVERIFY(parts.at(2).toObject().value(QStringLiteral("match")).isNull());
        QCOMPARE(root.value(QStringLiteral("counts"))[QStringLiteral("notFound")].toInt(), 1);
    }

    void writeReport()
    {
        QTemporaryDir dir;
        QVERIFY(BatchSummary::WriteReport(dir.filePath(QStringLiteral("r.JSON")), sample, {}, true));
        QFile f(dir.filePath(QStringLiteral("r.JSON")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("exitStatus")).toInt(), 130);
        const Outcome<void> written = BatchSummary::WriteReport(dir.filePath(QStringLiteral("no/such/r.csv")), sample, {}, false);
        QVERIFY(!written);
        QVERIFY(written.reason().contains(QStringLiteral("no/such/r.csv")));
    }
};

QTEST_GUILESS_MAIN(TestBatchSummary)
#include "tst_batchsummary.moc"
