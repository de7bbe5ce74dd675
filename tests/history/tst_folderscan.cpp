// The save-folder scan: which files, in which order, with which sizes and paths.
#include "history/folderscan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Succeeds only when every byte was written. A count of 0 creates an empty file, since write()
// then returns 0, which equals the request.
bool makeFile(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'x')) == bytes;
}

QStringList names(const std::vector<FolderEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.Name;
    return out;
}
} // namespace

// Each test fills a temporary folder and calls ScanPdfFolder() directly, with no model or window.
// Together they fix what the list relies on: which entries count as PDF files, their order, and
// one spelling of the path however the folder text was written.
class tst_FolderScan : public QObject {
    Q_OBJECT
private slots:
    void listsPdfFilesByNameWithoutCase()
    {
        QTemporaryDir dir;
        QVERIFY(makeFile(dir.filePath(QStringLiteral("B.pdf")), 2000));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("a.PDF")), 10));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("c.txt")), 1));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("c.Pdf")), 0));
        // From here on come the entries to leave out: another suffix after .pdf, a hidden file, a
        // folder with a .pdf name, a file one level down and a link whose target does not exist.
        QVERIFY(makeFile(dir.filePath(QStringLiteral("d.pdf.bak")), 1));
        QVERIFY(makeFile(dir.filePath(QStringLiteral(".hidden.pdf")), 1));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("sub/inner.pdf")), 1));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.pdf")), dir.filePath(QStringLiteral("broken.pdf"))));

        const auto entries = ScanPdfFolder(dir.path());
        // Order ignores case: by character code, B.pdf would come before a.PDF.
        QCOMPARE(names(entries), (QStringList{QStringLiteral("a.PDF"), QStringLiteral("B.pdf"), QStringLiteral("c.Pdf")}));
        QCOMPARE(entries[0].Size, 10);
        QCOMPARE(entries[1].Size, 2000);
        // An empty file is listed like any other.
        QCOMPARE(entries[2].Size, 0);
        QCOMPARE(entries[1].Path, QDir::toNativeSeparators(dir.filePath(QStringLiteral("B.pdf"))));
    }

    void pathIsFolderSeparatorName_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << QString();
        QTest::newRow("trailing separator") << QStringLiteral("/");
        // The folder sub must exist, because the system resolves "sub/.." only through a real
        // folder.
        QTest::newRow("dot segments") << QStringLiteral("/sub/..");
    }

    void pathIsFolderSeparatorName()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // The blanks and the comma must come through unchanged.
        QVERIFY(makeFile(dir.filePath(QStringLiteral("x y, z.pdf")), 1));
        const auto entries = ScanPdfFolder(dir.path() + suffix);
        QCOMPARE(entries.size(), 1u);
        // The expected path is the same for all three spellings: no doubled separator and no
        // leftover dot segments.
        QCOMPARE(entries[0].Path, QDir::toNativeSeparators(dir.path() + QStringLiteral("/x y, z.pdf")));
    }

    void nothingForMissingOrEmptyFolderText()
    {
        QTemporaryDir dir;
        QVERIFY(makeFile(dir.filePath(QStringLiteral("a.pdf")), 1));
        QVERIFY(ScanPdfFolder(dir.filePath(QStringLiteral("missing"))).empty());
        QVERIFY(ScanPdfFolder(dir.filePath(QStringLiteral("a.pdf"))).empty()); // a file, not a folder
        // QDir takes an empty path as the current folder, so without a check of its own the scan
        // would list whatever lies there.
        QVERIFY(ScanPdfFolder(QString()).empty());
    }
};

QTEST_GUILESS_MAIN(tst_FolderScan)
#include "tst_folderscan.moc"
