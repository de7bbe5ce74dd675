/*
 * Runs LibraryIndexer with its worker processes over PDFs written into a temporary save folder,
 * then checks what reached Library.db. A test typically writes files through PdfFixtures, runs a
 * pass with RunPass(), and opens the database on a connection of its own to look at rows, hits and
 * word counts. RunPass() returns an empty string for a pass that went well and the reason
 * otherwise. The FileIndexed signal tells which files were extracted, which is how the tests show
 * that unchanged files are left alone. Worker faults are switched on through environment
 * variables, which init() clears.
 */
#include "libraryfixture.h"
#include "wordcounts.h"
#include "library/extractworker.h"
#include "randombytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixture;
using ExtractProtocol::FileState;

// QTest carries its data columns as QVariants, so the enums used as columns are declared as
// metatypes.
Q_DECLARE_METATYPE(FileState)
Q_DECLARE_METATYPE(LibraryIndex::Rebuild)

// The indexer over real PDFs written by the test, with the program's own worker processes.
class tst_LibraryIndexer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The save folder is a subfolder of m_dir and the database lies beside it, so a pass over the
    // folder never comes across Library.db.
    QString m_folder;
    QString m_db;

    QString pdf(const QString &name) const { return QDir(m_folder).filePath(name); }

    // Gives a PDF's bytes instead of a file in the save folder, so that a test can cut or encrypt
    // them before a pass sees them.
    QByteArray textPdfBytes(const QStringList &pages)
    {
        return FixtureBytes(m_dir->path(), [&](const QString &path) { return PdfFixtures::WriteTextPdf(path, pages); });
    }
    LibraryFile fileRow(const QString &name) { return FileRow(m_db, pdf(name)); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = QDir(m_dir->path()).filePath(QStringLiteral("save"));
        QDir().mkpath(m_folder);
        m_db = QDir(m_dir->path()).filePath(QStringLiteral("Library.db"));
        // workerCrashOrHang() sets one of these and leaves it set. Worker processes inherit the
        // environment, so without this the fault would reach the tests that run later.
        qunsetenv(ExtractWorker::CrashOnVariable);
        qunsetenv(ExtractWorker::HangOnVariable);
        qunsetenv(ExtractWorker::GarbleOnVariable);
    }

    void extraction_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FileState>("state");
        QTest::addColumn<int>("pages");
        QTest::newRow("text") << "text" << FileState::Text << 3;
        QTest::newRow("not a PDF") << "noise" << FileState::Unreadable << 0;
        QTest::newRow("empty file") << "empty" << FileState::Unreadable << 0;
        // A PDF keeps its cross-reference table at the end, so the first third of one has lost it.
        QTest::newRow("cut short") << "cut" << FileState::Unreadable << 0;
        QTest::newRow("locked, hand-made") << "locked" << FileState::Locked << 0;
        QTest::newRow("locked by qpdf") << "qpdf" << FileState::Locked << 0;
        // The page is counted although it gave no text; files that could not be read or opened
        // have 0.
        QTest::newRow("image only") << "image" << FileState::NoText << 1;
    }
    void extraction()
    {
        QFETCH(QString, kind);
        QFETCH(FileState, state);
        QFETCH(int, pages);
        const QByteArray text = textPdfBytes(DatasheetPages(QStringLiteral("VLR1117"), 3));
        QVERIFY(!text.isEmpty());
        const QString name = kind + QStringLiteral(".pdf");
        // The noise starts with a proper PDF header, so its first bytes do not give it away. The
        // qpdf case encrypts the same bytes that the text case stores as they are, so only the
        // encryption makes the difference.
        if (kind == QLatin1String("text"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), text));
        else if (kind == QLatin1String("noise"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), "%PDF-1.4\n" + RandomBytes(5000, 7)));
        else if (kind == QLatin1String("empty"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), {}));
        else if (kind == QLatin1String("cut"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), text.left(text.size() / 3)));
        else if (kind == QLatin1String("locked"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), PdfFixtures::LockedPdfBytes()));
        else if (kind == QLatin1String("qpdf"))
            QVERIFY(PdfFixtures::WriteBytes(pdf(name), PdfFixtures::QpdfEncrypted(text, QStringLiteral("secret"))));
        else
            QVERIFY(PdfFixtures::WriteImagePdf(pdf(name)));
        // A good file beside it is indexed whatever the other one does (bytes of its own: the
        // same bytes twice would be one result).
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("good.pdf")), textPdfBytes(DatasheetPages(QStringLiteral("VLR2117"), 3))));

        LibraryIndexer indexer(Options(m_db));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        const LibraryFile row = fileRow(name);
        // Shows that there is a row at all: a file that cannot be read is recorded as well, with
        // its state.
        QCOMPARE(row.Path, pdf(name));
        QCOMPARE(row.State, state);
        QCOMPARE(row.Pages, pages);
        QCOMPARE(fileRow(QStringLiteral("good.pdf")).State, FileState::Text);

        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        // Page n of DatasheetPages() has the word marker-n-word, so marker3word is found on page 3
        // of each file that gave text.
        QStringList expected{QStringLiteral("good.pdf:3")};
        if (state == FileState::Text)
            expected.prepend(name + QStringLiteral(":3"));
        QStringList found = Found(index, QStringLiteral("marker3word"));
        // Both files match alike, and their order is not what is tested here.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }

    void enormousFiles()
    {
        // A gigabyte that is not a PDF (sparse: it costs no disk) meets the time limit.
        QFile huge(pdf(QStringLiteral("huge.pdf")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
        QVERIFY(huge.resize(qint64(1) << 30));
        huge.close();
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("good.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 3)));
        {
            // Three seconds for each file, so the test need not wait out the usual limit. The
            // scope ends this indexer before the next one is made on the same database.
            LibraryIndexer indexer(Options(m_db, 3000));
            QCOMPARE(RunPass(indexer, m_folder), QString());
        }
        QCOMPARE(fileRow(QStringLiteral("huge.pdf")).State, FileState::Unreadable);
        QCOMPARE(fileRow(QStringLiteral("good.pdf")).State, FileState::Text);

        // Ten thousand pages are indexed whole, within the usual limit.
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("many.pdf")), PdfFixtures::ManyPagesPdfBytes(10000)));
        LibraryIndexer indexer(Options(m_db));
        // huge.pdf is unchanged and already marked, so this pass does not try it again and spends
        // its time on many.pdf.
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(fileRow(QStringLiteral("many.pdf")).State, FileState::Text);
        QCOMPARE(fileRow(QStringLiteral("many.pdf")).Pages, 10000);
        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        // The quoted phrase ties the number to the word before it, so only the page with that
        // number can answer; a text cut off early would not have it.
        QCOMPARE(Found(index, QStringLiteral("\"sheetpage 9999\"")), QStringList{QStringLiteral("many.pdf:9999")});
    }

    void incrementalUpdateAndRemoval()
    {
        // Each file gets a word of its own from its first letter, such as bpart, that later shows
        // whose pages are still in the index.
        for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
            QVERIFY(PdfFixtures::WriteTextPdf(pdf(QLatin1String(name)), DatasheetPages(QLatin1String(name).left(1) + "part", 2)));
        LibraryIndexer indexer(Options(m_db));
        QSignalSpy indexed(&indexer, &LibraryIndexer::FileIndexed);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(indexed.size(), 3);

        // Nothing changed: nothing extracted again.
        indexed.clear();
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(indexed.size(), 0);
        // Files passed over as unchanged still count as done, so progress reaches its total.
        QCOMPARE(indexer.Done(), 3);
        QCOMPARE(indexer.Total(), 3);

        // b changes, c goes, d comes: exactly those two are extracted.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("b.pdf")), {QStringLiteral("rewritten VLZ9000 text")}));
        {
            // The time is moved five seconds ahead so that it differs from the first version's
            // even when both were written within one tick of the file system's clock.
            QFile touched(pdf(QStringLiteral("b.pdf")));
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::remove(pdf(QStringLiteral("c.pdf"))));
        // The suffix is in capitals on purpose: such a file has to be picked up too.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("d.PDF")), DatasheetPages(QStringLiteral("dpart"), 1)));
        indexed.clear();
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QStringList names;
        // The signal's first argument is the full path. The order in which workers finish is not
        // fixed, so the names are sorted before comparing.
        for (const QList<QVariant> &signal : indexed)
            names.append(QFileInfo(signal.first().toString()).fileName());
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("b.pdf"), QStringLiteral("d.PDF")}));

        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        QCOMPARE(Found(index, QStringLiteral("vlz9000")), QStringList{QStringLiteral("b.pdf:1")});
        // The old text of a rewritten file must go, not stand beside the new one.
        QCOMPARE(Found(index, QStringLiteral("bpart")), QStringList());
        QCOMPARE(Found(index, QStringLiteral("cpart")), QStringList());
        QCOMPARE(Found(index, QStringLiteral("dpart")), QStringList{QStringLiteral("d.PDF:1")});
        QCOMPARE(index.Files()->size(), 3);
        // No page rows left behind by the removed or rewritten files.
        QSqlQuery count(index.Database());
        QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM bodies")) && count.next());
        // Two pages of a.pdf, one of the rewritten b.pdf and one of d.PDF. Leftovers would show
        // here even if no search reached them.
        QCOMPARE(count.value(0).toInt(), 2 + 1 + 1);
    }

    // The workers count their pages' words; the index's counts still match its pages, with a
    // name that repeats the text, a file written again and one removed.
    void wordCountsFromTheWorkers()
    {
        // The name repeats both LM317 and regulator from the first page, which would count that
        // page twice if name and text were added up separately.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("LM317 regulator.pdf")),
                                          {QStringLiteral("LM317 adjustable regulator"), QStringLiteral("regulator noise LM317T")}));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("b.pdf")), {QStringLiteral("low noise regulators")}));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("c.pdf")), {QStringLiteral("buck converter noise")}));
        LibraryIndexer indexer(Options(m_db));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // Two pages replace one and share ripple, so the old words have to be taken off and the
        // new ones counted page by page.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("b.pdf")), {QStringLiteral("ripple"), QStringLiteral("ripple noise")}));
        {
            QFile touched(pdf(QStringLiteral("b.pdf")));
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::remove(pdf(QStringLiteral("c.pdf"))));
        QCOMPARE(RunPass(indexer, m_folder), QString());

        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        const auto [truth, kept] = WordCounts(index.Database());
        QCOMPARE(kept, truth);
        // Page 2 of the LM317 file and page 2 of the new b.pdf. The first pass counted three;
        // c.pdf's page and b.pdf's old one are gone since.
        QCOMPARE(kept.value(QStringLiteral("noise")), 2);
        QCOMPARE(kept.value(QStringLiteral("regulator")), 2); // page 1 once, its name and text alike
        QVERIFY(!kept.contains(QStringLiteral("converter")));
    }

    // More files than the workers hold, so that commits run while files come in: each file is
    // kept and announced once, and the word counts stay those of the pages.
    void filesDoneDuringACommitAreKept()
    {
        constexpr int Files = 200;
        // A word for each file of letters no stem drops: a part number would find its family,
        // and words that differ by an end (-s, -e) would find each other.
        const auto word = [](int i) {
            // These 19 letters give 361 pairs, enough for 200 files without a repeat. File 0 gets
            // markbb, and file 21 gets markcd, from 21 / 19 = 1 and 21 % 19 = 2.
            const QString letters = QStringLiteral("bcdfghjklmnpqrtvwxz");
            return QStringLiteral("mark") + letters[i / letters.size() % letters.size()] + letters[i % letters.size()];
        };
        for (int i = 0; i < Files; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLX%1.pdf").arg(i)),
                                              {word(i) + QStringLiteral(" low noise"), QStringLiteral("ripple %1").arg(i)}));
        LibraryIndexer indexer(Options(m_db));
        QSignalSpy indexed(&indexer, &LibraryIndexer::FileIndexed);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QStringList announced;
        for (const QList<QVariant> &signal : std::as_const(indexed))
            announced.append(signal.first().toString());
        QStringList expected;
        for (int i = 0; i < Files; ++i)
            expected.append(pdf(QStringLiteral("VLX%1.pdf").arg(i)));
        announced.sort();
        expected.sort();
        // Comparing whole sorted lists catches a file announced twice as well as one never
        // announced.
        QCOMPARE(announced, expected);

        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        // Every seventh file is enough of a sample; the word counts below cover all of them.
        for (int i = 0; i < Files; i += 7) {
            const auto results = index.Search(LibraryQuery::Parse(word(i)), 10);
            QVERIFY(results);
            // Exactly one hit also shows that the words do not find each other through their
            // stems.
            QCOMPARE(results->size(), 1);
            QCOMPARE(results->first().Path, pdf(QStringLiteral("VLX%1.pdf").arg(i)));
        }
        const auto [truth, kept] = WordCounts(index.Database());
        QCOMPARE(kept, truth);
        // noise is on the first page of each file, so a file lost or counted twice during a commit
        // would change this number.
        QCOMPARE(kept.value(QStringLiteral("noise")), Files);
    }

    void oneFileAfterItLands()
    {
        LibraryIndexer indexer(Options(m_db));
        // The pass over the empty folder tells the indexer which folder it follows; IndexFile()
        // below is judged by it.
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("new.pdf")), DatasheetPages(QStringLiteral("VLN77"), 1)));
        // The spies are made after the first pass, so they see only what IndexFile() sets off.
        QSignalSpy indexed(&indexer, &LibraryIndexer::FileIndexed);
        QSignalSpy finished(&indexer, &LibraryIndexer::Finished);
        indexer.IndexFile(pdf(QStringLiteral("new.pdf")));
        QVERIFY(finished.wait(30000));
        QCOMPARE(indexed.size(), 1);
        QCOMPARE(indexed.first().first().toString(), pdf(QStringLiteral("new.pdf")));
        finished.clear();
        // A file of another folder is not the save folder's.
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_dir->path()).filePath(QStringLiteral("elsewhere.pdf")), {QStringLiteral("x")}));
        indexer.IndexFile(QDir(m_dir->path()).filePath(QStringLiteral("elsewhere.pdf")));
        // The wait has to run out: a path outside the folders starts no work, and so no Finished
        // arrives.
        QVERIFY(!finished.wait(300));
        QCOMPARE(indexed.size(), 1);
    }

    void workerCrashOrHang_data()
    {
        // Has to come first, because it also declares the column that the row below fills.
        AddWorkerFaultRows();
        QTest::newRow("garbles its output") << QByteArray(ExtractWorker::GarbleOnVariable);
    }
    void workerCrashOrHang()
    {
        // The name of the environment variable that switches on this row's fault.
        QFETCH(QByteArray, variable);
        const bool garbles = variable == ExtractWorker::GarbleOnVariable;
        for (int i = 0; i < 6; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("part%1.pdf").arg(i)), DatasheetPages(QStringLiteral("P%1").arg(i), 1)));
        // It sorts first: the files sent after it are not lost for the pass.
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("a-poison.pdf")), DatasheetPages(QStringLiteral("POISON"), 1)));
        // Picks out the one file to fail on. The workers started later inherit the variable; the
        // part files do not match it.
        qputenv(variable.constData(), "poison");
        // A worker that breaks the protocol is killed at once, not at the file's time limit.
        const int limitMs = garbles ? 60000 : 1500;
        LibraryIndexer indexer(Options(m_db, limitMs));
        QElapsedTimer pass;
        pass.start();
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // A quarter of 60000 ms is 15 s. Waiting for the file's time limit would take at least the
        // full minute, so a pass below this bound shows that the worker was stopped for its
        // output. The other rows use 1500 ms to keep a hanging worker's wait short.
        if (garbles)
            QVERIFY2(pass.elapsed() < limitMs / 4, qPrintable(QString::number(pass.elapsed())));
        QCOMPARE(fileRow(QStringLiteral("a-poison.pdf")).State, FileState::Unreadable);
        // The fault is charged to the one file that caused it: those handed out around it still
        // end as text.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(fileRow(QStringLiteral("part%1.pdf").arg(i)).State, FileState::Text);
        // Marked, so the next pass leaves it be until it changes.
        QSignalSpy indexed(&indexer, &LibraryIndexer::FileIndexed);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // None of the seven files is sent to a worker again, the failed one included.
        QCOMPARE(indexed.size(), 0);
    }

    // A file replaced by another of the same length (a download again) is extracted again when
    // its time changed.
    void sameLengthNewTimeExtractedAgain()
    {
        QByteArray before = PdfFixtures::ManyPagesPdfBytes(1);
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("a.pdf")), before));
        LibraryIndexer indexer(Options(m_db));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QByteArray after = before;
        // Both words have nine letters, so size and byte offsets stay the same. A PDF's
        // cross-reference table holds such offsets, so the changed file can still be read.
        after.replace("sheetpage", "sheetdraw");
        QCOMPARE(after.size(), before.size());
        QVERIFY(PdfFixtures::WriteBytes(pdf(QStringLiteral("a.pdf")), after));
        {
            QFile touched(pdf(QStringLiteral("a.pdf")));
            QVERIFY(touched.open(QIODevice::ReadWrite));
            // With the size equal, the time is the only sign of a change, so it is set clearly
            // apart from the first version's.
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        QCOMPARE(RunPass(indexer, m_folder), QString());
        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        QCOMPARE(Found(index, QStringLiteral("sheetdraw")), QStringList{QStringLiteral("a.pdf:1")});
        // The old word must be gone, or the new text was only added to the old.
        QCOMPARE(Found(index, QStringLiteral("sheetpage")), QStringList());
    }

    void renamedWhileIndexing()
    {
        for (int i = 0; i < 8; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("f%1.pdf").arg(i)), DatasheetPages(QStringLiteral("R%1").arg(i), 1)));
        LibraryIndexer::Options options = Options(m_db);
        // One worker takes the files one after another, so f6 and f7 are still waiting when the
        // first file is reported done.
        options.Workers = 1;
        LibraryIndexer indexer(options);
        bool moved = false;
        connect(&indexer, &LibraryIndexer::Progress, this, [&](int done) {
            // Progress comes many times; exchange() sets the flag and lets the rename and the
            // removal happen only at the first report of a finished file.
            if (done >= 1 && !std::exchange(moved, true)) {
                QFile::rename(pdf(QStringLiteral("f6.pdf")), pdf(QStringLiteral("g6.pdf")));
                QFile::remove(pdf(QStringLiteral("f7.pdf")));
            }
        });
        QSignalSpy indexed(&indexer, &LibraryIndexer::FileIndexed);
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // Without this the test could pass although nothing was moved during the pass.
        QVERIFY(moved);
        // The pass leaves the two files that went while it ran out.
        QCOMPARE(indexed.size(), 6);
        // g6.pdf was not in the first pass's listing, so it takes a new pass to find it under its
        // new name.
        QCOMPARE(RunPass(indexer, m_folder), QString());
        LibraryIndex index(m_db);
        QVERIFY(index.Open(false));
        QStringList names = index.Files()->keys();
        for (QString &name : names)
            name = QFileInfo(name).fileName();
        names.sort();
        // Neither f6.pdf nor f7.pdf may be left as a row: one has a new name and the other is
        // deleted.
        QCOMPARE(names, (QStringList{"f0.pdf", "f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf", "g6.pdf"}));
        QCOMPARE(Found(index, QStringLiteral("r6")), QStringList{QStringLiteral("g6.pdf:1")});
        QCOMPARE(Found(index, QStringLiteral("r7")), QStringList());
    }

    void missingFolderDropsNothing()
    {
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("a.pdf")), DatasheetPages(QStringLiteral("VLA1"), 1)));
        LibraryIndexer indexer(Options(m_db));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // This folder does not exist. The pass still ends well and must not take the missing
        // folder for one whose files were all deleted.
        QCOMPARE(RunPass(indexer, m_folder + QStringLiteral("-unplugged")), QString());
        QCOMPARE(fileRow(QStringLiteral("a.pdf")).State, FileState::Text);
    }

    // A project folder is indexed beside the save folder and followed like it (a file landing in
    // it); dropped, its files leave the index and stay on disk; while it is missing (a project
    // moved, a drive unplugged) its files stay in the index.
    void projectFolders()
    {
        const QString project = QDir(m_dir->path()).filePath(QStringLiteral("amp/datasheets"));
        QVERIFY(QDir().mkpath(project));
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("a.pdf")), DatasheetPages(QStringLiteral("VLA1"), 1)));
        QVERIFY(PdfFixtures::WriteTextPdf(project + QStringLiteral("/b.pdf"), DatasheetPages(QStringLiteral("VLB2"), 1)));
        LibraryIndexer indexer(Options(m_db));
        QSignalSpy finished(&indexer, &LibraryIndexer::Finished);
        // Setting the folders starts a pass. The spy is cleared first so that the Finished of an
        // earlier pass is not read as this one's. Success gives an empty reason, and a pass that
        // takes over two minutes gives its own text.
        auto pass = [&](const QStringList &folders) {
            finished.clear();
            indexer.SetFolders(folders);
            return finished.wait(120000) ? finished.first().first().value<Outcome<void>>().reason() : QStringLiteral("timed out");
        };
        // Opens and closes its own connection for each look, so nothing of the test's holds the
        // database while the next pass writes.
        auto found = [this](const QString &word) {
            LibraryIndex index(m_db);
            return index.Open(false) ? Found(index, word) : QStringList{QStringLiteral("not opened")};
        };
        QCOMPARE(pass({m_folder, project}), QString());
        QCOMPARE(found(QStringLiteral("VLA1")), QStringList{"a.pdf:1"});
        QCOMPARE(found(QStringLiteral("VLB2")), QStringList{"b.pdf:1"});

        QVERIFY(PdfFixtures::WriteTextPdf(project + QStringLiteral("/c.pdf"), DatasheetPages(QStringLiteral("VLC3"), 1)));
        finished.clear();
        // A file landing in a project folder is taken in by itself, without a pass over both
        // folders.
        indexer.IndexFile(project + QStringLiteral("/c.pdf"));
        QVERIFY(finished.wait(30000));
        QCOMPARE(found(QStringLiteral("VLC3")), QStringList{"c.pdf:1"});

        const QString moved = project + QStringLiteral("-moved");
        // Renaming stands in for a project that moved away. The folder is still on the list given
        // to the next pass, and that is what keeps b.pdf in the index.
        QVERIFY(QDir().rename(project, moved));
        QCOMPARE(pass({m_folder, project}), QString());
        QCOMPARE(found(QStringLiteral("VLB2")), QStringList{"b.pdf:1"});
        // Moved back before the folder is dropped, so that b.pdf leaves the index because of the
        // list and not because its folder is missing.
        QVERIFY(QDir().rename(moved, project));

        // The same folder is now on disk but no longer on the list, and its files go.
        QCOMPARE(pass({m_folder}), QString());
        QCOMPARE(found(QStringLiteral("VLB2")), QStringList());
        QCOMPARE(found(QStringLiteral("VLA1")), QStringList{"a.pdf:1"});
        QVERIFY(QFileInfo::exists(project + QStringLiteral("/b.pdf")));
    }

    void secondWriterLeavesIndexAlone()
    {
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("a.pdf")), DatasheetPages(QStringLiteral("VLA1"), 1)));
        // Holds the lock that the indexer takes beside the database. QLockFile refuses a second
        // object even within one process, so no other program is needed.
        QLockFile other(m_db + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        LibraryIndexer indexer(Options(m_db));
        QVERIFY(RunPass(indexer, m_folder).contains(QLatin1String("another Vellumar")));
        other.unlock();
        // The refusal does not last: the same indexer does its pass once the lock is free.
        QCOMPARE(RunPass(indexer, m_folder), QString());
        QCOMPARE(fileRow(QStringLiteral("a.pdf")).State, FileState::Text);
    }

    void damagedOrForeignDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<LibraryIndex::Rebuild>("because");
        QTest::newRow("noise") << "noise" << LibraryIndex::Rebuild::Damaged;
        QTest::newRow("foreign database") << "foreign" << LibraryIndex::Rebuild::Damaged;
        QTest::newRow("older layout") << "layout" << LibraryIndex::Rebuild::OtherLayout;
        // Told apart from the older layout by its tables, which are nearly those of an index and
        // already hold a file.
        QTest::newRow("previous version's layout") << "previous" << LibraryIndex::Rebuild::OtherLayout;
        QTest::newRow("cut short") << "cut" << LibraryIndex::Rebuild::Damaged;
    }
    void damagedOrForeignDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(LibraryIndex::Rebuild, because);
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("a.pdf")), DatasheetPages(QStringLiteral("VLA1"), 4)));
        if (kind == QLatin1String("noise")) {
            QVERIFY(PdfFixtures::WriteBytes(m_db, RandomBytes(50000, 3)));
        } else if (kind == QLatin1String("cut")) {
            {
                // Makes a proper database first; the scope then ends the indexer so that it no
                // longer has the file open when it is cut.
                LibraryIndexer indexer(Options(m_db));
                QCOMPARE(RunPass(indexer, m_folder), QString());
            }
            QSqlDatabase::removeDatabase(QString()); // nothing of ours holds it now
            QFile file(m_db);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 8192);
            // The first half still has SQLite's header, but the pages that the header counts are
            // partly missing, so the file looks like a database until it is read further.
            QVERIFY(file.resize(file.size() / 2));
            file.close();
            // Left in place, the log could put back pages that the cut removed, and there would be
            // no damage to find.
            QFile::remove(m_db + QStringLiteral("-wal"));
        } else {
            // The row's kind serves as the connection name, which keeps this connection apart from
            // those of the library classes.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kind);
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (kind == QLatin1String("previous")) {
                // The layout before names were indexed, holding a file.
                for (const char *sql :
                     {"CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
                      "mtime INTEGER NOT NULL, state INTEGER NOT NULL, pages INTEGER NOT NULL)",
                      "CREATE VIRTUAL TABLE pages USING fts5(body, prefix = '2 3', content = '')",
                      "CREATE TABLE bodies(id INTEGER PRIMARY KEY, body BLOB NOT NULL)",
                      "CREATE TABLE terms(term TEXT PRIMARY KEY, pages INTEGER NOT NULL) WITHOUT ROWID",
                      "INSERT INTO files VALUES(1, 'gone.pdf', 10, 10, 0, 1)", "PRAGMA user_version = 6"})
                    QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
            } else {
                // Has a table named files, but without the columns an index needs, so the name
                // alone must not make it pass for one.
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE files(id INTEGER PRIMARY KEY, name TEXT)")));
            }
            // The foreign and the older database hold the same table; only this id differs. With
            // it the file counts as an index of another layout, without it as damaged.
            if (kind == QLatin1String("layout") || kind == QLatin1String("previous"))
                QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(0x564C4942)));
            // The query, the connection and the last handle are let go in this order, because
            // removeDatabase() warns while a connection is still in use.
            q.finish();
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(kind);
        }
        // This first open does the rebuild, and the reason for it is known to this object only. It
        // stays open while the indexer writes through its own connection, and the searches below
        // read what that pass committed.
        LibraryIndex index(m_db);
        const Outcome<void> opened = index.Open(true);
        QVERIFY2(opened, qPrintable(opened.reason()));
        QVERIFY(index.WasRebuilt());
        QCOMPARE(index.RebuiltBecause(), because);
        LibraryIndexer indexer(Options(m_db));
        QCOMPARE(RunPass(indexer, m_folder), QString());
        // The rebuilt index is empty until a pass fills it from the PDFs, so a hit on page 4 shows
        // that it works again as a whole.
        QCOMPARE(Found(index, QStringLiteral("marker4word")), QStringList{QStringLiteral("a.pdf:4")});
        // gone.pdf, the row in the previous layout, must not be carried over into the new
        // database.
        QCOMPARE(index.Files()->keys(), QStringList{pdf(QStringLiteral("a.pdf"))});
    }
};

// QTEST_MAIN makes the application object that fits the Qt modules linked in, which can be more
// than a QCoreApplication.
QTEST_MAIN(tst_LibraryIndexer)
#include "tst_libraryindexer.moc"
