// The progress indicator at the window's foot draws the pool's totals.
#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "download/ui/downloadprogress.h"
#include "downloadroutes.h"
#include "testsite.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {
// Active is taken from the number of lines, so each tip line stands for one running download;
// fields not set here keep their defaults.
DownloadTotals running(qint64 received, qint64 total, const QStringList &lines)
{
    DownloadTotals totals;
    totals.Active = lines.size();
    totals.Received = received;
    totals.Total = total;
    totals.Lines = lines;
    return totals;
}
} // namespace

class tst_DownloadProgress : public QObject {
    Q_OBJECT
private slots:
    void drawsTheTotals()
    {
        QWidget host;
        DownloadProgress progress(&host);
        host.show();
        // 25 of 100 bytes gives the 25%, and the single line gives "1 active".
        progress.Show(running(25, 100, {QStringLiteral("a.pdf: 25%")}));
        QVERIFY(progress.isVisible());
        QCOMPARE(progress.Bar()->format(), QStringLiteral("1 active  25%"));
        QCOMPARE(progress.toolTip(), QStringLiteral("a.pdf: 25%"));

        DownloadTotals unknown = running(25, 0, {QStringLiteral("a.pdf: 25Byte"), QStringLiteral("b.pdf: 0Byte")});
        // Set by hand because running() leaves this flag alone; with a size unknown, no percentage
        // may appear in the bar's text.
        unknown.AllSizesKnown = false;
        progress.Show(unknown);
        QCOMPARE(progress.Bar()->maximum(), 0); // busy
        QCOMPARE(progress.Bar()->format(), QStringLiteral("2 active"));

        // Default totals describe an idle pool, which must hide an indicator that was visible
        // until now.
        progress.Show(DownloadTotals{});
        QVERIFY(!progress.isVisible());
    }

    // A file name holding "%2" is shown as it is: the tip's text is never re-read as a pattern.
    void aPercentInTheNameStaysInTheTip()
    {
        TestSite site;
        QVERIFY(site.Start());
        DownloadRoutes routes(site);
        AppConfig::SetCurrent(routes.Config());
        const QString part = QStringLiteral("A%2B%1");
        routes.Add(part, {DownloadRoutes::LargePdf(256 << 10, AppConfig::Current().SiteTitlePhrase), QStringLiteral("256 KB"),
                          {}, {}, DownloadRoutes::Slow(4096, 20)});
        QTemporaryDir folder;
        DownloadPool pool;
        QSignalSpy started(&pool, &DownloadPool::JobStarted);
        QVERIFY(pool.Enqueue(site.BaseUrl() + routes.PartPagePath(part), folder.path()) != 0);
        QVERIFY(started.wait());
        const int task = started[0][0].value<DownloadJobStart>().Task;
        QTRY_VERIFY_WITH_TIMEOUT(pool.Task(task)->Step() == 3 && pool.Task(task)->BytesReceived() > 0, 15000);
        const QString name = pool.Task(task)->FileName();
        QVERIFY2(name.contains(QStringLiteral("%2")), qPrintable(name));

        QWidget host;
        DownloadProgress progress(&host);
        progress.Show(pool.Totals());
        QVERIFY2(progress.toolTip().startsWith(name + QStringLiteral(": ")), qPrintable(progress.toolTip()));
    }

    // Waiting and failed downloads of the burst are counted too, as far as the bar has room; the
    // tool tip then lists every file of the burst with its state.
    void countsTheQueue()
    {
        QWidget host;
        host.resize(600, 60);
        DownloadProgress progress(&host);
        progress.setGeometry(0, 0, 500, 16);
        host.show();
        const DownloadProgress::Queue queue{2, 1, {QStringLiteral("a.pdf: running"), QStringLiteral("b.pdf: waiting")}};
        progress.Show(running(25, 100, {QStringLiteral("a.pdf: 25%")}), queue);
        QCOMPARE(progress.Bar()->format(), QStringLiteral("1 active  25%  2 waiting  1 failed"));
        QCOMPARE(progress.toolTip(), QStringLiteral("a.pdf: running\nb.pdf: waiting"));

        progress.setGeometry(0, 0, 60, 16); // the window's corner is small
        progress.Show(running(25, 100, {QStringLiteral("a.pdf: 25%")}), queue);
        const QString narrow = progress.Bar()->format();
        QVERIFY2(narrow.contains(QStringLiteral("+2")) && narrow.contains(QStringLiteral("!1")), qPrintable(narrow));
        QVERIFY(progress.Bar()->fontMetrics().horizontalAdvance(narrow) <= progress.Bar()->width());

        // Nothing runs but jobs wait (between a task's end and the next start): still shown.
        progress.Show(DownloadTotals{}, {1, 0, {}});
        QVERIFY(progress.isVisible());
        progress.Show(DownloadTotals{}, {});
        QVERIFY(!progress.isVisible());
    }

    // A tool tip on screen follows the progress instead of showing what it was when it came up.
    void theToolTipShownFollowsTheProgress()
    {
        QWidget host;
        host.resize(200, 60);
        DownloadProgress progress(&host);
        progress.setGeometry(10, 10, 125, 16);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        progress.Show(running(10, 100, {QStringLiteral("a%2b.pdf: 10%")}));
        const QPoint centre = progress.rect().center();
        QCursor::setPos(progress.mapToGlobal(centre));
        // Brings the tip up directly with the bar's current text, so the test need not wait for a
        // hover.
        QToolTip::showText(progress.mapToGlobal(centre), progress.toolTip(), &progress);
        QTRY_VERIFY(QToolTip::isVisible());

        progress.Show(running(50, 100, {QStringLiteral("a%2b.pdf: 50%")}));
        // Checked without waiting, so Show() must have replaced the visible text, 10% by 50%,
        // before it returned.
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("a%2b.pdf: 50%"));
    }
};

// Widgets need the QApplication that this macro creates.
QTEST_MAIN(tst_DownloadProgress)
#include "tst_downloadprogress.moc"
