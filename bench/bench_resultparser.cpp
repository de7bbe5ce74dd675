// Parsing whole result pages: an ordinary page of 10,000 rows, and pages that would make a
// parser rescan the rest of the page for every row.
#include "search/resultparser.h"
#include "searchroutes.h"

#include <benchmark/benchmark.h>

namespace {
void parsePage(benchmark::State &state, const QString &page)
{
    // Each iteration parses the same page, so the count of the last one stands for all and shows
    // that the parser found the rows expected.
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<SearchRow> parsed = ParseAllRows(page);
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["rows"] = double(rows);
    // QString holds UTF-16, two bytes a code unit, hence the doubling: the 100000 markers of
    // BM_RowMarkersOnly are 300000 units, or 600000 bytes.
    state.counters["MB"] = double(page.size()) * 2 / (1024 * 1024);
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}

void BM_ResultPage(benchmark::State &state)
{
    const QString page = SearchRoutes::PageHtml(SearchRoutes::ManyParts(int(state.range(0))),
                                                QStringLiteral("http://127.0.0.1:8080"));
    parsePage(state, page);
}
BENCHMARK(BM_ResultPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BlocksWithoutEndLink(benchmark::State &state)
{
    // Each block starts like a row and has a cell, but its link is never closed, so a search for
    // the end finds nothing in the rest of the page.
    const QString page = QStringLiteral("\"my(1) http://x\"<td>d</td>").repeated(state.range(0));
    parsePage(state, page);
}
BENCHMARK(BM_BlocksWithoutEndLink)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RowMarkersOnly(benchmark::State &state)
{
    parsePage(state, QStringLiteral("\"my").repeated(state.range(0)));
}
BENCHMARK(BM_RowMarkersOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
