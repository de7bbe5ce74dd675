// What the benchmarks share: memory readings, the event-loop stall meter, the local site run as a
// separate process, and the curl anchor.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class DownloadPool;

namespace bench {

// Peak resident memory since the last ResetPeakRss(), in bytes; -1 where it cannot be read (Linux).
qint64 PeakRss();
// A field of /proc/PID/status in kilobytes ("VmRSS:"); -1 where it cannot be read.
qint64 StatusKb(const QByteArray &field, const QString &pid = QStringLiteral("self"));
// Resident memory now, in bytes; -1 where it cannot be read (Linux).
qint64 CurrentRss();
void ResetPeakRss();

inline double Mb(double bytes) { return bytes / (1 << 20); }

// How late a 1 ms timer on this thread fires at worst: the longest the event loop was held up.
class StallMeter {
public:
    StallMeter();
    double WorstLateMs() const { return std::max<double>(0, m_worst / 1e6 - 1); }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// This benchmark's own executable started with `serveArgs`, serving a local site; its first line
// of output is the site's base address (empty when it did not start).
class SiteProcess {
public:
    explicit SiteProcess(const QStringList &serveArgs);
    ~SiteProcess();
    QString base;
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

struct PoolRun {
    double seconds = -1;
    double stallMs = 0; // the window thread's longest stall while the jobs ran
    double queueMB = 0; // what `queue` reported, in MB
    QString error;      // the first job that was not saved
};

// Calls `queue` (which puts `jobs` jobs on the pool and returns the bytes that cost) and runs the
// event loop until every job has ended, timing both.
PoolRun RunPool(DownloadPool &pool, int jobs, const std::function<qint64()> &queue);

// Points the PDF host at the local site.
void PointPdfHostAt(const QString &base);

// CPU seconds (user and system) a process has used so far; -1 where it cannot be read (Linux).
double CpuSeconds(qint64 pid);

// Seconds a program took to run to a clean exit, or -1.
double TimedRun(const QString &program, const QStringList &args);

// The main of a benchmark that serves its own site: `--serve <count> <MB>` runs `serve` (the site
// process); anything else runs the benchmarks.
int ServeOrBenchmark(int argc, char **argv, const std::function<int(int count, int mb)> &serve);

// Seconds a batch (searches, matches, downloads, a History.log record per file when `record`)
// takes for `names` into `folder`, or -1 with the first part not saved in `error`.
double FetchWithBatch(const QStringList &names, const QString &folder, bool record, QString *error);

// Seconds `curl --parallel` takes to fetch <base>/data/<name>.pdf for every name into `folder`, or -1.
double CurlFetch(const QString &base, const QString &folder, const QStringList &names, int parallel);

} // namespace bench
