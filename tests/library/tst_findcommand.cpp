/*
 * Runs the built program as a child process and checks what a shell user sees of it: standard
 * output, standard error and the exit status. init() gives each test and each data row an empty
 * data folder and save folder; the test fills the save folder with PDFs, starts `find` on the two,
 * and compares. Exit status 0 stands for hits, 1 for none, 2 for a query or library that cannot be
 * used. Some tests then open Library.db themselves through LibraryIndex, after the child has
 * ended, to see which files and page rows it stored. Others prepare the data folder first: a full
 * disk, a named pipe, damaged bytes, an earlier layout.
 */
#include "libraryfixture.h"
#include "programrun.h"
#include "scratchmount.h"
#include "shell/settingsfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace LibraryFixture;

// `vellumar find` as a process: its output, its exit status, a kill while it indexes.
class tst_FindCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_save;

    // Exit keeps two values the program's own statuses 0, 1 and 2 do not use: -1 when the process
    // did not finish in time, -2 when it ended by a crash or a signal. A comparison with an
    // expected status therefore fails in both cases.
    struct Run {
        int Exit = -1;
        QString Out;
        QString Err;
    };

    // The arguments go to the program as a list, with no shell between, so quotes, `*` and blanks
    // in a query arrive as written. On a timeout the empty Run is returned, and the QProcess
    // destructor kills the child.
    Run find(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VELLUMAR_PROGRAM), QStringList{QStringLiteral("find")} + arguments);
        Run run;
        if (!process.waitForFinished(120000))
            return run;
        // QProcess::exitCode() means something after a normal exit only, hence the look at
        // exitStatus() first.
        run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.Out = QString::fromUtf8(process.readAllStandardOutput());
        run.Err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The row id of a page holds the file's id above its low 20 bits, so shifting them off gives
    // the file: for file 3 the ids 3145728 to 4194303 count. A failed query gives -1, which equals
    // no expected page count.
    static int pageRows(LibraryIndex &index, qint64 fileId)
    {
        QSqlQuery count(index.Database());
        count.prepare(QStringLiteral("SELECT count(*) FROM bodies WHERE id >> 20 = ?"));
        count.addBindValue(fileId);
        return count.exec() && count.next() ? count.value(0).toInt() : -1;
    }

    // Names both folders explicitly, so a run does not depend on the settings or library of the
    // user who runs the tests. The query goes after these.
    QStringList folders() const { return {QStringLiteral("--data-dir"), m_data, QStringLiteral("--save-dir"), m_save}; }

