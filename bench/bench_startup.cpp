// Start-up with a big library against an empty one, each in a fresh process (peak memory is the
// process's own): the time until the window takes its first input, the time until the folder
// scan and the history load are complete, the longest stall of the event loop meanwhile, and
// the peak memory; then the first showing of the History page (the list lays out its rows only
// once it is shown): its longest stall and the peak after it. Run without arguments; it prints
// medians and ratios to the empty start-up.
// VELLUMAR_BENCH_SLOWEST=1 also names the slowest event of each run on stderr.
//   bench_startup [pdfs records [records-for-memory]]   (default 20000 100000 1000000)
// For a profiler: `bench_startup --write DIR records` writes a data folder, and
// `bench_startup --child DIR` starts once with it.
#include "benchsupport.h"
#include "history/historyfile.h"
#include "services/appconfig.h"
#include "services/codepage.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/tabcontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace bench;

// Notes the slowest event while the load runs, with its type and receiver, for finding a stall.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        QElapsedTimer clock;
        clock.start();
        // Type and class name are read before delivery, because handling may delete the receiver
        // and the event.
        const int type = event->type();
        const QByteArray name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        // When a handler delivers further events, their time is part of its own. The outer event
        // is compared last and is the longer one, so the name that stays is that of the outermost
        // event.
        if (const double ms = clock.nsecsElapsed() / 1e6; ms > slowestMs) {
            slowestMs = ms;
            slowest = name + " event " + QByteArray::number(type);
        }
        return handled;
    }
    double slowestMs = 0;
    QByteArray slowest;
};

struct Figures {
    double inputMs = 0; // construction to the first key press handled
    double loadMs = 0;  // construction to both lists complete
    double stallMs = 0; // longest gap between two turns of the event loop until then
    double peakMb = 0;  // VmHWM
    double showStallMs = 0; // longest gap while the History page is first shown
    double shownPeakMb = 0; // VmHWM after that
};

double peakMb() { return Mb(double(std::max<qint64>(0, PeakRss()))); }

// One start-up in this process.
int child(const QString &dataDir)
{
    DataPaths::Init(dataDir);
    AppConfig config = AppConfig::Defaults();
    config.UpdateServerBase = QStringLiteral("http://127.0.0.1:9");
    AppConfig::SetCurrent(config);
    QElapsedTimer clock;
    clock.start();
    Figures f;
    frmMain window;
    window.SetTerminator([] {});
    bool inputTaken = false;
    struct KeyWatch : QObject {
        std::function<void()> taken;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                taken();
            return false;
        }
    } watch;
    watch.taken = [&] {
        if (!inputTaken) {
            inputTaken = true;
            f.inputMs = clock.nsecsElapsed() / 1e6;
        }
    };
    window.FEditPart->installEventFilter(&watch);
    window.Load();
    // The user's first key, queued the moment the window is up.
    QCoreApplication::postEvent(window.FEditPart, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    qint64 lastTurn = clock.nsecsElapsed();
    qint64 shownAt = -1;
    int historyPage = -1;
    for (int i = 0; i < window.TControlShow->Count(); ++i)
        if (window.TControlShow->Page(i) == window.HistoryPage)
            historyPage = i;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - lastTurn) / 1e6;
        lastTurn = now;
        if (shownAt >= 0) {
            f.showStallMs = std::max(f.showStallMs, gap);
            if (now - shownAt > 300'000'000) // the page painted and settled
                QCoreApplication::quit();
            return;
        }
        f.stallMs = std::max(f.stallMs, gap);
        if (inputTaken && window.LoadDone()) {
            f.loadMs = now / 1e6;
            f.peakMb = peakMb();
            shownAt = lastTurn = clock.nsecsElapsed(); // the switch itself counts
            window.TControlShow->SetCurrentIndex(historyPage);
        }
    });
    probe.start();
    QCoreApplication::exec();
    f.shownPeakMb = peakMb();
    std::printf("%.3f %.3f %.3f %.1f %.3f %.1f\n", f.inputMs, f.loadMs, f.stallMs, f.peakMb, f.showStallMs, f.shownPeakMb);
    if (qEnvironmentVariableIsSet("VELLUMAR_BENCH_SLOWEST"))
        if (auto *timed = dynamic_cast<TimedApplication *>(QCoreApplication::instance()))
            std::fprintf(stderr, "slowest event: %s, %.1f ms\n", timed->slowest.constData(), timed->slowestMs);
    return 0;
}

