#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "downloadroutes.h"
#include "testsite.h"

#include "services/appconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using R = DownloadRoutes;
using JobOutcome = DownloadJobResult::Outcome;

class tst_DownloadPool : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<DownloadRoutes> m_routes;
    std::unique_ptr<DownloadPool> m_pool;
    QList<QPair<DownloadJobId, int>> m_started;
    QList<DownloadJobResult> m_finished;
    QList<int> m_finishedAtStart; // how many had finished when each job started

    QString folder() const { return m_dir->path(); }
    QString link(const QString &name) const { return m_routes->PartPageUrl(name); }
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    const DownloadJobResult *finished(DownloadJobId id) const
    {
        for (const auto &r : m_finished)
            if (r.Id == id)
                return &r;
        return nullptr;
    }
    // PDFs that take a while, so a task stays busy until the test has looked.
    void slowParts(int count)
    {
        for (int i = 0; i < count; ++i)
            m_routes->Add(QStringLiteral("P%1").arg(i), {.Pdf = R::LargePdf(256 * 1024, AppConfig::Current().SiteTitlePhrase),
                                                         .PdfFile = R::Slow(8 * 1024, 20)});
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(StartDownloadSite(m_site, m_routes));
        m_pool = std::make_unique<DownloadPool>();
        m_started.clear();
        m_finished.clear();
        m_finishedAtStart.clear();
        connect(m_pool.get(), &DownloadPool::JobStarted, this, [this](const DownloadJobStart &start) {
            m_started.append({start.Id, start.Task});
            m_finishedAtStart.append(int(m_finished.size()));
        });
        connect(m_pool.get(), &DownloadPool::JobFinished, this, [this](const DownloadJobResult &r) { m_finished.append(r); });
    }
    void cleanup()
    {
        m_pool.reset();
        m_routes.reset();
        m_site.reset();
        m_dir.reset();
    }

    // Twelve queued: ten run, two wait and start in order as tasks come free; every one is saved.
    void twelveQueuedTenRunTwoWait()
    {
        slowParts(12);
        QList<DownloadJobId> ids;
        for (int i = 0; i < 12; ++i)
            ids << m_pool->Enqueue(link(QStringLiteral("P%1").arg(i)), folder());
        QVERIFY(!ids.contains(0));
        QCOMPARE(QSet<DownloadJobId>(ids.cbegin(), ids.cend()).size(), 12);
        QVERIFY(m_started.isEmpty()); // the caller has every id before anything starts
        QCOMPARE(m_pool->WaitingCount(), 12);

        QTRY_COMPARE(m_started.size(), 10);
        QCOMPARE(m_pool->WaitingCount(), 2);
        QCOMPARE(m_pool->Totals().Waiting, 2);
        QCOMPARE(m_pool->Totals().Active, 10);
        QCOMPARE(m_pool->RunningJobCount(), 10);
        QSet<int> tasks;
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(m_started[i].first, ids[i]);
            tasks << m_started[i].second;
            QCOMPARE(m_pool->TaskOfJob(ids[i]), m_started[i].second);
        }
        QCOMPARE(tasks.size(), 10);
        QCOMPARE(m_pool->TaskOfJob(ids[10]), -1);

        // Already waiting or running: refused. The eleventh takes the first task that ends.
        QCOMPARE(m_pool->Enqueue(link("P0"), folder()), DownloadJobId(0));
        QCOMPARE(m_pool->Enqueue(link("P11"), folder()), DownloadJobId(0));
        QTRY_VERIFY_WITH_TIMEOUT(m_started.size() == 12, 20000);
        QCOMPARE(m_started[10].first, ids[10]);
        QCOMPARE(m_started[11].first, ids[11]);
        QVERIFY(m_finishedAtStart[10] >= 1);
        QVERIFY(m_finishedAtStart[11] >= 2);

        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 12, 30000);
        QCOMPARE(m_pool->WaitingCount(), 0);
        QCOMPARE(m_pool->RunningJobCount(), 0);
        for (int i = 0; i < 12; ++i) {
            const DownloadJobResult *r = finished(ids[i]);
            QVERIFY(r);
            QCOMPARE(r->State, JobOutcome::Saved);
            QCOMPARE(r->PageUrl, link(QStringLiteral("P%1").arg(i)));
            QCOMPARE(r->FileName, QStringLiteral("P%1.pdf").arg(i));
            QCOMPARE(r->FilePath, QDir(folder()).filePath(r->FileName));
            QCOMPARE(r->FileSize, QStringLiteral("12KB"));
            QCOMPARE(r->FailureReason, QString());
        }
        QCOMPARE(entries().size(), 12);
        // Once it has ended, a link may be queued again.
        QVERIFY(m_pool->Enqueue(link("P0"), folder()) != 0);
    }

    void cancelWaitingAndRunning()
    {
        slowParts(11);
        QList<DownloadJobId> ids;
        for (int i = 0; i < 11; ++i)
            ids << m_pool->Enqueue(link(QStringLiteral("P%1").arg(i)), folder());
        const DownloadJobId extra = m_pool->Enqueue(link("P11"), folder());
        QTRY_COMPARE(m_started.size(), 10);
        QCOMPARE(m_pool->WaitingCount(), 2);

        // A waiting one: gone from the queue, told at once, never started.
        QVERIFY(m_pool->Cancel(extra));
        QCOMPARE(m_pool->WaitingCount(), 1);
        QCOMPARE(m_finished.size(), 1);
        QCOMPARE(m_finished[0].Id, extra);
        QCOMPARE(m_finished[0].State, JobOutcome::Cancelled);
        QCOMPARE(m_finished[0].FileName, QStringLiteral("P11.pdf"));
        QCOMPARE(m_finished[0].FailureReason, QStringLiteral("cancelled"));
        QVERIFY(!m_pool->Cancel(extra));

        // A running one: its task is idle at once and takes the waiting job; its part file goes.
        const int task = m_pool->TaskOfJob(ids[3]);
        QTRY_VERIFY_WITH_TIMEOUT(m_pool->Task(task)->BytesReceived() > 0, 10000);
        QVERIFY(m_pool->Cancel(ids[3]));
        QCOMPARE(m_pool->Task(task)->Step(), 0);
        QCOMPARE(m_finished.last().Id, ids[3]);
        QCOMPARE(m_finished.last().State, JobOutcome::Cancelled);
        QCOMPARE(m_pool->TaskOfJob(ids[3]), -1);
        QTRY_COMPARE(m_started.size(), 11);
        QCOMPARE(m_started.last().first, ids[10]);
        QCOMPARE(m_finishedAtStart.last(), 2); // started on the cancelled one's task, nothing else had ended

        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 12, 30000);
        QStringList expected;
        for (int i = 0; i < 11; ++i)
            if (i != 3)
                expected << QStringLiteral("P%1.pdf").arg(i);
        expected.sort();
        QCOMPARE(entries(), expected); // no part file of the cancelled one
        QVERIFY(!m_pool->Cancel(0));
        QVERIFY(!m_pool->Cancel(9999));
    }

    // Jobs that fail: at the start (no file name in the link) and on the way (an error status).
    void failedJobs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link without a file name") << "" << "no file name in the page address";
        QTest::newRow("PDF 404") << "GONE" << "HTTP 404";
    }
    void failedJobs()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // A task that has saved before, so its old name cannot pass for the failed job's.
        QVERIFY(m_pool->Enqueue(link("LM317"), folder()) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
        m_finished.clear();
        m_routes->Add("GONE", {.PdfFile = R::ErrorStatus(404)});
        const QString page = name.isEmpty() ? m_site->BaseUrl() + QStringLiteral("/datasheet/LM317") : link(name);
        const DownloadJobId id = m_pool->Enqueue(page, folder());
        QVERIFY(id != 0);
        QVERIFY(m_finished.isEmpty()); // told from the event loop, after the id is known
        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
        QCOMPARE(m_finished[0].Id, id);
        QCOMPARE(m_finished[0].State, JobOutcome::Failed);
        QCOMPARE(m_finished[0].FailureReason, reason);
        QCOMPARE(m_finished[0].PageUrl, page);
        QCOMPARE(m_finished[0].FileName, name.isEmpty() ? QString() : name + ".pdf");
        QCOMPARE(entries(), QStringList{"LM317.pdf"});
        QCOMPARE(m_pool->ActiveCount(), 0);
    }

    // Each event carries what it tells: the task and the name at the start, the name and the
    // stated size once the part page is read, the saved file at the end; a link with a job is
    // refused while that job waits or runs.
    void eventsCarryTheirValues()
    {
        slowParts(1);
        QList<DownloadJobStart> starts;
        connect(m_pool.get(), &DownloadPool::JobStarted, this, [&](const DownloadJobStart &s) { starts << s; });
        QList<QStringList> pagesRead;
        connect(m_pool.get(), &DownloadPool::JobPartPageRead, this,
                [&](DownloadJobId id, const QString &name, const QString &size) {
                    pagesRead << QStringList{QString::number(id), name, size};
                });
        const DownloadJobId slow = m_pool->Enqueue(link("P0"), folder());
        QCOMPARE(m_pool->Enqueue(link("P0"), folder()), DownloadJobId(0));
        const DownloadJobId id = m_pool->Enqueue(link("LM317"), folder());
        QTRY_COMPARE(starts.size(), 2);
        QCOMPARE(starts[0].Id, slow);
        QCOMPARE(starts[0].Task, 0);
        QCOMPARE(starts[1].Id, id);
        QCOMPARE(starts[1].Task, 1);
        QCOMPARE(starts[1].PageUrl, link("LM317"));
        QCOMPARE(starts[1].FileName, QStringLiteral("LM317.pdf"));
        QCOMPARE(m_pool->Enqueue(link("P0"), folder()), DownloadJobId(0)); // running now
        QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 2, 20000);
        const DownloadJobResult &saved = m_finished[0].Id == id ? m_finished[0] : m_finished[1];
        QCOMPARE(saved.State, JobOutcome::Saved);
        QVERIFY(saved.Started);
        QCOMPARE(saved.PageUrl, link("LM317"));
        QCOMPARE(saved.FileName, QStringLiteral("LM317.pdf"));
        QCOMPARE(saved.FilePath, QDir(folder()).filePath(QStringLiteral("LM317.pdf")));
        QVERIFY(QFileInfo(saved.FilePath).isFile());
        QCOMPARE(pagesRead.size(), 2);
        const QStringList lm317{QString::number(id), QStringLiteral("LM317.pdf"), saved.FileSize};
        QVERIFY2(pagesRead.contains(lm317), qPrintable(pagesRead.last().join(',')));
        QVERIFY(!saved.FileSize.isEmpty() && saved.FileSize != QStringLiteral("0"));
        QCOMPARE(m_pool->ActiveCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_DownloadPool)
#include "tst_downloadpool.moc"
