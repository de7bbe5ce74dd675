#include "services/shellops.h"
#include "services/ui/shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Records what would have been handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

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
        QVERIFY(error.contains(QLatin1String("not found")));

        QFile(file).open(QIODevice::WriteOnly);
        QFile::setPermissions(file, QFile::ReadOwner);
        error.clear();
        QVERIFY(!ShellOps::DeleteFile(file, &error));
        QVERIFY(error.contains(QLatin1String("read-only")));
        QVERIFY(QFile::exists(file));
    }

    void desktopFolderExists() { QVERIFY(QFileInfo(ShellOps::DesktopFolder()).isDir()); }

    void openHandsFilesAndAddressesOver()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        ShellOpen(QStringLiteral("/tmp/some file.pdf"));
        ShellOpen(QStringLiteral("http://example.com/a?b=c"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some file.pdf")));
        QCOMPARE(catcher.urls[1], QUrl(QStringLiteral("http://example.com/a?b=c")));
    }
};

QTEST_MAIN(tst_ShellOps)
#include "tst_shellops.moc"
