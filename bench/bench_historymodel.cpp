// The history model with 100,000 records, against the widget list it replaces (the anchor, in
// the same run): sorting, the duplicate check, forgetting one record; and the memory that
// 100,000 and 1,000,000 records take above the empty process (run those alone, e.g.
// --benchmark_filter=Memory, so that earlier benchmarks' freed memory does not blur them).
#include "widgetbenchmain.h"
#include "benchsupport.h"
#include "history/historymodel.h"
#include "textsortitem.h"
#include "services/formatsize.h"
#include "services/timetext.h"

#include <QRandomGenerator>
#include <QTreeWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>

namespace {
constexpr int kRecords = 100000;

HistoryRecord makeRecord(int i)
{
    const QString name = QStringLiteral("PART%1.pdf").arg(i);
    return {QStringLiteral("2011-8-%1 %2:%3:%4")
                .arg(1 + i % 28)
                .arg(i / 3600 % 24)
                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')), name,
            FormatSize(static_cast<std::int32_t>(QRandomGenerator::global()->bounded(20 << 20))),
            QStringLiteral("/home/user/Datasheets/") + name, QStringLiteral("http://127.0.0.1/part/%1.html").arg(i)};
}

// Shown in a shuffled order, as a history sorted by another column would be.
std::vector<HistoryRecord> shuffledRecords(int count)
{
    std::vector<HistoryRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back(makeRecord(i));
    QRandomGenerator random(17);
    for (size_t i = records.size() - 1; i > 0; --i)
        std::swap(records[i], records[random.bounded(static_cast<quint32>(i + 1))]);
    return records;
}

const std::vector<HistoryRecord> &records()
{
    static const std::vector<HistoryRecord> shared = shuffledRecords(kRecords);
    return shared;
}

void fillTree(QTreeWidget &list)
{
    QList<QTreeWidgetItem *> rows;
    for (const HistoryRecord &r : records())
        rows.append(new TextSortItem(QStringList{r.Time, r.Name, r.Size, r.Path, r.Url}));
    list.addTopLevelItems(rows);
}

// The duplicate check the list did: a scan of the cells.
QTreeWidgetItem *findInTree(const QTreeWidget &list, const QString &link)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list.topLevelItem(i);
        for (int column = 1; column < list.columnCount(); ++column)
            if (row->text(column) == link)
                return row;
    }
    return nullptr;
}

// column: 0 Time, 1 Name, 2 Size; value: 1 sorts by value. Each round sorts the shuffled rows.
void BM_SortModel(benchmark::State &state)
{
    HistoryModel model;
    model.SetSortByValue(state.range(1) == 1);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        model.AppendBatch(records());
        state.ResumeTiming();
        model.Sort(column, Qt::AscendingOrder);
    }
}
BENCHMARK(BM_SortModel)->ArgNames({"column", "value"})->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({0, 1})->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// Times as this program writes them (the locale's general date) sorted by the moment they name.
void BM_SortModelLocaleTimes(benchmark::State &state)
{
    std::vector<HistoryRecord> written = records();
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0, 1));
    for (size_t i = 0; i < written.size(); ++i)
        written[i].Time = TimeText::GeneralDate(start.addSecs(static_cast<qint64>(i) * 317));
    HistoryModel model;
    model.SetSortByValue(true);
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        model.AppendBatch(written);
        state.ResumeTiming();
        model.Sort(HistoryModel::ColumnTime, Qt::AscendingOrder);
    }
}
BENCHMARK(BM_SortModelLocaleTimes)->Unit(benchmark::kMillisecond);

