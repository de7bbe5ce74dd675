#include "libraryfixture.h"
#include "library/ocrworker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixture;
using ExtractProtocol::FileState;

// Scanned pages read by OCR in the indexer's worker processes: from PDFs the test makes of
// pictures of text, with no text layer.
class tst_LibraryOcr : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_db;

    QString pdf(const QString &name) const { return QDir(m_folder).filePath(name); }

    QByteArray scanBytes(const QStringList &pages)
    {
        return FixtureBytes(m_dir->path(), [&](const QString &path) { return PdfFixtures::WriteScannedPdf(path, pages); });
    }
    LibraryFile fileRow(const QString &name) { return FileRow(m_db, pdf(name)); }

    // Words and marks: "name:page" and " (OCR)" after a page read by OCR.
    QStringList found(const QString &query)
    {
        LibraryIndex index(m_db);
        if (!index.Open(false))
            return {QStringLiteral("no index")};
        const Outcome<QList<LibraryResult>> results = index.Search(LibraryQuery::Parse(query));
        if (!results)
            return {results.reason()};
        QStringList hits;
        for (const LibraryResult &r : *results)
            hits.append(QStringLiteral("%1:%2%3").arg(QFileInfo(r.Path).fileName()).arg(r.Page).arg(r.Scanned ? " (OCR)" : ""));
        hits.sort();
        return hits;
    }

private slots:
    void initTestCase()
    {
        if (!OcrWorker::Available())
            QSKIP("built without Tesseract");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = QDir(m_dir->path()).filePath(QStringLiteral("save"));
        QDir().mkpath(m_folder);
        m_db = QDir(m_dir->path()).filePath(QStringLiteral("Library.db"));
        qunsetenv(OcrWorker::HangOnVariable);
    }

    // Page 1 is text, page 2 a scan, page 3 a scan whose picture is damaged: the scan is found
    // by its words and marked, after the folder's text is in, and the damaged page fails alone.
    void scannedPagesFoundAfterTheText()
    {
        QByteArray scan = scanBytes({QStringLiteral("Quartz oscillator\nQX3250 crystal"),
                                     QStringLiteral("Bandgap reference\nBGR4410 voltage"),
                                     QStringLiteral("Ceramic resonator\nCRX7700")});
        QVERIFY(!scan.isEmpty());
        scan = PdfFixtures::DamageImage(scan, 3);
        QVERIFY(!scan.isEmpty());
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("scan.pdf")), scan));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("mixed.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 1)));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("text.pdf")), DatasheetPages(QStringLiteral("VLT2000"), 2)));

        LibraryIndexer indexer(Options(m_db));
        QStringList textWhenScansBegan;
        QList<QPair<int, int>> progress;
        connect(&indexer, &LibraryIndexer::ScanProgress, this, [&](int done, int total) {
            if (progress.isEmpty())
                textWhenScansBegan = found(QStringLiteral("VLT2000 marker2word"));
            progress.append({done, total});
        });
        QCOMPARE(RunPass(indexer, m_folder), QString());

        QCOMPARE(textWhenScansBegan, QStringList{QStringLiteral("text.pdf:2")});
        QCOMPARE(progress.first(), qMakePair(0, 3));
        QCOMPARE(progress.last(), qMakePair(3, 3));
        QCOMPARE(found(QStringLiteral("oscillator")), QStringList{QStringLiteral("scan.pdf:1 (OCR)")});
        QCOMPARE(found(QStringLiteral("BGR4410")), QStringList{QStringLiteral("scan.pdf:2 (OCR)")});
        QCOMPARE(found(QStringLiteral("resonator")), QStringList());
        QCOMPARE(found(QStringLiteral("marker1word")), (QStringList{QStringLiteral("mixed.pdf:1"), QStringLiteral("text.pdf:1")}));
        QCOMPARE(fileRow(QStringLiteral("scan.pdf")).State, FileState::Text);

        // Read once: the next pass has nothing to read.
        progress.clear();
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QVERIFY(progress.isEmpty());
        // A scan replaced by text loses its scanned pages and their mark.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("scan.pdf")), {QStringLiteral("oscillator now typed")}));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(found(QStringLiteral("oscillator")), QStringList{QStringLiteral("scan.pdf:1")});
        QCOMPARE(found(QStringLiteral("BGR4410")), QStringList());
    }

    // Off: a scan stays "no text" and unread; back on, it is read.
    void offLeavesScansUnread()
    {
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("scan.pdf")), scanBytes({QStringLiteral("Bandgap reference BGR4410")})));
        LibraryIndexer::Options options = Options(m_db);
        options.Ocr = false;
        LibraryIndexer indexer(options);
        QSignalSpy progress(&indexer, &LibraryIndexer::ScanProgress);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(progress.size(), 0);
        QCOMPARE(fileRow(QStringLiteral("scan.pdf")).State, FileState::NoText);
        QCOMPARE(found(QStringLiteral("BGR4410")), QStringList());

        QSignalSpy finished(&indexer, &LibraryIndexer::Finished);
        indexer.SetOcr(true);
        QVERIFY(finished.wait(60000));
        QVERIFY(finished.first().first().value<Outcome<void>>());
        QCOMPARE(found(QStringLiteral("BGR4410")), QStringList{QStringLiteral("scan.pdf:1 (OCR)")});
    }

    // A child that hangs on a page is killed at the page's time limit and only that page fails;
    // turned off while a page is read, the pass ends at once and the page waits.
    void hangingPage_data()
    {
        QTest::addColumn<bool>("turnedOff");
        QTest::newRow("time limit") << false;
        QTest::newRow("turned off") << true;
    }
    void hangingPage()
    {
        QFETCH(bool, turnedOff);
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("a-stuck.pdf")), scanBytes({QStringLiteral("Quartz oscillator")})));
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("b-scan.pdf")), scanBytes({QStringLiteral("Bandgap reference BGR4410")})));
        qputenv(OcrWorker::HangOnVariable, "stuck");
        const int limitMs = turnedOff ? 60000 : 2000;
        LibraryIndexer indexer(Options(m_db, limitMs));
        QSignalSpy progress(&indexer, &LibraryIndexer::ScanProgress);
        QSignalSpy finished(&indexer, &LibraryIndexer::Finished);
        QElapsedTimer pass;
        pass.start();
        indexer.SetFolder(m_folder);
        if (turnedOff) {
            QVERIFY(progress.wait(30000));
            indexer.SetOcr(false);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
            QVERIFY2(pass.elapsed() < limitMs / 2, qPrintable(QString::number(pass.elapsed())));
            QCOMPARE(found(QStringLiteral("BGR4410")), QStringList());
            qunsetenv(OcrWorker::HangOnVariable);
            finished.clear();
            indexer.SetOcr(true); // both pages still wait
            QVERIFY(finished.wait(60000));
            QCOMPARE(found(QStringLiteral("oscillator")), QStringList{QStringLiteral("a-stuck.pdf:1 (OCR)")});
        } else {
            QVERIFY(finished.wait(60000));
            QVERIFY(finished.first().first().value<Outcome<void>>());
            QCOMPARE(found(QStringLiteral("oscillator")), QStringList());
            QCOMPARE(progress.last(), (QVariantList{2, 2}));
        }
        QCOMPARE(found(QStringLiteral("BGR4410")), QStringList{QStringLiteral("b-scan.pdf:1 (OCR)")});
    }
};

QTEST_MAIN(tst_LibraryOcr)
#include "tst_libraryocr.moc"