private slots:
    // Qt Test calls this before each test function and, for data-driven ones, before each row.
    // Replacing m_dir deletes the folder of the row before, so no index or PDF carries over.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = QDir(m_dir->path()).filePath(QStringLiteral("data"));
        m_save = QDir(m_dir->path()).filePath(QStringLiteral("save"));
        QDir().mkpath(m_data);
        QDir().mkpath(m_save);
    }

    void outputAndExitStatus_data()
    {
        // The out column leaves out the folder, which differs each run; the test puts it in front.
        // An empty out means that nothing at all may be printed.
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("out");
        // A line is path, page and snippet, parted by tabs. The word stands on page 3 of 4, so the
        // second field is 3; the snippet is cut at the front, shown by the ellipsis, and the hit
        // is in brackets.
        QTest::newRow("match") << QStringList{"marker3word"} << 0
                               << "VLR1117.pdf\t3\t\u2026noise LDO regulator with [marker3word] and 1.5 A output in a 2 x 2 mm package\n";
        // The arguments are read as one query: the phrase opens in the first and closes in the
        // second, and `marker2*` matches marker2word by its beginning. Each matched word gets
        // brackets of its own.
        QTest::newRow("query in several arguments") << QStringList{"\"LDO", "regulator\"", "marker2*"} << 0
                                                    << "VLR1117.pdf\t2\t\u2026page 2 low-noise [LDO] [regulator] with [marker2word] and 1.5 A output in a 2 x 2 mm package\n";
        QTest::newRow("no match") << QStringList{"VLZ9999"} << 1 << QString();
        // The file holds marker3word, but its part number is excluded, which leaves no hit. The
        // leading dash belongs to the query here and is not taken for an option.
        QTest::newRow("excluded") << QStringList{"marker3word", "-VLR1117"} << 1 << QString();
        // Punctuation alone is a query that matches nothing, status 1, while the blank and the
        // missing query below are wrong usage, status 2.
        QTest::newRow("no word in it") << QStringList{"\" * :"} << 1 << QString();
        QTest::newRow("blank") << QStringList{"  "} << 2 << QString();
        QTest::newRow("nothing") << QStringList{} << 2 << QString();
    }
    void outputAndExitStatus()
    {
        QFETCH(QStringList, query);
        QFETCH(int, exit);
        QFETCH(QString, out);
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLR1117.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 4)));
        const Run run = find(folders() + query);
        QCOMPARE(run.Exit, exit);
        // The file's absolute path leads each line.
        QCOMPARE(run.Out, out.isEmpty() ? out : QDir(m_save).absolutePath() + QLatin1Char('/') + out);
        // With status 0 or 1 the folder was indexed first, even if the query then found nothing.
        // With status 2 no index is expected, just some message on standard error.
        if (exit != 2)
            QVERIFY2(run.Err.contains(QLatin1String("indexed 1 of 1")), qPrintable(run.Err));
        else
            QVERIFY(!run.Err.isEmpty());
    }

    // Links out of the save folder are followed to regular files only; devices and named pipes,
    // linked or not, are never opened, by the indexer or by the preview.
    void specialFilesAndLinks()
    {
        // Eight entries end up in the save folder: good.pdf, a pipe and six links. The target
        // files lie in a folder beside it, so they can be reached through the links alone.
        const QDir save(m_save);
        const QDir outside(QDir(m_dir->path()).filePath(QStringLiteral("outside")));
        QVERIFY(QDir().mkpath(outside.path()));
        QVERIFY(PdfFixtures::WriteTextPdf(save.filePath(QStringLiteral("good.pdf")), DatasheetPages(QStringLiteral("VLG1"), 1)));
        QVERIFY(PdfFixtures::WriteTextPdf(outside.filePath(QStringLiteral("real.pdf")), DatasheetPages(QStringLiteral("VLO2"), 1)));
        // A regular file that is no PDF. Its link passwd.pdf may be opened, but must end as
        // Unreadable, with none of its text in the index.
        QVERIFY(PdfFixtures::WriteBytes(outside.filePath(QStringLiteral("notes.txt")), "root:x:0:0:root:/root:/bin/sh\n"));
        // One pipe is reached through a link, the other lies in the save folder under a .pdf name.
        // Opening a pipe for reading blocks until a writer comes, and none does here.
        QCOMPARE(::mkfifo(QFile::encodeName(outside.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(save.filePath(QStringLiteral("inpipe.pdf"))).constData(), 0600), 0);
        // Pairs of link name and target. The two devices would deliver bytes without end, and
        // loop.pdf points at itself, so it resolves to no file.
        const QList<std::pair<const char *, QString>> links = {
            {"zero.pdf", QStringLiteral("/dev/zero")},
            {"urandom.pdf", QStringLiteral("/dev/urandom")},
            {"pipe.pdf", outside.filePath(QStringLiteral("pipe"))},
            {"real.pdf", outside.filePath(QStringLiteral("real.pdf"))},
            {"passwd.pdf", outside.filePath(QStringLiteral("notes.txt"))},
            {"loop.pdf", save.filePath(QStringLiteral("loop.pdf"))},
        };
        // QFile::link() takes the existing target first and the name of the new link second.
        for (const auto &[name, target] : links)
            QVERIFY(QFile::link(target, save.filePath(QLatin1String(name))));

        // Started here rather than through find(), whose limit of 120 s would be too long to tell
        // a hang from slow work.
        QProcess process;
        process.start(QStringLiteral(VELLUMAR_PROGRAM), QStringList{QStringLiteral("find")} + folders() + QStringList{QStringLiteral("vlo2")});
        // Far below the 60 s a file may take: nothing waits for a writer or reads a device.
        QVERIFY2(process.waitForFinished(30000), "find hung on a special file");
        QCOMPARE(process.exitCode(), 0);
        // The result carries the path of the link in the save folder, not that of the file it
        // points to.
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(save.filePath(QStringLiteral("real.pdf"))));

        LibraryIndex index(QDir(m_data).filePath(QStringLiteral("Library.db")));
        QVERIFY(index.Open(false));
        QStringList names;
        // Taken out of the returned Outcome, a temporary, so that the list can be looped over and
        // then asked by path below.
        const auto files = *index.Files();
        for (const LibraryFile &file : files)
            names.append(QFileInfo(file.Path).fileName());
        // Sorted so that the comparison does not hang on the order in which the index hands out
        // its files.
        names.sort();
        // Of the eight entries three have a row. The devices, both pipes and the loop are left out
        // altogether, not recorded as failed.
        QCOMPARE(names, (QStringList{"good.pdf", "passwd.pdf", "real.pdf"}));
        QCOMPARE(files.value(save.filePath(QStringLiteral("passwd.pdf"))).State, ExtractProtocol::FileState::Unreadable);
        QCOMPARE(files.value(save.filePath(QStringLiteral("real.pdf"))).State, ExtractProtocol::FileState::Text);

        // The preview opens files in a process of its own, apart from the indexer, so it is tried
        // separately: a linked pipe, a pipe in the folder and a device. Each has to end by itself
        // with status 1 and no output.
        for (const char *name : {"pipe.pdf", "inpipe.pdf", "zero.pdf"}) {
            QProcess preview;
            preview.start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("--preview-worker"), save.filePath(QLatin1String(name)),
                                                             QStringLiteral("1"), QStringLiteral("200")});
            QVERIFY2(preview.waitForFinished(10000), name);
            QCOMPARE(preview.exitCode(), 1);
            QVERIFY(preview.readAllStandardOutput().isEmpty());
        }
    }

    // The output for scripts: one JSON array, a name with a control character in it escaped as
    // JSON requires, the field of each hit, best first.
    void jsonForScripts()
    {
        // The name holds the character U+0001 itself, which is legal in a Unix file name but must
        // not stand bare in a JSON string.
        const QString odd = QStringLiteral("LM10\u0001x.pdf");
        // A page without text, so this file can be found by its name alone. In regulators.pdf it
        // is the other way round: LM10 stands in the text of page 2 and not in the name.
        QVERIFY(PdfFixtures::WriteImagePdf(QDir(m_save).filePath(odd)));
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("regulators.pdf")),
                                          {QStringLiteral("regulators"), QStringLiteral("the LM10 reference")}));
        QVERIFY(QFile::copy(QDir(m_save).filePath(QStringLiteral("regulators.pdf")), QDir(m_save).filePath(QStringLiteral("regulators-copy.pdf"))));
        // RunProgram gives the output as bytes, which the checks for the bare control byte and for
        // its escape need.
        const ProgramRun run = RunProgram(QStringLiteral(VELLUMAR_PROGRAM),
                                          QStringList{QStringLiteral("find"), QStringLiteral("--json")} + folders()
                                              + QStringList{QStringLiteral("LM10")});
        QCOMPARE(run.Exit, 0);
        QVERIFY2(!run.Out.contains('\x01'), run.Out.constData());
        QVERIFY2(run.Out.contains("LM10\\u0001x.pdf"), run.Out.constData());
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(run.Out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray hits = json.array();
        // Three files match, yet there are two hits: the copy has the same bytes as regulators.pdf
        // and is listed in its also_at.
        QCOMPARE(hits.size(), 2);
        const QJsonObject first = hits[0].toObject();
        const QJsonObject second = hits[1].toObject();
        // Parsing undoes the escape, so a script gets back the exact path it needs to open the
        // file.
        QCOMPARE(first[QStringLiteral("path")].toString(), QDir(m_save).absoluteFilePath(odd));
        QCOMPARE(first[QStringLiteral("field")].toString(), QStringLiteral("name"));
        // A name belongs to no page, so a hit in the name gives page 1, where the plain output
        // prints the word name instead.
        QCOMPARE(first[QStringLiteral("page")].toInt(), 1);
        // In the snippet the control character has become a blank and the extension is gone. JSON
        // snippets also carry no brackets around the hit.
        QCOMPARE(first[QStringLiteral("snippet")].toString(), QStringLiteral("LM10 x"));
        QCOMPARE(second[QStringLiteral("path")].toString(), QDir(m_save).absoluteFilePath(QStringLiteral("regulators.pdf")));
        QCOMPARE(second[QStringLiteral("field")].toString(), QStringLiteral("page"));
        QCOMPARE(second[QStringLiteral("page")].toInt(), 2);
        QCOMPARE(second[QStringLiteral("snippet")].toString(), QStringLiteral("the LM10 reference"));
        // The order of the array follows the score, and a higher score is better, so a script may
        // sort by it.
        QVERIFY(first[QStringLiteral("score")].toDouble() > second[QStringLiteral("score")].toDouble());
        QVERIFY(second[QStringLiteral("score")].toDouble() > 0);
        QVERIFY(first[QStringLiteral("also_at")].toArray().isEmpty());
        QCOMPARE(second[QStringLiteral("also_at")].toArray(),
                 QJsonArray{QDir(m_save).absoluteFilePath(QStringLiteral("regulators-copy.pdf"))});

        // The same pair of files in the plain output: brackets are back, and the copy follows in a
        // fourth field after a tab.
        const Run lines = find(folders() + QStringList{QStringLiteral("reference")});
        QCOMPARE(lines.Out, QDir(m_save).absoluteFilePath(QStringLiteral("regulators.pdf")) + QStringLiteral("\t2\tthe LM10 [reference]\talso at ")
                                + QDir(m_save).absoluteFilePath(QStringLiteral("regulators-copy.pdf")) + u'\n');

        const ProgramRun none = RunProgram(QStringLiteral(VELLUMAR_PROGRAM),
                                           QStringList{QStringLiteral("find"), QStringLiteral("--json")} + folders()
                                               + QStringList{QStringLiteral("VLZ9999")});
        QCOMPARE(none.Exit, 1);
        QCOMPARE(QJsonDocument::fromJson(none.Out).array(), QJsonArray());
    }

    // A Library.db of the layout before names were indexed is made anew, and find says so.
    void earlierLayoutSaid()
    {
        QVERIFY(PdfFixtures::WriteImagePdf(QDir(m_save).filePath(QStringLiteral("LM10_2.pdf"))));
        {
            // A connection name of its own keeps this apart from other connections in the process.
            // The block matters: removeDatabase() below wants every QSqlDatabase and QSqlQuery of
            // the connection gone, or Qt warns that it is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
            db.setDatabaseName(QDir(m_data).filePath(QStringLiteral("Library.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(0x564C4942)));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 6")));
            // Ends the statement before the database is closed under it.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("earlier"));
        // One run has to notice the old layout, build the new one, index the folder and still
        // answer the query.
        const Run run = find(folders() + QStringList{QStringLiteral("LM10")});
        QCOMPARE(run.Exit, 0);
        QVERIFY2(run.Err.contains(QLatin1String("vellumar find: the library was made by another version of Vellumar: "
                                                "its files are indexed anew\n")),
                 qPrintable(run.Err));
        // For a hit in the name the second field is the word name. The brackets enclose LM10 and
        // not the _2 after it.
        QVERIFY2(run.Out.contains(QLatin1String("LM10_2.pdf\tname\t[LM10]_2\n")), qPrintable(run.Out));
        // The first run left a database of the current layout behind, so the message comes once.
        const Run again = find(folders() + QStringList{QStringLiteral("LM10")});
        QVERIFY2(!again.Err.contains(QLatin1String("another version")), qPrintable(again.Err));
    }

    // The nearest family's hits, with the number that found them said apart from them.
    void nearestFamilySaid()
    {
        // No file holds VLR1117TX. The search falls back to the shorter number VLR1117, and says
        // so on standard error, so the lines on standard output keep their usual form for scripts.
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLR1117.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 1)));
        const Run run = find(folders() + QStringList{QStringLiteral("VLR1117TX")});
        QCOMPARE(run.Exit, 0);
        QVERIFY2(run.Out.startsWith(QDir(m_save).absoluteFilePath(QStringLiteral("VLR1117.pdf")) + QStringLiteral("\tname\t[VLR1117]")),
                 qPrintable(run.Out));
        QVERIFY2(run.Err.contains(QLatin1String("nearest: VLR1117\n")), qPrintable(run.Err));
    }

    // Library.db on a full disk: the index cannot be written, and find says so (exit 2) rather
    // than "no matches"; a lock file that cannot be made is that error, not another copy.
    void fullDisk()
    {
        // A file system of 512 KiB is mounted over the data folder, so the real disk is not
        // filled. Where mounting is not allowed the test is skipped, not failed.
        ScratchMount mount;
        QString why;
        if (!mount.Mount(m_data, 512 * 1024, &why))
            QSKIP(qPrintable(QStringLiteral("needs a small tmpfs (") + why + QLatin1Char(')')));
        // 40 files of 12 pages make 480 pages, more than the space left below can take.
        for (int i = 0; i < 40; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLF%1.pdf").arg(i)),
                                              DatasheetPages(QStringLiteral("VLF%1").arg(i), 12)));
        // Room for the empty database, not for the pages.
        QFile filler(QDir(m_data).filePath(QStringLiteral("filler")));
        // Unbuffered, so each write reaches the file system at once and its result tells whether
        // there was room. With a buffer the loop below could count bytes that were not stored yet.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Takes 416 of the 512 KiB and leaves at most 96.
        QVERIFY(filler.write(QByteArray(512 * 1024 - 96 * 1024, 'f')) > 0);
        Run run = find(folders() + QStringList{QStringLiteral("marker3word")});
        QCOMPARE(run.Exit, 2);
        QVERIFY2(run.Err.contains(QLatin1String("cannot write the library: No space left on device")), qPrintable(run.Err));

        // Not even the lock file fits now.
        const QByteArray block(4096, 'f');
        // Goes on in steps of 4 KiB until a write fails or falls short, which leaves no block for
        // a new file.
        while (filler.write(block) == block.size()) {
        }
        run = find(folders() + QStringList{QStringLiteral("marker3word")});
        QCOMPARE(run.Exit, 2);
        QVERIFY2(run.Err.contains(QLatin1String("cannot write the library: No space left on device")), qPrintable(run.Err));
        // Failing to create the lock file and finding it held by another process are told apart;
        // here the first is the case.
        QVERIFY2(!run.Err.contains(QLatin1String("another Vellumar")), qPrintable(run.Err));
    }

    // A query looks through the folder only when files came or went, or when asked: a file
    // written over in place waits for --refresh (or the daily look).
    void folderLookedThroughWhenItChanged()
    {
        // Four states follow one another on one index, and each run builds on what the one before
        // stored, so the order of the steps counts.
        const QString first = QDir(m_save).filePath(QStringLiteral("VLR1117.pdf"));
        QVERIFY(PdfFixtures::WriteTextPdf(first, DatasheetPages(QStringLiteral("VLR1117"), 1)));
        QVERIFY(find(folders() + QStringList{QStringLiteral("VLR1117")}).Err.contains(QLatin1String("indexed 1 of 1")));
        Run run = find(folders() + QStringList{QStringLiteral("VLR1117")});
        QCOMPARE(run.Exit, 0);
        // Nothing came or went since the first run, so the answer comes from the index alone and
        // no count is printed.
        QVERIFY2(!run.Err.contains(QLatin1String("indexed")), qPrintable(run.Err));

        // A new file changes the folder's modification time. The count printed is that of the
        // whole folder, 2 of 2, though one of them was indexed before.
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLM3021.pdf")), DatasheetPages(QStringLiteral("VLM3021"), 1)));
        run = find(folders() + QStringList{QStringLiteral("VLM3021")});
        QCOMPARE(run.Exit, 0);
        QVERIFY2(run.Err.contains(QLatin1String("indexed 2 of 2")), qPrintable(run.Err));

        {
            // Written over in place: the folder itself does not change.
            const QString elsewhere = QDir(m_dir->path()).filePath(QStringLiteral("new.pdf"));
            // Made elsewhere and copied in byte by byte, since creating or renaming a file inside
            // the save folder would change the folder itself and set off the very look that must
            // not happen.
            QVERIFY(PdfFixtures::WriteTextPdf(elsewhere, DatasheetPages(QStringLiteral("VLQ77"), 1)));
            QFile source(elsewhere);
            QFile target(first);
            // Truncating keeps the directory entry, so the file's content and time change while
            // the folder's do not. Both files are closed at the end of the block, before the next
            // run reads them.
            QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(target.write(source.readAll()) > 0);
        }
        // The index still has the old text, so the new part number is not found until --refresh in
        // the next run.
        QCOMPARE(find(folders() + QStringList{QStringLiteral("VLQ77")}).Exit, 1);
        run = find(folders() + QStringList{QStringLiteral("--refresh"), QStringLiteral("VLQ77")});
        QCOMPARE(run.Exit, 0);
        QVERIFY(run.Out.startsWith(first));

        // Another folder is another index's content: looked through.
        const QString other = QDir(m_dir->path()).filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        // The data folder is the same and its index knows VLQ77 by now, but from the first save
        // folder. Asked about an empty one, find must not return that hit.
        run = find({QStringLiteral("--data-dir"), m_data, QStringLiteral("--save-dir"), other, QStringLiteral("VLQ77")});
        QCOMPARE(run.Exit, 1);
    }

    // Library.db as a named pipe: never opened (nothing blocks), named, left as it is; the
    // library is off for the run.
    void databaseIsAPipe()
    {
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLA7.pdf")), DatasheetPages(QStringLiteral("VLA7"), 1)));
        const QString database = QDir(m_data).filePath(QStringLiteral("Library.db"));
        // Opening a pipe that has no process at its other end would block, so find must look at
        // the kind of file before it opens the database.
        QCOMPARE(::mkfifo(QFile::encodeName(database).constData(), 0600), 0);
        QProcess process;
        process.start(QStringLiteral(VELLUMAR_PROGRAM), QStringList{QStringLiteral("find")} + folders() + QStringList{QStringLiteral("vla7")});
        QVERIFY2(process.waitForFinished(20000), "find opened the pipe");
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The message names the path, and does so once, not again for each step that needs the
        // database.
        QCOMPARE(err.count(database), 1);
        QVERIFY(!err.contains(QLatin1String("indexed")));
        // lstat() reads the entry without opening it, so the check cannot block on the pipe. It
        // shows that find neither deleted it nor put a database in its place.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(database).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // A regular file stands where the data folder should be, so neither a database nor a lock can
    // be made below it. The message has to name the data folder as the cause.
    void unusableDataFolder()
    {
        const QString file = QDir(m_dir->path()).filePath(QStringLiteral("a-file"));
        QVERIFY(PdfFixtures::WriteBytes(file, "x"));
        const Run run = find({QStringLiteral("--data-dir"), file, QStringLiteral("--save-dir"), m_save, QStringLiteral("word")});
        QCOMPARE(run.Exit, 2);
        QVERIFY(run.Err.contains(QLatin1String("data folder")));
    }

    // The 100000 equal bytes are no SQLite header. The index holds nothing that the PDFs do not,
    // so it is built anew within the same run, the hit is found, and no database error text
    // reaches the user.
    void damagedDatabaseRebuilt()
    {
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLA7.pdf")), DatasheetPages(QStringLiteral("VLA7"), 1)));
        QVERIFY(PdfFixtures::WriteBytes(QDir(m_data).filePath(QStringLiteral("Library.db")), QByteArray(100000, '\x5a')));
        const Run run = find(folders() + QStringList{QStringLiteral("vla7")});
        QCOMPARE(run.Exit, 0);
        QVERIFY(!run.Err.contains(QLatin1String("SQL"), Qt::CaseInsensitive));
    }

    // Without --save-dir the folder comes from Set.ini in the data folder. m_save is written there
    // as the last value, and the hit's path shows that it was used.
    void saveFolderFromSettings()
    {
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("VLA7.pdf")), DatasheetPages(QStringLiteral("VLA7"), 1)));
        QVERIFY(WriteSettingsFile(QDir(m_data).filePath(QStringLiteral("Set.ini")), {1, 1, 0, 0, m_save}));
        const Run run = find({QStringLiteral("--data-dir"), m_data, QStringLiteral("vla7")});
        QCOMPARE(run.Exit, 0);
        QVERIFY(run.Out.startsWith(QDir(m_save).filePath(QStringLiteral("VLA7.pdf")) + QStringLiteral("\tname\t")));
    }

    // The fractions spread the kill over the pass, from shortly after the start to close to the
    // end, to meet different moments of the writing.
    void killedWhileIndexing_data()
    {
        QTest::addColumn<double>("at");
        for (const double at : {0.1, 0.3, 0.5, 0.7, 0.9})
            QTest::newRow(qPrintable(QStringLiteral("at %1 of the pass").arg(at))) << at;
    }
    void killedWhileIndexing()
    {
        // Checks that a file and its pages enter the index together: after a kill at a random
        // moment a file is there with all 4 pages or not at all.
        QFETCH(double, at);
        constexpr int Files = 120;
        constexpr int Pages = 4;
        QStringList pages = DatasheetPages(QStringLiteral("VLK"), Pages);
        for (QString &page : pages)
            page = page.repeated(20); // about a datasheet page of text
        for (int i = 0; i < Files; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(QDir(m_save).filePath(QStringLiteral("part%1.pdf").arg(i)), pages));

        // How long a whole pass takes here, so the kill lands inside one.
        QElapsedTimer clock;
        // The measured time includes the start of the process and the search, as does the wait
        // before the kill.
        clock.start();
        QCOMPARE(find(folders() + QStringList{QStringLiteral("ldo")}).Exit, 0);
        const qint64 whole = clock.elapsed();

        // Under a varying load a pass may end sooner than measured: then the kill comes earlier.
        bool killed = false;
        // Each attempt waits half as long as the one before: with 2000 ms for a pass and at 0.7
        // these are 1400, 700, 350 and 175 ms.
        for (int attempt = 0; attempt < 4 && !killed; ++attempt) {
            // Empties the data folder, since an index left by the measuring run or by a finished
            // attempt would leave nothing to interrupt.
            QVERIFY(QDir(m_data).removeRecursively() && QDir().mkpath(m_data));
            QProcess process;
            process.start(QStringLiteral(VELLUMAR_PROGRAM), QStringList{QStringLiteral("find")} + folders() + QStringList{QStringLiteral("ldo")});
            QVERIFY(process.waitForStarted());
            QTest::qWait(int(whole * at / (1 << attempt)));
            process.kill();
            if (process.state() != QProcess::NotRunning) // it may have ended just before
                QVERIFY(process.waitForFinished());
            // On Unix a process ended by kill() counts as CrashExit. One that finished first
            // counts as NormalExit, and the loop tries again.
            killed = process.exitStatus() == QProcess::CrashExit;
        }
        QVERIFY(killed);

        // The database opens as it is (not rebuilt), and every file it holds is whole.
        const QString database = QDir(m_data).filePath(QStringLiteral("Library.db"));
        qsizetype wholeBeforeRun = 0;
        {
            // The block closes this index before the next find opens the same database.
            LibraryIndex index(database);
            const Outcome<void> opened = index.Open(true);
            QVERIFY2(opened, qPrintable(opened.reason()));
            QVERIFY(!index.WasRebuilt());
            const auto files = index.Files();
            QVERIFY2(files, qPrintable(files.reason()));
            // The list may be empty if the kill came before the first commit; the loop then has
            // nothing to check and the test still holds.
            for (const LibraryFile &file : *files) {
                QCOMPARE(file.State, ExtractProtocol::FileState::Text);
                QCOMPARE(pageRows(index, file.Id), Pages);
            }
            wholeBeforeRun = files->size();
        }
        // A run after it completes the index.
        const Run run = find(folders() + QStringList{QStringLiteral("marker3word")});
        QCOMPARE(run.Exit, 0);
        // A kill that lands after the last commit leaves nothing for this run to index.
        if (wholeBeforeRun < Files)
            QVERIFY2(run.Err.endsWith(QStringLiteral("indexed %1 of %1\n").arg(Files)), qPrintable(run.Err));
        // Both the number of files and the pages of each are compared, so neither a file left out
        // nor pages stored twice would pass.
        LibraryIndex index(database);
        QVERIFY(index.Open(false));
        QCOMPARE(index.Files()->size(), Files);
        const auto files = index.Files();
        for (const LibraryFile &file : *files)
            QCOMPARE(pageRows(index, file.Id), Pages);
    }
};

// Supplies main() and runs the private slots. The class is declared in a .cpp file, so the code
// moc makes for it is included at the end.
QTEST_MAIN(tst_FindCommand)
#include "tst_findcommand.moc"
