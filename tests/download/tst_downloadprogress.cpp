// The progress indicator at the window's foot draws the pool's totals.
#include "download/downloadpool.h"
#include "download/ui/downloadprogress.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>
#include <QTest>
#include <QToolTip>

namespace {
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
        progress.Show(running(25, 100, {QStringLiteral("a.pdf: 25%")}));
        QVERIFY(progress.isVisible());
        QCOMPARE(progress.Bar()->format(), QStringLiteral("1 active  25%"));
        QCOMPARE(progress.toolTip(), QStringLiteral("a.pdf: 25%"));

        DownloadTotals unknown = running(25, 0, {QStringLiteral("a.pdf: 25Byte"), QStringLiteral("b.pdf: 0Byte")});
        unknown.AllSizesKnown = false;
        progress.Show(unknown);
        QCOMPARE(progress.Bar()->maximum(), 0); // busy
        QCOMPARE(progress.Bar()->format(), QStringLiteral("2 active"));

        progress.Show(DownloadTotals{});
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
        QToolTip::showText(progress.mapToGlobal(centre), progress.toolTip(), &progress);
        QTRY_VERIFY(QToolTip::isVisible());

        progress.Show(running(50, 100, {QStringLiteral("a%2b.pdf: 50%")}));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("a%2b.pdf: 50%"));
    }
};

QTEST_MAIN(tst_DownloadProgress)
#include "tst_downloadprogress.moc"
