/*
 * Exercises PartFile and RemoveStalePartFiles against real folders, processes and locks rather
 * than mocks. Qt Test runs the private slots in turn, and a slot with a matching _data function
 * once per row. Each test builds its own temporary folder or device handle, so tests share no
 * files and can run alone or in a different order. Outcomes are checked through reason(), which
 * makes a failing comparison print the actual message, and through the folder listing afterwards.
 */
#include "download/partfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_PartFile : public QObject {
    Q_OBJECT

    static QStringList entries(const QString &folder)
    {
        // Hidden is essential: part file names start with a dot, so without it a leftover part
        // file would not be listed and the emptiness checks would pass wrongly.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Makes an empty file and closes it on return, so no handle stays open on it. QVERIFY returns
    // only from this helper; after a failure the calling test still runs on.
    static void put(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void hiddenWhileWrittenAndGoneUnlessReleased()
    {
        QTemporaryDir dir;
        {
            // The inner block ends this object's life before the listing below, so its destructor
            // has to have removed the file by then.
            PartFile part;
            QCOMPARE(part.Create(dir.path()).reason(), QString());
            QCOMPARE(part.Write("%PDF-1.4 x %%EOF").reason(), QString());
            const QStringList names = entries(dir.path());
            QCOMPARE(names.size(), 1);
            QVERIFY(names.first().startsWith(QLatin1String(".vellumar-")));
            QVERIFY(names.first().endsWith(QLatin1String(".part")));
            // The text written above is 8 + 1 + 1 + 1 + 5 = 16 bytes.
            QCOMPARE(part.Size(), 16);
        }
        QVERIFY(entries(dir.path()).isEmpty());

        PartFile kept;
        QCOMPARE(kept.Create(dir.path()).reason(), QString());
        QCOMPARE(kept.Close().reason(), QString());
        const QString path = kept.Path();
        kept.Release();
        QVERIFY(QFile::exists(path));
    }

    // A new file's mode, whatever the umask: the saved datasheet keeps it.
    void modeFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // A new file asks for 0666 and loses the mask's bits: 0666 & ~022 = 0644, and likewise 077
        // leaves 0600.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }
    void modeFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        // The umask belongs to the whole process, so it is changed only around Create(). The
        // result is kept in a string and compared after the restore, because a failing QCOMPARE
        // returns at once and would leave the mask set for later tests.
        const mode_t old = ::umask(mode_t(mask));
        PartFile part;
        const QString created = part.Create(dir.path()).reason();
        ::umask(old);
        QCOMPARE(created, QString());
        // The folder holds no A.pdf yet, so the wanted name is free and must come back unchanged.
        const auto saved = part.MoveToFreeName(QStringLiteral("A.pdf"));
        QVERIFY2(saved, qPrintable(saved.reason()));
        QCOMPARE(*saved, QStringLiteral("A.pdf"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("A.pdf")).constData(), &st), 0);
        // 07777 drops the file type bits from st_mode and keeps the permission and special bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The folder goes away, or only the file, while it is written.
    void lostWhileWritten_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder renamed") << "renamed" << "save folder moved or deleted";
        QTest::newRow("folder deleted") << "deleted" << "save folder moved or deleted";
        QTest::newRow("folder replaced by another of its name") << "replaced" << "save folder moved or deleted";
        QTest::newRow("file removed") << "file" << "file removed while downloading";
    }
    void lostWhileWritten()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir root;
        const QString folder = root.filePath("Datasheets");
        const QString moved = root.filePath("Moved");
        QVERIFY(QDir().mkpath(folder));
        PartFile part;
        QCOMPARE(part.Create(folder).reason(), QString());
        // Confirms a good state first, so that the reason found later comes from the fault.
        QCOMPARE(part.InPlace().reason(), QString());
        if (fault == "file")
            QVERIFY(QFile::remove(part.Path()));
        else if (fault == "deleted")
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, moved));
        // The path exists again but leads to a different directory, so InPlace() cannot pass this
        // row by checking that the folder path exists.
        if (fault == "replaced")
            QVERIFY(QDir().mkpath(folder));
        QCOMPARE(part.InPlace().reason(), reason);
        // Removed from the folder it was made in, wherever that is now; nothing else is touched.
        part.Remove();
        if (fault == "renamed" || fault == "replaced")
            QCOMPARE(entries(moved), QStringList());
        // True for the "replaced" and "file" rows; in the other two nothing exists at this path
        // any more.
        if (QFileInfo(folder).isDir())
            QCOMPARE(entries(folder), QStringList());
    }

    // Stale part files go; a part file someone holds stays, be it this program's or another's.
    void staleOnesRemovedLiveOnesKept()
    {
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            QSKIP("needs flock (util-linux) to hold a lock from a second process");
        QTemporaryDir dir;
        put(dir.filePath(".vellumar-dead01.part"));
        put(dir.filePath(".vellumar-dead02.part"));
        put(dir.filePath(".vellumar-other.pdf"));
        put(dir.filePath("notes.part"));
        put(dir.filePath("LM317.pdf"));
        PartFile mine;
        QCOMPARE(mine.Create(dir.path()).reason(), QString());
        QCOMPARE(mine.Write("%PDF-").reason(), QString());
        const QString other = dir.filePath(".vellumar-other1.part");
        put(other);
        QProcess holder;
        // With -o the lock stays with the flock process and is not inherited by the command, so
        // killing flock frees it even if sleep lives on. The echo runs only once the lock is
        // taken, so reading "held" proves the sweep below meets a locked file.
        holder.start(flock, {QStringLiteral("-o"), other, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));

        // The two are dead01 and dead02. The others stay because they are locked or lack either
        // the prefix or the suffix.
        QCOMPARE(RemoveStalePartFiles(dir.path()), 2);
        const QStringList kept{".vellumar-other.pdf", ".vellumar-other1.part", QFileInfo(mine.Path()).fileName(),
                               "LM317.pdf", "notes.part"};
        // The generated name of the test's own part file has no known place in the order, so the
        // list is sorted to match entries().
        QStringList sortedKept = kept;
        sortedKept.sort();
        QCOMPARE(entries(dir.path()), sortedKept);
        QCOMPARE(mine.Write("more").reason(), QString());
        QCOMPARE(mine.InPlace().reason(), QString());

        holder.kill();
        // Waiting for the exit ensures the lock is gone before the next sweep, which now counts 1
        // for the same file it spared before.
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(RemoveStalePartFiles(dir.path()), 1);
        QVERIFY(!QFile::exists(other));
        QVERIFY(QFile::exists(mine.Path()));
        QCOMPARE(RemoveStalePartFiles(dir.filePath("missing")), 0);
    }

    // The "disk full" reason relies on Qt reporting ENOSPC as a resource error.
    void fullDiskIsNamed()
    {
        // Linux fails each write to this device with ENOSPC. Unbuffered matters: otherwise QFile
        // would take the 4096 bytes into its buffer and report success.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QCOMPARE(full.write(QByteArray(4096, 'x')), qint64(-1));
        QCOMPARE(PartFile::WriteFailure(full), QStringLiteral("disk full"));
    }

    void creationFailures_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "missing" << "save folder not found";
        QTest::newRow("folder is a file") << "file" << "save folder not found";
    }
    void creationFailures()
    {
        QFETCH(QString, sub);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Present in both rows, but only the second uses it as the folder; "missing" is never
        // created.
        put(dir.filePath("file"));
        PartFile part;
        QCOMPARE(part.Create(dir.filePath(sub)).reason(), reason);
        QVERIFY(!part.IsOpen());
    }
};

// The class with Q_OBJECT lives in this .cpp, so moc's output has to be included after its
// definition.
QTEST_MAIN(tst_PartFile)
#include "tst_partfile.moc"
