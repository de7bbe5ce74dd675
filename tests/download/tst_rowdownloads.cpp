// Search rows started as queued downloads: their Status cells, cancel, retry, bursts.
#include "download/downloadburst.h"
#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "download/rowdownloads.h"
#include "downloadroutes.h"
#include "search/searchresultsmodel.h"
#include "testsite.h"

#include "services/appconfig.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

using R = DownloadRoutes;
using Kind = SearchResultsModel::Status::Kind;
Q_DECLARE_METATYPE(Kind)

class tst_RowDownloads : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Filled together with m_routes by StartDownloadSite in init(). The tests add parts to the
    // routes and take page links from them, so both have to be there before list() or parts() is
    // called.
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<DownloadRoutes> m_routes;
    std::unique_ptr<DownloadPool> m_pool;
    std::unique_ptr<SearchResultsModel> m_model;
    std::unique_ptr<DownloadBurst> m_burst;
    // Built over references to the pool, the model and the burst, so it must be gone before any of
    // those three.
    std::unique_ptr<RowDownloads> m_rows;
    // One entry per Ended signal, so its size is the number of bursts that ended in the running
    // test. init() empties it because one test object serves all the test functions.
    QList<DownloadBurst::Counts> m_ended;

    QString folder() const { return m_dir->path(); }
    QString name(int i) const { return QStringLiteral("P%1").arg(i); }
    // Appends rows and keeps those already listed. Names count from `first` and the row number is
    // one higher: list(2, 1) adds P1 as number 2 and P2 as number 3. The link is made from the
    // same name that parts() registers, which is how a row meets its part.
    void list(int count, int first = 0)
    {
        QList<SearchRow> rows;
        for (int i = first; i < first + count; ++i)
            rows << SearchRow{i + 1, name(i), name(i) + QStringLiteral(" regulator"), m_routes->PartPageUrl(name(i))};
        m_model->AppendRows(rows);
    }
    Kind kind(int row) const { return m_model->RowAt(row).State.State; }
    // Read through the model index, so the tests compare the text a view would show and not the
    // stored state that kind() gives.
    QString status(int row) const { return m_model->index(row, SearchResultsModel::ColumnStatus).data().toString(); }
    int countOf(Kind k) const
    {
        int n = 0;
        for (int r = 0; r < m_model->rowCount(); ++r)
            n += kind(r) == k ? 1 : 0;
        return n;
    }
    void parts(int count, const R::Part &part)
    {
        for (int i = 0; i < count; ++i)
            m_routes->Add(name(i), part);
    }
    // A failed QCOMPARE leaves only this helper: the remaining rows are not started, and the
    // calling test goes on to its own checks.
    void startAll()
    {
        for (int r = 0; r < m_model->rowCount(); ++r)
            QCOMPARE(m_rows->StartRow(r, folder()), RowDownloads::StartResult::Queued);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(StartDownloadSite(m_site, m_routes));
        m_pool = std::make_unique<DownloadPool>();
        m_model = std::make_unique<SearchResultsModel>();
        m_burst = std::make_unique<DownloadBurst>(*m_pool);
        m_rows = std::make_unique<RowDownloads>(*m_pool, *m_model, *m_burst);
        m_ended.clear();
        // Made anew for each test because each test has its own burst; the connection of the last
        // test went with its burst.
        connect(m_burst.get(), &DownloadBurst::Ended, this, [this](const DownloadBurst::Counts &c) { m_ended << c; });
    }
    void cleanup()
    {
        // The order matters: the rows object goes before the three objects it refers to, and the
        // burst before the pool it was built on. The pool goes before the site and the folder,
        // which its downloads use.
        m_rows.reset();
        m_burst.reset();
        m_pool.reset();
        m_model.reset();
        m_routes.reset();
        m_site.reset();
        m_dir.reset();
    }

    // Twelve rows: ten run, two wait and start as tasks end; each row ends "Saved: <name>", the
    // page may switch only on the last completion, and the burst ends once.
    void twelveRowsTenRunTwoWait()
    {
        parts(12, {.Pdf = R::LargePdf(128 * 1024, AppConfig::Current().SiteTitlePhrase), .PdfFile = R::Slow(8 * 1024, 10)});
        list(12);
        QList<bool> maySwitch;
        connect(m_pool.get(), &DownloadPool::JobFinished, this, [&](const DownloadJobResult &result) {
            if (result.State == DownloadJobResult::Outcome::Saved)
                maySwitch << m_burst->CompletionMaySwitchPage();
        });
        startAll();
        QCOMPARE(countOf(Kind::Waiting), 12);
        QCOMPARE(m_model->RowAt(0).No, QStringLiteral("1")); // the "*" goes when the row is queued
        QTRY_COMPARE(countOf(Kind::Running), 10);
        QCOMPARE(countOf(Kind::Waiting), 2);
        QCOMPARE(kind(10), Kind::Waiting);
        QCOMPARE(kind(11), Kind::Waiting);
        QCOMPARE((DownloadBurst::Counts{0, 0, 0, 2, 10}), m_burst->Current());
        QTRY_VERIFY_WITH_TIMEOUT(status(0).startsWith(QStringLiteral("Running ")) && status(0).endsWith('%'), 10000);

        QTRY_COMPARE_WITH_TIMEOUT(countOf(Kind::Saved), 12, 30000);
        for (int r = 0; r < 12; ++r)
            QCOMPARE(status(r), QStringLiteral("Saved: P%1.pdf").arg(r));
        QCOMPARE(maySwitch.size(), 12);
        QCOMPARE(maySwitch.count(true), 1);
        QVERIFY(maySwitch.last());
        QCOMPARE(m_ended.size(), 1);
        QCOMPARE(m_ended[0], (DownloadBurst::Counts{12, 0, 0, 0, 0}));
        QVERIFY(!m_burst->IsActive());
        QCOMPARE(DownloadBurst::Summary(m_ended[0]), QStringLiteral("已保存 12 个"));
    }

    // Cancel of a waiting and of a running row: both show "Cancelled", the freed task takes the
    // next waiting row at once, nothing is left in the folder.
    void cancelWaitingAndRunning()
    {
        parts(12, {.PdfFile = R::NeverAnswer()});
        list(12);
        startAll();
        QTRY_COMPARE(countOf(Kind::Running), 10);
        QVERIFY(m_rows->MayCancel(11));
        QVERIFY(m_rows->CancelRow(11));
        QCOMPARE(status(11), QStringLiteral("Cancelled"));
        QVERIFY(!m_rows->MayCancel(11));
        QVERIFY(!m_rows->CancelRow(11));
        QVERIFY(m_rows->MayRetry(11));

        QVERIFY(m_rows->CancelRow(3));
        QCOMPARE(kind(3), Kind::Cancelled);
        QTRY_COMPARE(kind(10), Kind::Running);
        QCOMPARE((DownloadBurst::Counts{0, 0, 2, 0, 10}), m_burst->Current());

        for (int r = 0; r < 11; ++r)
            m_rows->CancelRow(r);
        QCOMPARE(countOf(Kind::Cancelled), 12);
        QCOMPARE(m_ended.size(), 1);
        QCOMPARE(m_ended[0], (DownloadBurst::Counts{0, 0, 12, 0, 0}));
        QCOMPARE(DownloadBurst::Summary(m_ended[0]), QStringLiteral("已保存 0 个, 已取消 12 个"));
        QTRY_COMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A link that names no file fails at once, without a job; a failed row may be retried.
    void failuresAndRetry()
    {
        m_routes->Add(name(1), {.PdfFile = R::ErrorStatus(404)});
        m_model->AppendRows({{1, "X", "d", m_site->BaseUrl() + QStringLiteral("/datasheet/LM317")}});
        list(1, 1);
        QSignalSpy ended(m_rows.get(), &RowDownloads::JobEnded);
        QCOMPARE(m_rows->StartRow(0, folder()), RowDownloads::StartResult::NotAPartPage);
        QCOMPARE(status(0), QStringLiteral("Failed: no file name in the page address"));
        QVERIFY(m_model->index(0, 0).data(SearchResultsModel::IsErrorRole).toBool());
        QCOMPARE(m_model->RowAt(0).No, QStringLiteral("1*"));
        QVERIFY(!m_burst->IsActive());

        QCOMPARE(m_rows->StartRow(1, folder()), RowDownloads::StartResult::Queued);
        QTRY_COMPARE_WITH_TIMEOUT(kind(1), Kind::Failed, 10000);
        QCOMPARE(status(1), QStringLiteral("Failed: HTTP 404"));
        QCOMPARE(ended.size(), 1);
        QVERIFY(ended[0][1].toBool());
        QCOMPARE(m_ended.size(), 1);
        QCOMPARE(DownloadBurst::Summary(m_ended[0]), QStringLiteral("已保存 0 个, 失败 1 个"));
        QVERIFY(m_rows->MayRetry(1));

        m_routes->Add(name(1), {});
        QCOMPARE(m_rows->StartRow(1, folder()), RowDownloads::StartResult::Queued);
        QVERIFY(!m_rows->MayRetry(1));
        QCOMPARE(kind(1), Kind::Waiting);
        QVERIFY(!m_model->index(1, 0).data(SearchResultsModel::IsErrorRole).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(status(1), QStringLiteral("Saved: P1.pdf"), 10000);
    }

    // One link is never queued or running twice, also across searches: a new search listing a
    // running link shows its state on the new row, which can cancel it.
    void oneLinkOnce()
    {
        parts(2, {.PdfFile = R::NeverAnswer()});
        list(2);
        QCOMPARE(m_rows->StartRow(0, folder()), RowDownloads::StartResult::Queued);
        // Refused although the first start has not begun to run: being queued is enough to hold
        // the link. Row 5 does not exist in a list of two, hence Gone.
        QCOMPARE(m_rows->StartRow(0, folder()), RowDownloads::StartResult::AlreadyActive);
        QCOMPARE(m_rows->StartRow(5, folder()), RowDownloads::StartResult::Gone);
        QTRY_COMPARE(kind(0), Kind::Running);

        // Clearing the list does not stop the download of P0. The new list is P1, P2, P0, so the
        // running link is now at row 2 under the number 7.
        m_model->Clear();
        list(2, 1); // P1, then P0 again
        m_model->AppendRows({{7, "P0", "again", m_routes->PartPageUrl(name(0))}});
        QCOMPARE(kind(0), Kind::None);
        // No wait is needed: the state is found by the link when the row is appended, and the
        // number carries no star for the same reason.
        QCOMPARE(kind(2), Kind::Running);
        QCOMPARE(m_model->RowAt(2).No, QStringLiteral("7"));
        QCOMPARE(m_rows->StartRow(2, folder()), RowDownloads::StartResult::AlreadyActive);
        // The cancel reaches the job started from the row that was cleared, which leaves the pool
        // with no active download.
        QVERIFY(m_rows->CancelRow(2));
        QCOMPARE(kind(2), Kind::Cancelled);
        QCOMPARE(m_pool->ActiveCount(), 0);
    }

    // A link started from elsewhere (the history) shows on the listed row that has it.
    void linkFromElsewhere()
    {
        parts(3, {.PdfFile = R::NeverAnswer()});
        list(2);
        QSignalSpy started(m_rows.get(), &RowDownloads::JobStarted);
        QCOMPARE(m_rows->StartLink(m_routes->PartPageUrl(name(1)), "from history", folder()),
                 RowDownloads::StartResult::Queued);
        QCOMPARE(kind(1), Kind::Waiting);
        // P2 has a part but no row, since list(2) gave only P0 and P1. It is queued all the same,
        // and both jobs send JobStarted.
        QCOMPARE(m_rows->StartLink(m_routes->PartPageUrl(name(2)), "not listed", folder()),
                 RowDownloads::StartResult::Queued);
        QTRY_COMPARE(started.size(), 2);
        QCOMPARE(started[0][1].toString(), QStringLiteral("from history"));
        QCOMPARE(kind(1), Kind::Running);
        QCOMPARE(m_rows->StartLink(m_routes->PartPageUrl(name(2)), "again", folder()),
                 RowDownloads::StartResult::AlreadyActive);
        QCOMPARE(m_rows->StartLink(m_site->BaseUrl() + "/datasheet/x", "no name", folder()),
                 RowDownloads::StartResult::NotAPartPage);
        // The burst counts downloads and not rows, so the unlisted P2 is one of the two.
        QCOMPARE(m_burst->Current().Running, 2);
        QVERIFY(m_rows->CancelRow(1));
        QCOMPARE(m_burst->Current().Cancelled, 1);
    }

    // A row that shows something else in its Description column (a parts list's state) is
    // described by what it was found as, never by that text.
    void describedAsFound()
    {
        parts(1, {.PdfFile = R::NeverAnswer()});
        list(1);
        SearchResultsModel::Row row = m_model->RowAt(0);
        row.Description = QStringLiteral("failed: search: HTTP 502");
        row.DownloadAs = name(0);
        m_model->SetRow(0, row);
        QSignalSpy started(m_rows.get(), &RowDownloads::JobStarted);
        QCOMPARE(m_rows->StartRow(0, folder()), RowDownloads::StartResult::Queued);
        QTRY_COMPARE(started.size(), 1);
        QCOMPARE(started[0][1].toString(), name(0));
    }

    // Several rows in order through a check per row; a row the check turns down is skipped, and a
    // row gone while the check ran (a new search) is left.
    void startRowsInOrder()
    {
        parts(4, {.PdfFile = R::NeverAnswer()});
        list(4);
        QList<int> asked;
        QList<bool> maySwitch; // told while the rows are still being started
        QList<QPersistentModelIndex> rows;
        // An order other than that of the list, to show that rows are asked about in the order
        // given. Persistent indexes follow their row and turn invalid when it is removed.
        for (int r : {3, 1, 2})
            rows << QPersistentModelIndex(m_model->index(r, 0));
        const auto outcomes = m_rows->StartRows(
            rows,
            [&](int row) {
                asked << row;
                maySwitch << m_burst->CompletionMaySwitchPage();
                return row != 1;
            },
            [this] { return folder(); });
        QCOMPARE(asked, (QList<int>{3, 1, 2}));
        // While StartRows is still working, no completion may switch the page, even for the first
        // row, when nothing has been queued yet.
        QCOMPARE(maySwitch, (QList<bool>{false, false, false}));
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes[0].Result, RowDownloads::StartResult::Queued);
        // Outcomes keep the order of the rows passed in, so entry 1 belongs to row 1, which the
        // check turned down. It was never queued and keeps its star.
        QVERIFY(outcomes[1].Skipped);
        QCOMPARE(kind(1), Kind::None);
        QCOMPARE(m_model->RowAt(1).No, QStringLiteral("2*"));
        QCOMPARE(kind(2), Kind::Waiting);

        // Already running: not asked again.
        asked.clear();
        const auto again = m_rows->StartRows({QPersistentModelIndex(m_model->index(3, 0))}, [&](int row) {
            asked << row;
            return true;
        }, [this] { return folder(); });
        QVERIFY(asked.isEmpty());
        QCOMPARE(again[0].Result, RowDownloads::StartResult::AlreadyActive);

        const auto gone = m_rows->StartRows({QPersistentModelIndex(m_model->index(0, 0))}, [this](int) {
            m_model->Clear();
            return true;
        }, [this] { return folder(); });
        // The check said yes, but by then its Clear() had made the index invalid. The row is
        // looked at again after the check, and the outcome is Gone and not Skipped.
        QCOMPARE(gone[0].Result, RowDownloads::StartResult::Gone);
        QVERIFY(!gone[0].Skipped);
        QVERIFY(!m_rows->MayCancel(0)); // the jobs of the rows gone run on, without rows
        // Rows 3 and 2 were queued above. The sum is compared because it does not matter here how
        // far each of them has got.
        QCOMPARE(m_pool->WaitingCount() + m_pool->RunningJobCount(), 2);
    }

    // A burst whose downloads all end while further rows are still being asked about ends
    // once the last row is through.
    void burstHeldWhileStarting()
    {
        // No part is registered in this test, so the site's answer for a name it was not given has
        // to lead to a saved file.
        list(2);
        // Stays -1 if the check is never called for row 1, so the comparison with 0 also proves
        // that the check ran.
        qsizetype endedWhileAsking = -1;
        const auto outcomes = m_rows->StartRows(
            {QPersistentModelIndex(m_model->index(0, 0)), QPersistentModelIndex(m_model->index(1, 0))},
            [&](int row) {
                if (row == 1) { // the first one is saved while the second is asked about
                    // Waiting here runs the event loop inside the check, so the first download
                    // ends while StartRows has not yet returned.
                    std::ignore = QTest::qWaitFor([&] { return kind(0) == Kind::Saved; }, 10000); // checked below
                    endedWhileAsking = m_ended.size();
                }
                return row == 0;
            },
            [this] { return folder(); });
        QCOMPARE(kind(0), Kind::Saved);
        QCOMPARE(endedWhileAsking, 0);
        QVERIFY(outcomes[1].Skipped);
        // No event loop runs between the return of StartRows and this line, so the burst has to
        // end within that call.
        QCOMPARE(m_ended.size(), 1);
        QCOMPARE(m_ended[0], (DownloadBurst::Counts{1, 0, 0, 0, 0}));
    }

    // Checks which mark wins when a row could have several: the state of its own download comes
    // before the history, and a file in the folder is enough for a row that has neither.
    void knownRows()
    {
        list(3);
        QFile existing(QDir(folder()).filePath(QStringLiteral("P2.pdf")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // The file stays empty: that it exists is what counts, not its size.
        existing.close();
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("P1.pdf"))); // a folder of that name is no file
        m_model->SetStatus(0, {Kind::Cancelled, -1, {}});
        const QString p0 = m_routes->PartPageUrl(name(0));
        const QString p1 = m_routes->PartPageUrl(name(1));
        // The range may reach past the end of the list: 99 is passed for three rows.
        m_rows->MarkKnownRows(0, 99, [&](const QString &link) { return link == p0 || link == p1; }, folder());
        QCOMPARE(status(0), QStringLiteral("Cancelled")); // its own download's state stays
        QCOMPARE(status(1), QStringLiteral("In history"));
        QCOMPARE(status(2), QStringLiteral("In folder"));
    }

    // Lines(n) gives at most n downloads, plus one closing line for the rest: with three downloads
    // and a limit of 1 there are two lines, the second saying that 2 more follow.
    void burstLines()
    {
        parts(3, {.PdfFile = R::NeverAnswer()});
        list(3);
        startAll();
        QTRY_COMPARE(countOf(Kind::Running), 3);
        m_rows->CancelRow(1);
        QCOMPARE(m_burst->Lines(10), (QStringList{"P0.pdf: running", "P1.pdf: cancelled", "P2.pdf: running"}));
        QCOMPARE(m_burst->Lines(1), (QStringList{"P0.pdf: running", "... and 2 more"}));
        m_rows->CancelRow(0);
        m_rows->CancelRow(2);
        // With the last cancel the burst is over, and an ended burst has no lines, not even for
        // its cancelled downloads.
        QCOMPARE(m_burst->Lines(10), QStringList());
    }
};

// The tests need an event loop for network and timers but no windows. The moc include below is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_RowDownloads)
#include "tst_rowdownloads.moc"
