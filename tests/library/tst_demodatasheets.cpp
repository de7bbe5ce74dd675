// The demo site's datasheets read like datasheets: pages of text that name the part, a table,
// and the size the part page states; the library finds them by their words.
#include "demodatasheet.h"
#include "searchroutes.h"
#include "services/appconfig.h"

#include <QTest>

#include <poppler-qt6.h>

#include <memory>

class tst_DemoDatasheets : public QObject {
    Q_OBJECT
private slots:
    void eachPartHasARealDatasheet_data()
    {
        QTest::addColumn<int>("index");
        const QList<SearchRoutes::Part> parts = SearchRoutes::DemoParts();
        for (int i = 0; i < parts.size(); ++i)
            QTest::newRow(qPrintable(parts[i].PartNo)) << i;
    }
    void eachPartHasARealDatasheet()
    {
        QFETCH(int, index);
        const SearchRoutes::Part part = SearchRoutes::DemoParts().at(index);
        const QString phrase = AppConfig::Defaults().SiteTitlePhrase;
        const QByteArray pdf = DemoDatasheet(part, phrase);
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        QVERIFY(document && !document->isLocked());
        QVERIFY2(document->numPages() >= 2 && document->numPages() <= 4, qPrintable(QString::number(document->numPages())));
        QCOMPARE(document->info(QStringLiteral("Title")), phrase);
        QString text;
        for (int i = 0; i < document->numPages(); ++i) {
            const QString page = std::unique_ptr<Poppler::Page>(document->page(i))->text(QRectF());
            QVERIFY2(page.contains(part.PartNo), qPrintable(QStringLiteral("page %1").arg(i + 1)));
            text += page;
        }
        QVERIFY(text.contains(QLatin1String("Electrical characteristics")));
        QVERIFY(text.contains(QLatin1String("Quiescent current")));
        QCOMPARE(StatedSize(pdf.size()), QStringLiteral("%1 KB").arg((pdf.size() + 1023) / 1024));
    }
};

QTEST_MAIN(tst_DemoDatasheets)
#include "tst_demodatasheets.moc"
