// Ten concurrent 200 MB PDFs through the download pool against the same ten files fetched by
// `curl --parallel --parallel-max 10` and copied through ten `cat f | cat > g` pipes at once, from
// one local site run as a separate process, with the window thread's longest stall; a thousand
// jobs queued at once (stall and the queue's memory); and the title rewrite's scan over a 200 MB
// file.
//   bench_download [--benchmark_* options]
//   bench_download --serve <files> <MB>   (the site; started by the benchmark itself)
#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "download/titlerewrite.h"
#include "benchsupport.h"
#include "downloadroutes.h"
#include "testsite.h"

#include "services/appconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
using namespace bench;

constexpr int Files = 10;
constexpr int FileMB = 200;
constexpr qint64 ScanBytes = qint64(200) << 20;

QString partName(int i) { return QStringLiteral("BIG%1").arg(i); }

int serve(int files, int mb)
{
    TestSite site;
    if (!site.Start())
        return 1;
    DownloadRoutes routes(site);
    const QByteArray pdf = DownloadRoutes::LargePdf(qint64(mb) << 20, AppConfig::Defaults().SiteTitlePhrase);
    for (int i = 0; i < files; ++i)
        routes.Add(partName(i), {.Pdf = pdf, .StatedSize = QStringLiteral("%1 MB").arg(mb)});
    QTextStream(stdout) << site.BaseUrl() << Qt::endl;
    return QCoreApplication::exec();
}

SiteProcess &site()
{
    static SiteProcess s({QStringLiteral("--serve"), QString::number(Files), QString::number(FileMB)});
    return s;
}

// Queues every link on a fresh pool and runs the event loop until all have ended.
PoolRun viaPool(const QStringList &links, const QString &folder)
{
    DownloadPool pool;
    return RunPool(pool, int(links.size()), [&] {
        for (const QString &link : links)
            pool.Enqueue(link, folder);
        return qint64(0);
    });
}

QStringList names()
{
    QStringList list;
    for (int i = 0; i < Files; ++i)
        list << partName(i);
    return list;
}

// The floor: the same bytes through a user-space pipe, ten at once.
double viaPipes(const QString &from, const QString &to)
{
    QString script;
    for (int i = 0; i < Files; ++i)
        script += QStringLiteral("cat '%1' | cat > '%2' & ")
                      .arg(QDir(from).filePath(partName(i) + QStringLiteral(".pdf")),
                           QDir(to).filePath(partName(i) + QStringLiteral(".pdf")));
    return TimedRun(QStringLiteral("sh"), {QStringLiteral("-c"), script + QStringLiteral("wait")});
}

void TenPdfsThroughPool(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    PointPdfHostAt(base);
    QStringList links;
    for (int i = 0; i < Files; ++i)
        links << base + QStringLiteral("/datasheet/") + partName(i) + QStringLiteral(".html");
    double ours = 0, curl = 0, pipes = 0, stall = 0, peak = 0;
    bool warm = false;
    for (auto _ : state) {
        if (!warm) { // the first round wakes the memory and the caches up
            QTemporaryDir w;
            viaPool(links, w.path());
            warm = true;
        }
        QTemporaryDir a, b, c;
        ResetPeakRss();
        const PoolRun run = viaPool(links, a.path());
        peak = std::max(peak, double(PeakRss()));
        if (!run.error.isEmpty())
            return state.SkipWithError(qPrintable(QStringLiteral("a download failed: ") + run.error));
        const double viaC = CurlFetch(base, b.path(), names(), Files);
        const double viaP = viaPipes(b.path(), c.path());
        if (viaC < 0 || viaP < 0)
            return state.SkipWithError("curl or the pipes failed");
        state.SetIterationTime(run.seconds);
        ours += run.seconds;
        curl += viaC;
        pipes += viaP;
        stall = std::max(stall, run.stallMs);
    }
    state.counters["pool_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["curl_s"] = benchmark::Counter(curl, benchmark::Counter::kAvgIterations);
    state.counters["pipes_s"] = benchmark::Counter(pipes, benchmark::Counter::kAvgIterations);
    state.counters["x_curl"] = ours / curl;
    state.counters["x_pipes"] = ours / pipes;
    state.counters["worst_stall_ms"] = stall;
    state.counters["peak_rss_MB"] = peak / (1 << 20);
    state.SetBytesProcessed(state.iterations() * Files * (qint64(FileMB) << 20));
}
BENCHMARK(TenPdfsThroughPool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A thousand small datasheets queued in one go: the window thread's longest stall while they
// run, and what the queue itself costs in memory (resident growth right after queuing them all).
void ThousandQueued(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    PointPdfHostAt(base);
    constexpr int Jobs = 1000;
    QStringList links;
    for (int i = 0; i < Jobs; ++i)
        links << base + QStringLiteral("/datasheet/JOB%1.html").arg(i);
    double stall = 0, queueMB = 0, seconds = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        {
            // The queue alone: queued, not yet started (nothing runs before the event loop).
            DownloadPool pool;
            const qint64 before = CurrentRss();
            for (const QString &link : links)
                pool.Enqueue(link, dir.path());
            queueMB = std::max(queueMB, double(CurrentRss() - before) / (1 << 20));
        }
        QTemporaryDir run;
        const PoolRun r = viaPool(links, run.path());
        if (!r.error.isEmpty())
            return state.SkipWithError(qPrintable(QStringLiteral("a download failed: ") + r.error));
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        stall = std::max(stall, r.stallMs);
    }
    state.counters["run_s"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
    state.counters["worst_stall_ms"] = stall;
    state.counters["queue_MB"] = queueMB;
}
BENCHMARK(ThousandQueued)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void RewriteScan(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.pdf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(DownloadRoutes::LargePdf(ScanBytes, AppConfig::Defaults().SiteTitlePhrase));
    }
    const qint64 size = QFileInfo(path).size();
    const TitleRewriter rewriter(AppConfig::Defaults().SiteTitlePhrase.toLatin1(),
                                 TitleRewriter::ReplacementFor(QStringLiteral("BIG0.pdf")));
    ResetPeakRss();
    for (auto _ : state) {
        if (const auto rewritten = rewriter.RewriteFile(path, state.range(0)); !rewritten)
            return state.SkipWithError(qPrintable(rewritten.reason()));
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["peak_rss_MB"] = double(PeakRss()) / (1 << 20);
}
BENCHMARK(RewriteScan)->Arg(TitleRewriter::DefaultChunkBytes)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) { return bench::ServeOrBenchmark(argc, argv, serve); }
