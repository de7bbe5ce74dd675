#include "library/pdfviewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The command that opens a PDF at a page, for each viewer whose page option is known; the
// program found from the viewer's desktop entry.
class tst_PdfViewer : public QObject {
    Q_OBJECT

private slots:
    void commandAtPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("arguments"); // empty: opened as before, without a page
        const QString pdf = QStringLiteral("/data/sheets/LM317.pdf");
        QTest::newRow("Evince") << "org.gnome.Evince.desktop" << pdf << QStringList{"--page-index=7", pdf};
        QTest::newRow("Evince, older name") << "evince.desktop" << pdf << QStringList{"--page-index=7", pdf};
        QTest::newRow("Okular") << "okularApplication_pdf.desktop" << pdf << QStringList{"--page", "7", pdf};
        QTest::newRow("Okular, KDE name") << "org.kde.okular.desktop" << pdf << QStringList{"--page", "7", pdf};
        QTest::newRow("Atril") << "atril.desktop" << pdf << QStringList{"--page-index=7", pdf};
        QTest::newRow("Xreader") << "xreader.desktop" << pdf << QStringList{"--page-index=7", pdf};
        QTest::newRow("MuPDF") << "mupdf.desktop" << pdf << QStringList{pdf, "7"};
        QTest::newRow("zathura") << "org.pwmt.zathura-pdf-poppler.desktop" << pdf << QStringList{"--page=7", pdf};
        QTest::newRow("qpdfview") << "qpdfview.desktop" << pdf << QStringList{pdf + "#7"};
        QTest::newRow("qpdfview, '#' in the path") << "qpdfview.desktop" << "/data/#1/LM317.pdf" << QStringList{};
        QTest::newRow("a path with spaces stays one argument")
            << "org.gnome.Evince.desktop" << "/data/my sheets/a b.pdf" << QStringList{"--page-index=7", "/data/my sheets/a b.pdf"};
        QTest::newRow("unknown viewer") << "firefox.desktop" << pdf << QStringList{};
        QTest::newRow("no viewer") << "" << pdf << QStringList{};
    }
    void commandAtPage()
    {
        QFETCH(QString, entry);
        QFETCH(QString, path);
        QFETCH(QStringList, arguments);
        const std::optional<PdfViewer::Command> command = PdfViewer::AtPage(entry, QStringLiteral("/usr/bin/viewer"), path, 7);
        QCOMPARE(command.has_value(), !arguments.isEmpty());
        if (command) {
            QCOMPARE(command->Program, QStringLiteral("/usr/bin/viewer"));
            QCOMPARE(command->Arguments, arguments);
        }
        QVERIFY(!PdfViewer::AtPage(entry, QStringLiteral("/usr/bin/viewer"), path, 0)); // no page known
        QVERIFY(!PdfViewer::AtPage(entry, QString(), path, 7));                          // no program
    }

    void programOfTheEntry_data()
    {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<bool>("found");
        QTest::newRow("name on the path") << QByteArray("viewer-x %U") << true;
        QTest::newRow("full path") << QByteArray("BIN/viewer-x --unique %f") << true;
        QTest::newRow("through env") << QByteArray("env GDK_BACKEND=x11 viewer-x %U") << false;
        QTest::newRow("sandboxed") << QByteArray("flatpak run org.example.Viewer %U") << false;
        QTest::newRow("not installed") << QByteArray("no-such-viewer %U") << false;
    }
    void programOfTheEntry()
    {
        QFETCH(QByteArray, exec);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString bin = QDir(dir.path()).filePath(QStringLiteral("bin"));
        const QString apps = QDir(dir.path()).filePath(QStringLiteral("applications"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(apps));
        QFile program(QDir(bin).filePath(QStringLiteral("viewer-x")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile entry(QDir(apps).filePath(QStringLiteral("viewer-x.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly)); // the Exec of [Desktop Entry] counts, not an action's
        entry.write("[Desktop Action New]\nExec=other\n[Desktop Entry]\nName=Viewer\nExec=" + exec.replace("BIN", QFile::encodeName(bin)) + "\n");
        entry.close();
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        const QString got = PdfViewer::EntryProgram(QStringLiteral("viewer-x.desktop"));
        qputenv("PATH", oldPath);
        QCOMPARE(got, found ? QFileInfo(program).absoluteFilePath() : QString());
        QCOMPARE(PdfViewer::EntryProgram(QStringLiteral("../viewer-x.desktop")), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PdfViewer)
#include "tst_pdfviewer_core.moc"
