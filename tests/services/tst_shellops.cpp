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
        QString error;
        QVERIFY(ShellOps::DeleteFile(file, &error));
        QVERIFY(!QFile::exists(file));

        QVERIFY(!ShellOps::DeleteFile(file, &error));
        QCOMPARE(error, FileNotFoundText(file)); // in the window's language, like every message

        QFile(file).open(QIODevice::WriteOnly);
        QFile::setPermissions(file, QFile::ReadOwner);
        error.clear();
        QVERIFY(!ShellOps::DeleteFile(file, &error));
        QCOMPARE(error, ReadOnlyFileText(file));
        QVERIFY(QFile::exists(file));
    }

    void desktopFolderExists() { QVERIFY(QFileInfo(ShellOps::DesktopFolder()).isDir()); }

    void openHandsFilesAndAddressesOver()
    {
        UrlCatcher catcher;
        ShellOpen(QStringLiteral("/tmp/some file.pdf"));
        ShellOpen(QStringLiteral("http://example.com/a?b=c"));
        QCOMPARE(catcher.Urls.size(), 2);
        QCOMPARE(catcher.Urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some file.pdf")));
        QCOMPARE(catcher.Urls[1], QUrl(QStringLiteral("http://example.com/a?b=c")));
    }
};

QTEST_MAIN(tst_ShellOps)
#include "tst_shellops.moc"
