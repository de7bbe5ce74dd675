// Hostile result pages through the real search command: huge garbage, a flood of row markers,
// a page that never ends. The search comes to its end with its result line and the window is
// ready for the next one. (How fast and in how much memory: bench/bench_hostilepages.)
#include "searchroutes.h"
#include "windowclicks.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/pagefetcher.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "randombytes.h"
#include "reportentries.h"
#include "testsite.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
// Random bytes without a double quote, so no row marker turns up by chance.
QByteArray garbage(qsizetype bytes) { return RandomBytes(bytes, 20110817).replace('"', '\''); }
} // namespace

class tst_FaultsSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<SearchRoutes> m_routes;
    std::unique_ptr<frmMain> m_w;

    QByteArray row(int number, const QString &partNo) const
    {
        return SearchRoutes::PageHtml({{number, partNo, QStringLiteral("Found")}}, m_site->BaseUrl()).toUtf8();
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_dir->path()}));
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
        m_routes = std::make_unique<SearchRoutes>(*m_site);
        AppConfig config = AppConfig::Defaults();
        config.SearchHostBase = m_site->BaseUrl();
        AppConfig::SetCurrent(config);
        m_w = OpenWindow();
        WaitForLoad(*m_w);
    }

    void cleanup()
    {
        m_w.reset();
        m_routes.reset();
        m_site.reset();
    }

    void hostilePages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("20 MB of garbage") << "garbage" << QStringList();
        QTest::newRow("20 MB of garbage between two rows") << "garbage between rows"
                                                           << QStringList{QStringLiteral("LM317"), QStringLiteral("NE555")};
        QTest::newRow("100,000 row markers and nothing else") << "markers" << QStringList();
        QTest::newRow("100,000 blocks that break off after the number") << "cut blocks" << QStringList();
        QTest::newRow("a page beyond the fetch limit: the rows before the cut")
            << "endless" << QStringList{QStringLiteral("LM317")};
    }
    void hostilePages()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, found);
        QByteArray page;
        if (kind == "garbage")
            page = garbage(20 << 20);
        else if (kind == "garbage between rows")
            page = row(1, QStringLiteral("LM317")) + garbage(20 << 20) + row(2, QStringLiteral("NE555"));
        else if (kind == "markers")
            page = QByteArray("\"my").repeated(100000);
        else if (kind == "cut blocks")
            page = QByteArray("\"my(1)").repeated(100000);
        else // more than the fetcher takes; the row after the cut is never seen
            page = row(1, QStringLiteral("LM317")) + garbage(DefaultPageLimitBytes + (4 << 20)) + row(2, QStringLiteral("NE555"));
        m_routes->SetPage(page);

        m_w->FEditPart->setText(QStringLiteral("LM3"));
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Result: %1").arg(found.size()));
        QStringList listed;
        for (int i = 0; i < RowCount(m_w->ListSearch); ++i)
            listed << TopRow(m_w->ListSearch, i)->text(1);
        QCOMPARE(listed, found);
        QVERIFY(m_w->PButtonSearch->isEnabled());
        QVERIFY(!m_w->Ended());

        // The next search works as ever.
        m_routes->SetPage(row(7, QStringLiteral("OP07")));
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Result: 1"));
        QCOMPARE(TopRow(m_w->ListSearch, 0)->text(1), QStringLiteral("OP07"));
    }
};

QTEST_MAIN(tst_FaultsSearch)
#include "tst_faults_search.moc"
