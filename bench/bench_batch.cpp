// A 500-name parts list, each part with a 1 MB PDF, through the batch engine (search, match,
// three download steps, history record) against the same 500 PDFs fetched by
// `curl --parallel --parallel-max 10`, from one local site run as a separate process; and the
// memory that reading and holding a 100,000-name list (and a 200 MB list file) costs.
//   bench_batch [--benchmark_* options]
//   bench_batch --serve <parts> <MB>   (the site; started by the benchmark itself)
#include "batch/batchengine.h"
#include "batch/batchsummary.h"
#include "batch/partslist.h"
#include "benchsupport.h"
#include "downloadroutes.h"
#include "searchroutes.h"
#include "testsite.h"

#include "services/appconfig.h"
#include "services/codepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {
using namespace bench;

constexpr int Parts = 500;
constexpr int FileMB = 1;
constexpr int LongList = 100000;

QString partName(int i) { return QStringLiteral("VLB%1").arg(i, 5, 10, QLatin1Char('0')); }

// Every search word gets a page with the one part of that name; every part a 1 MB PDF.
int serve(int parts, int mb)
{
    TestSite site;
    if (!site.Start())
        return 1;
    DownloadRoutes routes(site);
    const QByteArray pdf = DownloadRoutes::LargePdf(qint64(mb) << 20, AppConfig::Defaults().SiteTitlePhrase);
    for (int i = 0; i < parts; ++i)
        routes.Add(partName(i), {.Pdf = pdf, .StatedSize = QStringLiteral("%1 MB").arg(mb)});
    site.Route(QStringLiteral("/view.jsp"), [base = site.BaseUrl()](const TestSite::Request &r) {
        const QString word = QString::fromLatin1(r.target.mid(r.target.indexOf("Searchword=") + 11));
        TestSite::Reply reply;
        reply.body = SearchRoutes::PageHtml({{1, word, QStringLiteral("Made-up part")}}, base).toUtf8();
        return reply;
    });
    QTextStream(stdout) << site.BaseUrl() << Qt::endl;
    return QCoreApplication::exec();
}

SiteProcess &site()
{
    static SiteProcess s({QStringLiteral("--serve"), QString::number(Parts), QString::number(FileMB)});
    return s;
}

QStringList names()
{
    QStringList all;
    for (int i = 0; i < Parts; ++i)
        all << partName(i);
    return all;
}

double viaCurl(const QString &base, const QString &folder) { return CurlFetch(base, folder, names(), 10); }

void FiveHundredPartsAgainstCurl(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    AppConfig config = AppConfig::Defaults();
    config.SearchHostBase = base;
    config.PdfHostMarker = base.mid(7, 4);
    config.PdfHostBaseUrl = base;
    AppConfig::SetCurrent(config);
    {
        QTemporaryDir warm; // connections, converters and the disk cache, once
        QString error;
        viaCurl(base, warm.path());
    }
    double ours = 0, theirs = 0, peak = 0, before = 0;
    for (auto _ : state) {
        QTemporaryDir a, b;
        QString error;
        before = double(CurrentRss());
        ResetPeakRss();
        const double t = FetchWithBatch(names(), a.path(), state.range(0) != 0, &error);
        peak = std::max(peak, double(PeakRss()));
        if (t < 0)
            return state.SkipWithError(qPrintable(QStringLiteral("a part was not saved: ") + error));
        const double c = viaCurl(base, b.path());
        if (c < 0)
            return state.SkipWithError("curl failed");
        state.SetIterationTime(t);
        ours += t;
        theirs += c;
    }
    state.counters["batch_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["curl_s"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / theirs;
    state.counters["rss_before_MB"] = before / (1 << 20);
    state.counters["peak_rss_MB"] = peak / (1 << 20);
}
// Argument: 1 with a History.log record per saved file (as the program runs), 0 without.
BENCHMARK(FiveHundredPartsAgainstCurl)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak memory above the resting level while a list file is read and its names are made into
// batch rows (searches are cancelled at once: only the holding is measured).
void ListMemory(benchmark::State &state, const QString &path, bool engine)
{
    double extra = 0;
    int names = 0;
    for (auto _ : state) {
        malloc_trim(0); // what earlier rounds freed is not counted as resting
        const qint64 rest = CurrentRss();
        ResetPeakRss();
        Outcome<PartsList> list = PartsListReader::ReadFile(path);
        if (!list)
            return state.SkipWithError(qPrintable(list.reason()));
        names = int(list->Names.size());
        if (engine) {
            DownloadPool pool;
            BatchEngine batch(&pool);
            BatchEngine::Options options;
            options.SaveFolder = QDir::tempPath();
            batch.Start(*list, options);
            *list = PartsList(); // only the engine's copy counts
            batch.Cancel();
        }
        extra = std::max(extra, double(PeakRss() - rest));
    }
    state.counters["names"] = names;
    state.counters["extra_peak_MB"] = extra / (1 << 20);
    state.counters["bytes_per_name"] = extra / std::max(names, 1);
}

void HundredThousandNames(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("Ref,Qty,MPN,Description\r\n");
    for (int i = 0; i < LongList; ++i)
        f.write("U" + QByteArray::number(i) + ",1," + partName(i).toLatin1() + ",Made-up part for a long list\r\n");
    f.close();
    ListMemory(state, path, state.range(0) != 0);
}
BENCHMARK(HundredThousandNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 MB of rows that name only a few parts: memory must not follow the file's size.
void TwoHundredMegabyteFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("Ref,MPN,Description\r\n");
    QByteArray block;
    for (int i = 0; i < 10000; ++i)
        block += "R" + QByteArray::number(i) + "," + partName(i % 50).toLatin1() + ",Thick film resistor, 0603\r\n";
    while (f.size() < (qint64(200) << 20))
        f.write(block);
    f.close();
    ListMemory(state, path, false);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(TwoHundredMegabyteFile)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char **argv) { return bench::ServeOrBenchmark(argc, argv, serve); }