bool writeData(const QString &dataDir, const QString &saveFolder, int pdfs, int records)
{
    // Made even when no PDFs are asked for, so the empty start-up has an existing folder to scan.
    QDir().mkpath(saveFolder);
    for (int i = 0; i < pdfs; ++i) {
        QFile pdf(QDir(saveFolder).filePath(QStringLiteral("PART%1.pdf").arg(i, 6, 10, QLatin1Char('0'))));
        if (!pdf.open(QIODevice::WriteOnly) || pdf.write("%PDF-1.4\n%%EOF\n") < 0)
            return false;
    }
    SettingsValues settings;
    settings.AutoUpdata = 0;
    settings.AutoScanFolder = 1;
    settings.SaveFolder = saveFolder;
    if (!WriteSettingsFile(QDir(dataDir).filePath(QStringLiteral("Set.ini")), settings))
        return false;
    // The empty case gets no History.log at all, not an empty one.
    if (records == 0)
        return true;
    QFile history(QDir(dataDir).filePath(QStringLiteral("History.log")));
    if (!history.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int i = 0; i < records; ++i) {
        const QString name = QStringLiteral("PART%1.pdf").arg(i);
        // The values are derived from i so that records differ without random numbers: i = 100
        // gives day 17 (1 + 100 % 28), minute 1, second 40 and size 100.00KB.
        chunk += HistoryLine({QStringLiteral("2026-12-%1 10:%2:%3").arg(1 + i % 28).arg(i / 60 % 60).arg(i % 60), name,
                              QStringLiteral("%1.%2KB").arg(i % 900).arg(i % 100, 2, 10, QLatin1Char('0')),
                              saveFolder + QLatin1Char('/') + name,
                              QStringLiteral("http://127.0.0.1/datasheet/PART%1.html").arg(i)});
        // Lines are gathered to about 1 MB before each write, so a million records neither pile up
        // in memory nor cost a write each. The return statement writes what is left over.
        if (chunk.size() > (1 << 20)) {
            history.write(chunk);
            chunk.clear();
        }
    }
    return history.write(chunk) >= 0;
}

Figures runChild(const QString &dataDir)
{
    // Each start on the default page: the window remembers the page it was left on, and the
    // last run ends on the History page.
    QFile::remove(QDir(dataDir).filePath(QStringLiteral("Window.ini")));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), dataDir});
    process.waitForFinished(600000);
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 6)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
            parts[5].toDouble()};
}

// `sort -f` of the history file, in the environment's locale and in C's: seconds and peak MB
// of the sort process (the anchor of the complete list), each the median of `rounds`.
struct SortRun {
    double seconds = -1;
    double peakMb = 0;
};
SortRun sortOnce(const QString &file, bool cLocale)
{
    const QByteArray path = QFile::encodeName(file);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (cLocale)
            ::setenv("LC_ALL", "C", 1);
        ::execlp("sort", "sort", "-f", path.constData(), "-o", "/dev/null", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {clock.nsecsElapsed() / 1e9, usage.ru_maxrss / 1024.0};
}

// Takes a copy, so sorting leaves the caller's samples in order. Seven rounds give index 3 and
// three rounds index 1; an even count gives the upper middle value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Summary {
    double input, load, stall, stallMax, peak, showStall, shownPeak;
};

