// A thousand search rows started at once as queued downloads, shown in a list view, against a
// local site run as a separate process: the window thread's longest stall while they run, and what
// the queue costs in memory (resident growth right after queuing them all: the pool's queue, the
// rows' jobs and the burst); once with the rows in a bare list view, once in the program's window.
// The anchor is the same thousand links queued on a bare pool.
//   bench_rowqueue [--benchmark_* options]
//   bench_rowqueue --serve   (the site; started by the benchmark itself)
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {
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

qint64 currentRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

struct Site {
    QProcess process;
    QString base;
    Site()
    {
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
        if (process.waitForReadyRead(60000))
            base = QString::fromLatin1(process.readLine()).trimmed();
    }
    ~Site()
    {
        process.kill();
        process.waitForFinished();
    }
};

Site &site()
{
    static Site s;
    return s;
}

// How late a 1 ms timer on this thread fires at worst: the longest the event loop was held up.
class StallMeter {
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_tick.start(1);
    }
    double WorstLateMs() const { return std::max<double>(0, m_worst / 1e6 - 1); }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

void pointAt(const QString &base)
{
    AppConfig config = AppConfig::Defaults();
    config.PdfHostMarker = base.mid(7, 4);
    config.PdfHostBaseUrl = base;
    AppConfig::SetCurrent(config);
}

QList<SearchRow> rows(const QString &base)
{
    QList<SearchRow> list;
    for (int i = 0; i < Rows; ++i)
        list << SearchRow{i + 1, QStringLiteral("JOB%1").arg(i), QStringLiteral("regulator"),
                          base + QStringLiteral("/datasheet/JOB%1.html").arg(i)};
    return list;
}

struct Run {
    double seconds = 0;
    double stallMs = 0;
    double queueMB = 0;
    QString error;
};

// Runs the event loop until every job has ended.
void runUntilDone(DownloadPool &pool, int jobs, Run &run, const std::function<qint64()> &queue)
{
    QEventLoop loop;
    int done = 0;
    QObject::connect(&pool, &DownloadPool::JobFinished, &loop, [&](const DownloadJobResult &r) {
        if (r.State != DownloadJobResult::Outcome::Saved && run.error.isEmpty())
            run.error = r.PageUrl + QStringLiteral(": ") + r.FailureReason;
        if (++done == jobs)
            loop.quit();
    });
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    run.queueMB = double(queue()) / (1 << 20);
    loop.exec();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.stallMs = stalls.WorstLateMs();
}

// The anchor: the links on a bare pool, nothing shown.
Run barePool(const QString &base)
{
    Run run;
    QTemporaryDir dir;
    DownloadPool pool;
    const QList<SearchRow> list = rows(base);
    runUntilDone(pool, Rows, run, [&] {
        const qint64 before = currentRss();
        for (const SearchRow &row : list)
            pool.Enqueue(row.Url, dir.path());
        return currentRss() - before;
    });
    return run;
}

// The rows as the window has them: listed in a view, started together, their Status cells kept.
Run listedRows(const QString &base)
{
    Run run;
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
    runUntilDone(pool, Rows, run, [&] {
        const qint64 before = currentRss();
        downloads.StartRows(all, [](int) { return true; }, [&] { return dir.path(); });
        return currentRss() - before;
    });
    if (run.error.isEmpty() && burst.IsActive())
        run.error = QStringLiteral("the burst did not end");
    return run;
}

// The same rows in the program's own window: listed on its Search page, all selected, started
// with the DownLoad command, with its Status column, report, indicator and history at work.
Run inTheWindow(const QString &base)
{
    Run run;
    QTemporaryDir data;
    QTemporaryDir dir;
    DataPaths::Init(data.path());
    SettingsValues values;
    values.AutoUpdata = 0;
    values.AutoScanFolder = 0;
    values.SaveFolder = dir.path();
    if (const auto written = WriteSettingsFile(DataPaths::SettingsFile(), values); !written) {
        run.error = written.reason();
        return run;
    }
    frmMain window;
    window.SetTerminator([] {});
    window.Load();
    while (!window.LoadDone())
        QCoreApplication::processEvents();
    pointAt(base); // Load() read the configuration of its own
    window.Search().Model().AppendRows(rows(base));
    window.ListSearch->selectAll();
    QCoreApplication::processEvents();
    runUntilDone(window.Pool(), Rows, run, [&] {
        const qint64 before = currentRss();
        window.Dispatcher().PButtonDownLoad_Click();
        return currentRss() - before;
    });
    return run;
}

void ThousandRowsQueued(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    pointAt(base);
    barePool(base); // warm-up: the site, the sockets, the allocator
    double stall = 0, anchorStall = 0, queueMB = 0, anchorMB = 0, seconds = 0, anchorSeconds = 0;
    double windowStall = 0, windowMB = 0;
    for (auto _ : state) {
        const Run anchor = barePool(base);
        const Run run = listedRows(base);
        const Run shown = inTheWindow(base);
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
