// A thousand search rows started at once as queued downloads, shown in a list view, against a
// local site run as a separate process: the window thread's longest stall while they run, and what
// the queue costs in memory (resident growth right after queuing them all: the pool's queue, the
// rows' jobs and the burst); once with the rows in a bare list view, once in the program's window.
// The anchor is the same thousand links queued on a bare pool.
//   bench_rowqueue [--benchmark_* options]
//   bench_rowqueue --serve   (the site; started by the benchmark itself)
#include "benchsupport.h"
#include "download/downloadburst.h"
#include "download/downloadpool.h"
#include "download/rowdownloads.h"
#include "downloadroutes.h"
#include "fakedesktop.h"
#include "privatebus.h"
#include "search/searchresultsmodel.h"
#include "testsite.h"

#include "download/ui/downloaddispatcher.h"
#include "search/ui/searchcontroller.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {
using namespace bench;

constexpr int Rows = 1000;

int serve()
{
    TestSite site;
    if (!site.Start())
        return 1;
    DownloadRoutes routes(site); // every name gets a small PDF
    QTextStream(stdout) << site.BaseUrl() << Qt::endl;
    return QCoreApplication::exec();
}

SiteProcess &site()
{
    static SiteProcess s({QStringLiteral("--serve")});
    return s;
}

QList<SearchRow> rows(const QString &base)
{
    QList<SearchRow> list;
    for (int i = 0; i < Rows; ++i)
        list << SearchRow{i + 1, QStringLiteral("JOB%1").arg(i), QStringLiteral("regulator"),
                          base + QStringLiteral("/datasheet/JOB%1.html").arg(i)};
    return list;
}

// The anchor: the links on a bare pool, nothing shown.
PoolRun barePool(const QString &base)
{
    QTemporaryDir dir;
    DownloadPool pool;
    const QList<SearchRow> list = rows(base);
    return RunPool(pool, Rows, [&] {
        const qint64 before = CurrentRss();
        for (const SearchRow &row : list)
            pool.Enqueue(row.Url, dir.path());
        return CurrentRss() - before;
    });
}

// The rows as the window has them: listed in a view, started together, their Status cells kept.
PoolRun listedRows(const QString &base)
{
    QTemporaryDir dir;
    DownloadPool pool;
    SearchResultsModel model;
    DownloadBurst burst(pool);
    RowDownloads downloads(pool, model, burst);
    QTreeView view; // set up as the window's lists are
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    view.resize(900, 600);
    view.show();
    model.AppendRows(rows(base));
    QCoreApplication::processEvents();
    QList<QPersistentModelIndex> all;
    for (int r = 0; r < Rows; ++r)
        all << QPersistentModelIndex(model.index(r, 0));
    PoolRun run = RunPool(pool, Rows, [&] {
        const qint64 before = CurrentRss();
        downloads.StartRows(all, [](int) { return true; }, [&] { return dir.path(); });
        return CurrentRss() - before;
    });
    if (run.error.isEmpty() && burst.IsActive())
        run.error = QStringLiteral("the burst did not end");
    return run;
}

// The same rows in the program's own window: listed on its Search page, all selected, started
// with the DownLoad command, with its Status column, report, indicator and history at work.
PoolRun inTheWindow(const QString &base)
{
    QTemporaryDir data;
    QTemporaryDir dir;
    DataPaths::Init(data.path());
    SettingsValues values;
    values.AutoUpdata = 0;
    values.AutoScanFolder = 0;
    values.SaveFolder = dir.path();
    if (const auto written = WriteSettingsFile(DataPaths::SettingsFile(), values); !written) {
        PoolRun failed;
        failed.error = written.reason();
        return failed;
    }
    frmMain window;
    window.SetTerminator([] {});
    window.Load();
    while (!window.LoadDone())
        QCoreApplication::processEvents();
    PointPdfHostAt(base); // Load() read the configuration of its own
    window.Search().Model().AppendRows(rows(base));
    window.ListSearch->selectAll();
    QCoreApplication::processEvents();
    return RunPool(window.Pool(), Rows, [&] {
        const qint64 before = CurrentRss();
        window.Dispatcher().PButtonDownLoad_Click();
        return CurrentRss() - before;
    });
}

void ThousandRowsQueued(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    PointPdfHostAt(base);
    barePool(base); // warm-up: the site, the sockets, the allocator
    double stall = 0, anchorStall = 0, queueMB = 0, anchorMB = 0, seconds = 0, anchorSeconds = 0;
    double windowStall = 0, windowMB = 0;
    for (auto _ : state) {
        const PoolRun anchor = barePool(base);
        const PoolRun run = listedRows(base);
        const PoolRun shown = inTheWindow(base);
        if (!anchor.error.isEmpty() || !run.error.isEmpty() || !shown.error.isEmpty())
            return state.SkipWithError(qPrintable(anchor.error + run.error + shown.error));
        windowStall = std::max(windowStall, shown.stallMs);
        windowMB = std::max(windowMB, shown.queueMB);
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        anchorSeconds += anchor.seconds;
        stall = std::max(stall, run.stallMs);
        anchorStall = std::max(anchorStall, anchor.stallMs);
        queueMB = std::max(queueMB, run.queueMB);
        anchorMB = std::max(anchorMB, anchor.queueMB);
    }
    state.counters["worst_stall_ms"] = stall;
    state.counters["window_stall_ms"] = windowStall;
    state.counters["window_queue_MB"] = windowMB;
    state.counters["bare_pool_stall_ms"] = anchorStall;
    state.counters["queue_MB"] = queueMB;
    state.counters["bare_pool_queue_MB"] = anchorMB;
    state.counters["run_vs_bare_pool"] = anchorSeconds > 0 ? seconds / anchorSeconds : 0;
}
BENCHMARK(ThousandRowsQueued)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        return serve();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A desktop session's bus with its notification service, as the window has where it runs:
    // the end-of-burst message is measured as it goes out there.
    PrivateBus bus;
    FakeNotifications notifications;
    if (bus.IsUp()) {
        bus.BecomeSessionBus();
        notifications.Serve(bus.Connect(QStringLiteral("notifications")));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
