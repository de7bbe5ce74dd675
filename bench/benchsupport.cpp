#include "benchsupport.h"

#include "batch/batchengine.h"
#include "batch/batchsummary.h"
#include "batch/partslist.h"
#include "download/downloadpool.h"
#include "services/appconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace bench {
qint64 StatusKb(const QByteArray &field, const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

namespace {
qint64 statusBytes(const QByteArray &field)
{
    const qint64 kb = StatusKb(field);
    return kb < 0 ? -1 : kb * 1024;
}
} // namespace

qint64 PeakRss() { return statusBytes("VmHWM:"); }

qint64 CurrentRss() { return statusBytes("VmRSS:"); }

void ResetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

StallMeter::StallMeter()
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

SiteProcess::SiteProcess(const QStringList &serveArgs)
{
    m_process.start(QCoreApplication::applicationFilePath(), serveArgs);
    if (m_process.waitForReadyRead(60000))
        base = QString::fromLatin1(m_process.readLine()).trimmed();
}

SiteProcess::~SiteProcess()
{
    m_process.kill();
    m_process.waitForFinished();
}

PoolRun RunPool(DownloadPool &pool, int jobs, const std::function<qint64()> &queue)
{
    PoolRun run;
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
    run.queueMB = Mb(double(queue()));
    loop.exec();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.stallMs = stalls.WorstLateMs();
    return run;
}

void PointPdfHostAt(const QString &base)
{
    AppConfig config = AppConfig::Defaults();
    config.PdfHostMarker = base.mid(7, 4);
    config.PdfHostBaseUrl = base;
    AppConfig::SetCurrent(config);
}

double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

double TimedRun(const QString &program, const QStringList &args)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

int ServeOrBenchmark(int argc, char **argv, const std::function<int(int count, int mb)> &serve)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--serve")
        return serve(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

double FetchWithBatch(const QStringList &names, const QString &folder, bool record, QString *error)
{
    DownloadPool pool;
    BatchEngine engine(&pool);
    QEventLoop loop;
    QObject::connect(&engine, &BatchEngine::Finished, &loop, &QEventLoop::quit);
    BatchEngine::Options options;
    options.SaveFolder = folder;
    options.HistoryPath = QDir(folder).filePath(QStringLiteral("History.log"));
    options.RecordHistory = record;
    QElapsedTimer clock;
    clock.start();
    engine.Start(PartsListReader::FromText(names.join(QLatin1Char('\n'))), options);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const BatchSummary::Counts counts = BatchSummary::Count(engine.Items());
    if (counts.Saved == names.size())
        return seconds;
    for (const BatchItem &item : engine.Items())
        if (item.State != BatchState::Saved) {
            *error = item.Name + QStringLiteral(": ") + item.Reason;
            break;
        }
    return -1;
}

double CurlFetch(const QString &base, const QString &folder, const QStringList &names, int parallel)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-max"), QString::number(parallel)};
    for (const QString &name : names)
        args << QStringLiteral("-o") << QDir(folder).filePath(name + QStringLiteral(".pdf"))
             << base + QStringLiteral("/data/") + name + QStringLiteral(".pdf");
    return TimedRun(QStringLiteral("curl"), args);
}

} // namespace bench
