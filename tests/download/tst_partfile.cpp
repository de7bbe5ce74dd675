#include "download/partfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_PartFile : public QObject {
    Q_OBJECT

    static QStringList entries(const QTemporaryDir &dir)
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void hiddenWhileWrittenAndGoneUnlessReleased()
    {
        QTemporaryDir dir;
        {
            PartFile part;
            QCOMPARE(part.Create(dir.path()), QString());
            QCOMPARE(part.Write("%PDF-1.4 x %%EOF"), QString());
            const QStringList names = entries(dir);
            QCOMPARE(names.size(), 1);
            QVERIFY(names.first().startsWith(QLatin1Char('.')));
            QVERIFY(!names.first().endsWith(QLatin1String(".pdf")));
            QCOMPARE(part.Size(), 16);
        }
        QVERIFY(entries(dir).isEmpty());

        PartFile kept;
        QCOMPARE(kept.Create(dir.path()), QString());
        QCOMPARE(kept.Close(), QString());
        const QString path = kept.Path();
        kept.Release();
        QVERIFY(QFile::exists(path));
    }

    void pdfCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray filler(3000, 'x');
        QTest::newRow("well formed") << QByteArray("%PDF-1.7\n" + filler + "\n%%EOF\n") << "";
        QTest::newRow("marker late in the first 1024") << QByteArray(1019, ' ') + "%PDF-" + filler + "%%EOF" << "";
        QTest::newRow("marker after the first 1024") << QByteArray(1020, ' ') + "%PDF-" + filler + "%%EOF" << "not a PDF";
        QTest::newRow("end marker early in the last 1024") << "%PDF-" + filler + "%%EOF" + QByteArray(1019, ' ') << "";
        QTest::newRow("end marker before the last 1024") << "%PDF-" + filler + "%%EOF" + QByteArray(1020, ' ') << "PDF cut short";
        QTest::newRow("an error page") << QByteArray("<html><body>Not here</body></html>") << "not a PDF";
        QTest::newRow("nothing at all") << QByteArray() << "not a PDF";
        QTest::newRow("cut short") << QByteArray("%PDF-1.4\n" + filler) << "PDF cut short";
        QTest::newRow("tiny but whole") << QByteArray("%PDF-%%EOF") << "";
    }
    void pdfCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        PartFile part;
        QCOMPARE(part.Create(dir.path()), QString());
        QCOMPARE(part.Write(bytes), QString());
        QCOMPARE(part.Close(), QString());
        QCOMPARE(part.CheckPdf(), reason);
    }

    // The "disk full" reason relies on Qt reporting ENOSPC as a resource error.
    void fullDiskIsNamed()
    {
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
        QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
        PartFile part;
        QCOMPARE(part.Create(dir.filePath(sub)), reason);
        QVERIFY(!part.IsOpen());
    }
};

QTEST_GUILESS_MAIN(tst_PartFile)
#include "tst_partfile.moc"
