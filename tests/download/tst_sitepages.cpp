#include "download/sitepages.h"

#include <QTest>

namespace {
const QString Good = QStringLiteral(
    "<html><a href=\"http://pdfh.example.com/view?id=7\">PDF</a>"
    "<table><tr><td>File Size</td><td class=\"v\">12 KB</td></tr></table></html>");
} // namespace

class tst_SitePages : public QObject {
    Q_OBJECT
private slots:
    void partPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("link");   // empty: the reader gives up
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link and size") << Good << "http://pdfh.example.com/view?id=7" << "12KB" << "";
        QTest::newRow("blanks all removed")
            << QString(Good).replace("12 KB", " 1 2 . 5 MB ") << "http://pdfh.example.com/view?id=7" << "12.5MB" << "";
        QTest::newRow("first marker wins")
            << "pdfh.one\" " + Good << "http://pdfh.one" << "12KB" << "";
        QTest::newRow("size label before the link is not the size")
            << "File Size\">1 B<" + Good << "http://pdfh.example.com/view?id=7" << "12KB" << "";
        QTest::newRow("empty size") << QString(Good).replace("12 KB", "") << "http://pdfh.example.com/view?id=7" << "" << "";
        QTest::newRow("no marker") << QString(Good).replace("pdfh", "PDFH") << "" << "" << "no PDF link on the part page";
        QTest::newRow("no quote after the marker")
            << QStringLiteral("<a href=pdfh.example.com/x>File Size: 1 KB</a>") << "" << "" << "PDF link on the part page not closed";
        QTest::newRow("no size label") << QString(Good).replace("File Size", "Filesize") << "" << ""
                                       << "no file size on the part page";
        QTest::newRow("no quote and > after the label")
            << QStringLiteral("\"pdfh.x\" File Size <td>12 KB</td>") << "" << "" << "file size on the part page not found after its label";
        QTest::newRow("no < after the size")
            << QStringLiteral("\"pdfh.x\" File Size\">12 KB") << "" << "" << "file size on the part page not closed";
        QTest::newRow("blanks do not count against the limit")
            << QString(Good).replace("12 KB", "4.88" + QString(62, ' ') + "KB") << "http://pdfh.example.com/view?id=7" << "4.88KB" << "";
        QTest::newRow("7 MB of blanks around the size")
            << QString(Good).replace("12 KB", QString(7 << 20, ' ') + "1 KB") << "http://pdfh.example.com/view?id=7" << "1KB" << "";
        QTest::newRow("size of 64 characters")
            << QString(Good).replace("12 KB", QString(62, '9') + " KB") << "http://pdfh.example.com/view?id=7" << QString(62, '9') + "KB" << "";
        QTest::newRow("size of 65 characters is shown empty")
            << QString(Good).replace("12 KB", QString(63, '9') + " KB") << "http://pdfh.example.com/view?id=7" << "" << "";
        QTest::newRow("7 MB size is shown empty")
            << QString(Good).replace("12 KB", QString(7 << 20, 'x')) << "http://pdfh.example.com/view?id=7" << "" << "";
        QTest::newRow("empty page") << QString() << "" << "" << "no PDF link on the part page";
    }
    void partPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(QString, size);
        QFETCH(QString, reason);
        const auto got = SitePages::ReadPartPage(page, QStringLiteral("pdfh"));
        QCOMPARE(got.ok(), !link.isEmpty());
        if (got) {
            QCOMPARE(got->HostPageUrl, link);
            QCOMPARE(got->FileSize, size);
        }
        QCOMPARE(got.reason(), reason);
    }

    void pdfLink_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("quoted data path") << "<a href=\"/data/LM317.pdf\">x</a>" << "http://pdf.example/data/LM317.pdf" << "";
        QTest::newRow("first of two") << "\"/data/a.pdf\" \"/data/b.pdf\"" << "http://pdf.example/data/a.pdf" << "";
        QTest::newRow("other quotes before it") << "<p class=\"x\"><a href=\"/data?f=1\">" << "http://pdf.example/data?f=1" << "";
        QTest::newRow("single quotes do not count") << "<a href='/data/a.pdf'>" << "" << "no PDF file link on the PDF host page";
        QTest::newRow("case matters") << "<a href=\"/Data/a.pdf\">" << "" << "no PDF file link on the PDF host page";
        QTest::newRow("not closed") << "<a href=\"/data/a.pdf>" << "" << "PDF file link on the PDF host page not closed";
    }
    void pdfLink()
    {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(QString, reason);
        const auto got = SitePages::ReadPdfLink(page, QStringLiteral("http://pdf.example"));
        QCOMPARE(got ? *got : QString(), link);
        QCOMPARE(got.reason(), reason);
    }

    void statedSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("bytes") << "512Byte" << qint64(512);
        QTest::newRow("kilobytes") << "12KB" << qint64(12288);
        QTest::newRow("fraction") << "210.55KB" << qint64(215603);
        QTest::newRow("megabytes with a blank") << "1.00 MB" << qint64(1048576);
        QTest::newRow("not a size") << "about 3 pages" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void statedSize()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QCOMPARE(SitePages::StatedSizeBytes(text), bytes);
    }
};

QTEST_GUILESS_MAIN(tst_SitePages)
#include "tst_sitepages.moc"