void BM_SortTreeAnchor(benchmark::State &state)
{
    const int column = static_cast<int>(state.range(0));
    QTreeWidget list;
    list.setColumnCount(5);
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        fillTree(list);
        state.ResumeTiming();
        list.sortItems(column, Qt::AscendingOrder);
    }
}
BENCHMARK(BM_SortTreeAnchor)->ArgName("column")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// hit 1: the link of the last row (the scan's worst case); hit 0: a link never saved.
void BM_FindLinkModel(benchmark::State &state)
{
    HistoryModel model;
    model.AppendBatch(records());
    const QString link = state.range(0) ? records().back().Url : QStringLiteral("http://127.0.0.1/part/none.html");
    for (auto _ : state)
        benchmark::DoNotOptimize(model.FindLink(link));
    if (model.FindLink(link) != (state.range(0) ? kRecords - 1 : -1))
        state.SkipWithError("wrong row");
}
BENCHMARK(BM_FindLinkModel)->ArgName("hit")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The worst case of the index: one text in every record (here all sizes alike), looked up and
// taken off the chain of 100,000 entries.
void BM_SharedTextModel(benchmark::State &state)
{
    std::vector<HistoryRecord> alike = records();
    for (HistoryRecord &r : alike)
        r.Size = QStringLiteral("210.55KB");
    HistoryModel model;
    model.AppendBatch(alike);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.FindLink(QStringLiteral("210.55KB")));
        if (state.range(0) == 1) {
            const HistoryRecord gone = model.Record(0);
            model.RemoveRow(0);
            state.PauseTiming();
            model.Append(gone);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SharedTextModel)->ArgName("remove")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FindLinkTreeAnchor(benchmark::State &state)
{
    QTreeWidget list;
    list.setColumnCount(5);
    fillTree(list);
    const QString link = state.range(0) ? records().back().Url : QStringLiteral("http://127.0.0.1/part/none.html");
    for (auto _ : state)
        benchmark::DoNotOptimize(findInTree(list, link));
}
BENCHMARK(BM_FindLinkTreeAnchor)->ArgName("hit")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Forgetting the middle record of a sorted history, and the rewrite's read of every record.
void BM_RemoveOneModel(benchmark::State &state)
{
    HistoryModel model;
    model.AppendBatch(records());
    model.Sort(HistoryModel::ColumnName, Qt::AscendingOrder);
    for (auto _ : state) {
        const HistoryRecord gone = model.Record(kRecords / 2);
        model.RemoveRow(kRecords / 2);
        state.PauseTiming();
        model.Append(gone);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveOneModel)->Unit(benchmark::kMicrosecond);

void BM_RemoveOneTreeAnchor(benchmark::State &state)
{
    QTreeWidget list;
    list.setColumnCount(5);
    fillTree(list);
    list.sortItems(1, Qt::AscendingOrder);
    for (auto _ : state) {
        delete list.topLevelItem(kRecords / 2);
        state.PauseTiming();
        list.addTopLevelItem(new TextSortItem(QStringList{"t", "n", "s", "p", "u"}));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveOneTreeAnchor)->Unit(benchmark::kMicrosecond);

// One batch of a loader: how long a batch of 10,000 records holds the window's thread.
void BM_AppendBatchOf10000(benchmark::State &state)
{
    const std::vector<HistoryRecord> batch(records().begin(), records().begin() + 10000);
    HistoryModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        state.ResumeTiming();
        model.AppendBatch(batch);
    }
}
BENCHMARK(BM_AppendBatchOf10000)->Unit(benchmark::kMillisecond);

void BM_RecordsForRewrite(benchmark::State &state)
{
    HistoryModel model;
    model.AppendBatch(records());
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Records());
}
BENCHMARK(BM_RecordsForRewrite)->Unit(benchmark::kMillisecond);

double rssMB() { return bench::Mb(double(std::max<qint64>(0, bench::CurrentRss()))); }

#ifdef __GLIBC__
double heapMB() { return double(mallinfo2().uordblks) / (1 << 20); }
void giveBack() { malloc_trim(0); }
#else
double heapMB() { return 0; }
void giveBack() {}
#endif

// Records made and appended in batches of 10,000, as a loader would: only the model's own
// memory stays. Counters: RSS and heap in use above the empty model, per record too.
void BM_MemoryModel(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        giveBack();
        const double rss = rssMB(), heap = heapMB();
        auto model = std::make_unique<HistoryModel>();
        for (int start = 0; start < count; start += 10000) {
            std::vector<HistoryRecord> batch;
            for (int i = start; i < std::min(count, start + 10000); ++i)
                batch.push_back(makeRecord(i));
            model->AppendBatch(batch);
        }
        giveBack();
        state.counters["rss_above_MB"] = rssMB() - rss;
        state.counters["heap_MB"] = heapMB() - heap;
        state.counters["bytes_per_record"] = (heapMB() - heap) * (1 << 20) / count;
        model.reset();
    }
}
BENCHMARK(BM_MemoryModel)->ArgName("records")->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryTreeAnchor(benchmark::State &state)
{
    for (auto _ : state) {
        giveBack();
        const double rss = rssMB(), heap = heapMB();
        auto list = std::make_unique<QTreeWidget>();
        list->setColumnCount(5);
        QList<QTreeWidgetItem *> rows;
        for (int i = 0; i < kRecords; ++i) {
            const HistoryRecord r = makeRecord(i);
            rows.append(new TextSortItem(QStringList{r.Time, r.Name, r.Size, r.Path, r.Url}));
        }
        list->addTopLevelItems(rows);
        rows.clear();
        giveBack();
        state.counters["rss_above_MB"] = rssMB() - rss;
        state.counters["heap_MB"] = heapMB() - heap;
        state.counters["bytes_per_record"] = (heapMB() - heap) * (1 << 20) / kRecords;
        list.reset();
    }
}
BENCHMARK(BM_MemoryTreeAnchor)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

VELLUMAR_WIDGET_BENCHMARK_MAIN()
