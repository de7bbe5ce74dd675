// Opening a file from the window when the desktop has no program for it, or the program fails:
// the user is told which. The desktop's opener and type query are small scripts here.
#include "services/ui/desktopopener.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class tst_DesktopOpener : public QObject {
    Q_OBJECT

    QTemporaryDir m_tools;

    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_tools.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + body + "\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void doubleClickTellsWhatFailed_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<QByteArray>("query"); // what the desktop names for PDF files
        QTest::addColumn<QString>("message");  // %1: the file; empty: no box
        QTest::newRow("opened") << QByteArray("exit 0") << QByteArray("echo viewer.desktop") << QString();
        QTest::newRow("no method to open it")
            << QByteArray("echo 'xdg-open: no method available for opening' >&2; exit 3") << QByteArray("echo viewer.desktop")
            << QStringLiteral("没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。");
        QTest::newRow("failed, and no program for PDF files")
            << QByteArray("echo 'gio: Failed to find default application' >&2; exit 4") << QByteArray("exit 0")
            << QStringLiteral("没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。");
        QTest::newRow("the viewer fails") << QByteArray("printf 'Error: \\033[31mcannot open display\\n' >&2; exit 4")
                                          << QByteArray("echo viewer.desktop")
                                          << QStringLiteral("无法打开 %1：viewer.desktop: Error:  [31mcannot open display");
        QTest::newRow("the viewer fails silently") << QByteArray("exit 1") << QByteArray("echo viewer.desktop")
                                                   << QStringLiteral("无法打开 %1：viewer.desktop 结束，代码 1");
    }
    void doubleClickTellsWhatFailed()
    {
        QFETCH(QByteArray, opener);
        QFETCH(QByteArray, query);
        QFETCH(QString, message);
        QTemporaryDir data, folder;
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("VLM3021.pdf"));
        QVERIFY(WriteBytes(pdf, "%PDF-1.4\n%%EOF\n"));
        QVERIFY(PrepareDataFolder(data.path(), true, folder.path()));
        DesktopOpener desktop({script(QStringLiteral("open"), opener), script(QStringLiteral("mime"), query)});
        desktop.Install();
        auto w = StartWindow();
        w->SelectPage(frmMain::PageDownLoad);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTreeView *list = w->ListDownLoad;
        QTRY_COMPARE(RowCount(list), 1);

        QSignalSpy opened(&desktop, &DesktopOpener::Opened);
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        const QPoint at(list->columnWidth(0) + 20, list->visualRect(TopRow(list, 0).index()).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(opened.wait(10000));
        if (message.isEmpty()) {
            QVERIFY(!box.seen);
            QCOMPARE(opened.first().first().toString(), QString());
        } else {
            QVERIFY(box.seen);
            QCOMPARE(box.text, message.arg(QDir::toNativeSeparators(pdf)));
            QCOMPARE(box.icon, QMessageBox::Warning);
        }
    }

    // A folder (the "open the containing folder" entry) is named itself, not as a PDF.
    void folderWithoutAProgramIsNamed()
    {
        QCOMPARE(DesktopOpener::FailureText(QStringLiteral("/tmp/folder"), 4, {}, {}),
                 QStringLiteral("没有可以打开 /tmp/folder 的程序。"));
    }
};

QTEST_MAIN(tst_DesktopOpener)
#include "tst_desktopopener.moc"
