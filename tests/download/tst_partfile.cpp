/*
 * Exercises PartFile and RemoveStalePartFiles() on temporary folders, without any network. A part
 * file is created hidden in the target folder, written and closed, checked as a PDF and then moved
 * to a free name or released; if neither happens, it goes away with its object. Most calls report
 * through a string that is empty on success and otherwise holds the reason shown to the user. The
 * stale-file test also needs a second process, to show that a lock protects a part file across
 * programs.
 */
#include "download/partfile.h"
#include "downloadroutes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// A real PDF of `pages` pages with a line of text on each, as a PDF writer makes it.
QByteArray writtenPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter finishes when it is destroyed, and that completes
        // the PDF in the buffer. Reading the buffer before then would give a file without its end.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts with a first page, so a new one is asked for only from the second
            // on; otherwise the PDF would open with a blank page.
            if (i > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("LM317 page %1").arg(i + 1));
        }
    }
    return buffer.data();
}

// What an error page dressed as a PDF looks like: the markers at both ends and HTML between.
const QByteArray FakePdf = "%PDF-<html><body><h1>503 Service Unavailable</h1><p>Please try again later.</p></body></html>%%EOF"; // 98 bytes
} // namespace

class tst_PartFile : public QObject {
    Q_OBJECT

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Creates an empty file. A failed QVERIFY returns only from this helper and marks the test as
    // failed; the caller still goes on.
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
            PartFile part;
            QCOMPARE(part.Create(dir.path()), QString());
            QCOMPARE(part.Write("%PDF-1.4 x %%EOF"), QString());
            const QStringList names = entries(dir.path());
            QCOMPARE(names.size(), 1);
            // RemoveStalePartFiles() recognises leftovers by this prefix and ending together, so
            // they have to change in both places.
            QVERIFY(names.first().startsWith(QLatin1String(".vellumar-")));
            QVERIFY(names.first().endsWith(QLatin1String(".part")));
            // "%PDF-1.4 x %%EOF" is 16 bytes long.
            QCOMPARE(part.Size(), 16);
        }
        // The object left its scope without being released, so its destructor has removed the
        // file.
        QVERIFY(entries(dir.path()).isEmpty());

        PartFile kept;
        QCOMPARE(kept.Create(dir.path()), QString());
        QCOMPARE(kept.Close(), QString());
        const QString path = kept.Path();
        // Neither Close() nor Release() may delete the file; it stays under its hidden name.
        kept.Release();
        QVERIFY(QFile::exists(path));
    }

    void pdfCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray real = writtenPdf(2);
        QTest::newRow("written PDF") << real << "";
        QTest::newRow("the test site's PDF") << DownloadRoutes::SmallPdf(AppConfig::Defaults().SiteTitlePhrase) << "";
        QTest::newRow("error page between the markers") << FakePdf << "not a PDF";
        // Both markers are in place, but there is no PDF structure between them, so finding the
        // markers is not enough.
        QTest::newRow("markers around junk") << "%PDF-1.7\n" + QByteArray(3000, 'x') + "\n%%EOF\n" << "not a PDF";
        // The header starts at offset 1020 and its five bytes "%PDF-" end at offset 1024, one byte
        // past the first 1024. The rest of the file is a sound PDF.
        QTest::newRow("PDF header after the first 1024") << QByteArray(1020, ' ') + real << "not a PDF";
        QTest::newRow("an error page") << QByteArray("<html><body>Not here</body></html>") << "not a PDF";
        QTest::newRow("nothing at all") << QByteArray() << "not a PDF";
        // The start is a real PDF and only the last 200 bytes are gone, so the reason tells a
        // broken transfer from a wrong file.
        QTest::newRow("cut short") << real.left(real.size() - 200) << "PDF cut short";
    }
    void pdfCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        PartFile part;
        QCOMPARE(part.Create(dir.path()), QString());
        QCOMPARE(part.Write(bytes), QString());
        // Closed first, so the check sees every byte that was written.
        QCOMPARE(part.Close(), QString());
        QCOMPARE(part.CheckPdf(), reason);
    }

    // A new file's mode, whatever the umask: the saved datasheet keeps it.
    void modeFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        // 0666 & ~077 = 0600: group and others get nothing.
        QTest::newRow("077") << 077 << 0600;
    }
    void modeFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const mode_t old = ::umask(mode_t(mask));
        PartFile part;
        // The umask is put back before any check can return. It is also back before the move, so
        // the mode has to be settled in Create() and kept by MoveToFreeName().
        const QString created = part.Create(dir.path());
        ::umask(old);
        QCOMPARE(created, QString());
        // The result tests true on success and then holds the name used; otherwise reason() says
        // what went wrong.
        const auto saved = part.MoveToFreeName(QStringLiteral("A.pdf"));
        QVERIFY2(saved, qPrintable(saved.reason()));
        QCOMPARE(*saved, QStringLiteral("A.pdf"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("A.pdf")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The folder goes away, or only the file, while it is written.
    void lostWhileWritten_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder renamed") << "renamed" << "save folder moved or deleted";
        QTest::newRow("folder deleted") << "deleted" << "save folder moved or deleted";
        // A folder of the right name exists again, but it is a different one. Checking the path
        // alone would miss this, so the original folder has to be told apart from its replacement.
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
        QCOMPARE(part.Create(folder), QString());
        QCOMPARE(part.LostReason(), QString());
        // "replaced" takes the rename branch too and then gets a new folder under the old name.
        if (fault == "file")
            QVERIFY(QFile::remove(part.Path()));
        else if (fault == "deleted")
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, moved));
        if (fault == "replaced")
            QVERIFY(QDir().mkpath(folder));
        QCOMPARE(part.LostReason(), reason);
        // Removed from the folder it was made in, wherever that is now; nothing else is touched.
        part.Remove();
        // In both cases the part file now lies in the moved folder, and it has to be removed
        // there.
        if (fault == "renamed" || fault == "replaced")
            QCOMPARE(entries(moved), QStringList());
        // Skipped when the folder is gone. For "replaced" this looks into the new folder, which
        // must stay empty.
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
        // These two match the name pattern and nobody holds them. The next two match only half of
        // it, the prefix or the ending, and must be left alone.
        put(dir.filePath(".vellumar-dead01.part"));
        put(dir.filePath(".vellumar-dead02.part"));
        put(dir.filePath(".vellumar-other.pdf"));
        put(dir.filePath("notes.part"));
        put(dir.filePath("LM317.pdf"));
        PartFile mine;
        QCOMPARE(mine.Create(dir.path()), QString());
        QCOMPARE(mine.Write("%PDF-"), QString());
        const QString other = dir.filePath(".vellumar-other1.part");
        put(other);
        QProcess holder;
        // With -o the command does not inherit the lock, so only the flock process holds it and
        // killing that process frees the file. "held" is printed once the lock is taken, which
        // makes the wait below a reliable signal.
        holder.start(flock, {QStringLiteral("-o"), other, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));

        // Only the two dead files count; mine is held by this process and other by the second one.
        QCOMPARE(RemoveStalePartFiles(dir.path()), 2);
        const QStringList kept{".vellumar-other.pdf", ".vellumar-other1.part", QFileInfo(mine.Path()).fileName(),
                               "LM317.pdf", "notes.part"};
        QStringList sortedKept = kept;
        sortedKept.sort();
        QCOMPARE(entries(dir.path()), sortedKept);
        // The part file still works after the sweep: looking at it for staleness must not disturb
        // its owner.
        QCOMPARE(mine.Write("more"), QString());
        QCOMPARE(mine.LostReason(), QString());

        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        // With its holder gone, the same file counts as stale, so it is the lock and not the name
        // that protects it.
        QCOMPARE(RemoveStalePartFiles(dir.path()), 1);
        QVERIFY(!QFile::exists(other));
        QVERIFY(QFile::exists(mine.Path()));
        // A missing folder counts as nothing to remove, not as an error.
        QCOMPARE(RemoveStalePartFiles(dir.filePath("missing")), 0);
    }

    // The "disk full" reason relies on Qt reporting ENOSPC as a resource error.
    void fullDiskIsNamed()
    {
        // On Linux each write to /dev/full fails with ENOSPC. Unbuffered mode makes write() itself
        // report it; with a buffer the error would come only on flushing.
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
        put(dir.filePath("file"));
        PartFile part;
        // A file in place of the folder gives the same reason as a missing folder, and after
        // either failure the object is not open.
        QCOMPARE(part.Create(dir.filePath(sub)), reason);
        QVERIFY(!part.IsOpen());
    }
};

// Needs a QGuiApplication, because writtenPdf() draws text and that uses the font system.
QTEST_MAIN(tst_PartFile)
#include "tst_partfile.moc"