Summary measure(const QString &dataDir, int rounds)
{
    std::vector<double> input, load, stall, peak, showStall, shownPeak;
    for (int i = 0; i < rounds; ++i) {
        const Figures f = runChild(dataDir);
        input.push_back(f.inputMs);
        load.push_back(f.loadMs);
        stall.push_back(f.stallMs);
        peak.push_back(f.peakMb);
        showStall.push_back(f.showStallMs);
        shownPeak.push_back(f.shownPeakMb);
    }
    return {median(input),  median(load), median(stall), *std::max_element(stall.begin(), stall.end()), median(peak),
            *std::max_element(showStall.begin(), showStall.end()), median(shownPeak)};
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--child"))
        return child(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("--write"))
        return writeData(args[2], QDir(args[2]).filePath(QStringLiteral("Datasheets")), 0, args[3].toInt()) ? 0 : 1;

    const int pdfs = args.size() > 1 ? args[1].toInt() : 20000;
    const int records = args.size() > 2 ? args[2].toInt() : 100000;
    const int bigRecords = args.size() > 3 ? args[3].toInt() : 1000000;
    QTemporaryDir empty, loaded, big;
    if (!writeData(empty.path(), empty.filePath(QStringLiteral("Datasheets")), 0, 0)
        || !writeData(loaded.path(), loaded.filePath(QStringLiteral("Datasheets")), pdfs, records)
        || !writeData(big.path(), big.filePath(QStringLiteral("Datasheets")), 0, bigRecords)) {
        std::fprintf(stderr, "cannot write the data folders\n");
        return 1;
    }
    runChild(empty.path()); // warm-up: the binary, the fonts and the folder are in the page cache
    runChild(loaded.path());
    const Summary e = measure(empty.path(), 7);
    const Summary l = measure(loaded.path(), 7);
    const Summary b = measure(big.path(), 3);
    std::vector<double> sortLocale, sortC;
    double sortPeak = 0;
    for (int i = 0; i < 3; ++i) {
        const SortRun l = sortOnce(big.filePath(QStringLiteral("History.log")), false);
        const SortRun c = sortOnce(big.filePath(QStringLiteral("History.log")), true);
        sortLocale.push_back(l.seconds);
        sortC.push_back(c.seconds);
        sortPeak = std::max({sortPeak, l.peakMb, c.peakMb});
    }
    QTextStream out(stdout);
    out << QStringLiteral("empty:            first input %1 ms, loaded %2 ms, stall %3 ms, peak %4 MB\n")
               .arg(e.input, 0, 'f', 1).arg(e.load, 0, 'f', 1).arg(e.stall, 0, 'f', 1).arg(e.peak, 0, 'f', 1);
    out << QStringLiteral("%1 PDFs + %2 records: first input %3 ms (%4 x empty), complete %5 ms, stall median %6 ms, max %7 ms, peak %8 MB (+%9 MB)\n")
               .arg(pdfs).arg(records).arg(l.input, 0, 'f', 1).arg(l.input / e.input, 0, 'f', 2).arg(l.load, 0, 'f', 1)
               .arg(l.stall, 0, 'f', 1).arg(l.stallMax, 0, 'f', 1).arg(l.peak, 0, 'f', 1).arg(l.peak - e.peak, 0, 'f', 1);
    out << QStringLiteral("%1 records:       first input %2 ms (%3 x empty), complete %4 ms, stall median %5 ms, max %6 ms, peak %7 MB (+%8 MB)\n")
               .arg(bigRecords).arg(b.input, 0, 'f', 1).arg(b.input / e.input, 0, 'f', 2).arg(b.load, 0, 'f', 1)
               .arg(b.stall, 0, 'f', 1).arg(b.stallMax, 0, 'f', 1).arg(b.peak, 0, 'f', 1).arg(b.peak - e.peak, 0, 'f', 1);
    out << QStringLiteral("  then the History page shown: longest stall %1 ms (max of the runs), peak %2 MB (+%3 MB)\n")
               .arg(b.showStall, 0, 'f', 1).arg(b.shownPeak, 0, 'f', 1).arg(b.shownPeak - e.shownPeak, 0, 'f', 1);
    const double locale = median(sortLocale) * 1000, c = median(sortC) * 1000;
    out << QStringLiteral("sort -f of that History.log: %1 ms (locale %2), %3 ms (LC_ALL=C), peak %4 MB; "
                          "complete / sort: %5 x (locale), %6 x (C)\n")
               .arg(locale, 0, 'f', 1).arg(QString::fromLocal8Bit(qgetenv("LANG"))).arg(c, 0, 'f', 1).arg(sortPeak, 0, 'f', 1)
               .arg(b.load / locale, 0, 'f', 2).arg(b.load / c, 0, 'f', 2);
    return 0;
}
