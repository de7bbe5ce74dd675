// Hostile result pages, fetched from the local site and parsed as the search command does:
// how long, and how much memory the process needs on top of what it held before (the site's
// own copies of the page count too: about twice the page).
#include "search/resultparser.h"
#include "services/pagefetcher.h"
#include "testsite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {
double statusMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5"); // the peak (VmHWM) starts again from the current size
}

QByteArray garbage(qsizetype bytes)
{
    QByteArray out(bytes, Qt::Uninitialized);
    QRandomGenerator random(20110817);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

void searchPage(benchmark::State &state, const QByteArray &page)
{
    TestSite site;
    if (!site.Start()) {
        state.SkipWithError("no local site");
        return;
    }
    site.RouteStatic(QStringLiteral("/view.jsp"), page);
    const QString url = site.BaseUrl() + QStringLiteral("/view.jsp?Searchword=LM3");
    qsizetype rows = 0;
    double extraMB = 0;
    for (auto _ : state) {
        const double before = statusMB("VmRSS:");
        resetPeak();
        const QList<SearchRow> parsed = ParseAllRows(GetUrlStr(url));
        extraMB = std::max(extraMB, statusMB("VmHWM:") - before);
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["page_MB"] = double(page.size()) / (1 << 20);
    state.counters["extra_peak_MB"] = extraMB;
}

void BM_Garbage20MB(benchmark::State &state) { searchPage(state, garbage(20 << 20)); }
BENCHMARK(BM_Garbage20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RowMarkers100k(benchmark::State &state) { searchPage(state, QByteArray("\"my").repeated(100000)); }
BENCHMARK(BM_RowMarkers100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Beyond the fetcher's limit: what it keeps is bounded, however much the site sends.
void BM_Garbage64MB(benchmark::State &state) { searchPage(state, garbage(64 << 20)); }
BENCHMARK(BM_Garbage64MB)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
