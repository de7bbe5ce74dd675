// Ten concurrent 50 MB PDFs through ten download tasks against the same ten files fetched by
// `curl --parallel --parallel-max 10`, from one local site run as a separate process; and the
// title rewrite's scan over a 200 MB file.
//   bench_download [--benchmark_* options]
//   bench_download --serve <files> <MB>   (the site; started by the benchmark itself)
#include "download/mydownload.h"
#include "download/titlerewrite.h"
#include "downloadroutes.h"
#include "testsite.h"

#include "services/appconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int Files = 10;
constexpr int FileMB = 50;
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

// Peak resident memory since the last reset, in bytes (Linux).
qint64 peakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Site {
    QProcess process;
    QString base;
    Site()
    {
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--serve"), QString::number(Files), QString::number(FileMB)});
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

// Seconds for the ten tasks, or -1 when one of them failed.
double viaTasks(const QString &base, const QString &folder, QString *error)
{
    std::vector<std::unique_ptr<MyDownLoad>> tasks;
    QEventLoop loop;
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Files; ++i) {
        auto task = std::make_unique<MyDownLoad>();
        MyDownLoad *t = task.get();
        QObject::connect(t, &MyDownLoad::StateChanged, &loop, [&, t](int code) {
            if (code == MyDownLoad::Failed)
                *error = t->FailureReason();
            if ((code == MyDownLoad::FileSaved || code == MyDownLoad::Failed) && ++done == Files)
                loop.quit();
        });
        t->DownLoad(base + QStringLiteral("/datasheet/") + partName(i) + QStringLiteral(".html"), folder);
        tasks.push_back(std::move(task));
    }
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return error->isEmpty() ? seconds : -1;
}

double viaCurl(const QString &base, const QString &folder)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-max"), QString::number(Files)};
    for (int i = 0; i < Files; ++i)
        args << QStringLiteral("-o") << QDir(folder).filePath(partName(i) + QStringLiteral(".pdf"))
             << base + QStringLiteral("/data/") + partName(i) + QStringLiteral(".pdf");
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

void TenPdfsAgainstCurl(benchmark::State &state)
{
    const QString base = site().base;
    if (base.isEmpty())
        return state.SkipWithError("the site did not start");
    AppConfig config = AppConfig::Defaults();
    config.PdfHostMarker = base.mid(7, 4);
    config.PdfHostBaseUrl = base;
    AppConfig::SetCurrent(config);
    double ours = 0, theirs = 0, peak = 0;
    for (auto _ : state) {
        QTemporaryDir a, b;
        QString error;
        resetPeakRss();
        const qint64 before = peakRss();
        const double t = viaTasks(base, a.path(), &error);
        peak = std::max(peak, double(peakRss()));
        if (t < 0)
            return state.SkipWithError(qPrintable(QStringLiteral("a task failed: ") + error));
        const double c = viaCurl(base, b.path());
        if (c < 0)
            return state.SkipWithError("curl failed");
        state.SetIterationTime(t);
        ours += t;
        theirs += c;
        state.counters["rss_before_MB"] = double(before) / (1 << 20);
    }
    state.counters["tasks_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["curl_s"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / theirs;
    state.counters["peak_rss_MB"] = peak / (1 << 20);
    state.SetBytesProcessed(state.iterations() * Files * (qint64(FileMB) << 20));
}
BENCHMARK(TenPdfsAgainstCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    resetPeakRss();
    for (auto _ : state) {
        QString error;
        if (!rewriter.RewriteFile(path, &error, state.range(0)))
            return state.SkipWithError(qPrintable(error));
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["peak_rss_MB"] = double(peakRss()) / (1 << 20);
}
BENCHMARK(RewriteScan)->Arg(TitleRewriter::DefaultChunkBytes)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--serve")
        return serve(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
