/*
 * Runs the existence, deletion and opening helpers against real files in a temporary folder that
 * goes away when the test returns. Deletion is judged both by the returned Outcome and by what is
 * left on disk. Opening is table-driven: ShellOpen gets the raw text, and the UrlCatcher created
 * just before it shows which URL came out.
 */
#include "services/filewrite.h"
#include "services/shellops.h"
#include "services/ui/shellopen.h"
#include "urlcatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>


class tst_ShellOps : public QObject {
    Q_OBJECT
private slots:
    void existenceTests()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.pdf"));
        // The unnamed QFile closes at the end of the statement, leaving an empty file with no open
        // handle.
        QFile(file).open(QIODevice::WriteOnly);
        QVERIFY(ShellOps::FileExists(file));
        QVERIFY(!ShellOps::FileExists(dir.path()));
        QVERIFY(!ShellOps::FileExists(QString()));
        QVERIFY(ShellOps::FolderExists(dir.path()));
        QVERIFY(!ShellOps::FolderExists(file));
        QVERIFY(!ShellOps::FolderExists(QString()));
        QVERIFY(!ShellOps::FolderExists(dir.filePath(QStringLiteral("gone"))));
    }

    void deleteWithoutForcing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.pdf"));
        QFile(file).open(QIODevice::WriteOnly);
        QVERIFY(ShellOps::DeleteFile(file));
        QVERIFY(!QFile::exists(file));

        const Outcome<void> missing = ShellOps::DeleteFile(file);
        QVERIFY(!missing);
        QCOMPARE(missing.reason(), FileNotFoundText(file)); // in the window's language, like every message

        QFile(file).open(QIODevice::WriteOnly);
        // On Unix, removing a file needs write permission on its folder, not on the file, so a
        // plain remove would succeed here. The refusal has to come from DeleteFile itself.
        QFile::setPermissions(file, QFile::ReadOwner);
        const Outcome<void> readOnly = ShellOps::DeleteFile(file);
        QVERIFY(!readOnly);
        QCOMPARE(readOnly.reason(), ReadOnlyFileText(file));
        QVERIFY(QFile::exists(file));
    }

    void desktopFolderExists() { QVERIFY(QFileInfo(ShellOps::DesktopFolder()).isDir()); }

    void openHandsFilesAndAddressesOver_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("file with a blank") << "/tmp/some file.pdf" << QUrl::fromLocalFile("/tmp/some file.pdf");
        QTest::newRow("web address") << "http://example.com/a?b=c" << QUrl("http://example.com/a?b=c");
        QTest::newRow("web address with a blank goes to the browser")
            << "http://example.com/a b.html" << QUrl("http://example.com/a%20b.html");
        QTest::newRow("https, upper-case scheme, blanks around")
            << "  HTTPS://example.com/x " << QUrl("https://example.com/x");
        // There is no scheme in front, so even a name that looks like a host is expected as a
        // relative file URL.
        QTest::newRow("name without a scheme is a file") << "www.example.com" << QUrl::fromLocalFile("www.example.com");
        QTest::newRow("file whose name has a colon") << "/tmp/a:b.pdf" << QUrl::fromLocalFile("/tmp/a:b.pdf");
        QTest::newRow("file named like an address") << "/tmp/http:/x.pdf" << QUrl::fromLocalFile("/tmp/http:/x.pdf");
    }
    void openHandsFilesAndAddressesOver()
    {
        QFETCH(QString, target);
        QFETCH(QUrl, opened);
        UrlCatcher catcher;
        ShellOpen(target);
        // Comparing the whole list also fails when nothing was opened or the target was opened
        // twice.
        QCOMPARE(catcher.Urls, QList<QUrl>{opened});
    }
};

QTEST_MAIN(tst_ShellOps)
#include "tst_shellops.moc"
