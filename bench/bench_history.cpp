// Loading a history of 100,000 records: the file's parse alone, and the start-up step that
// fills the real history list.
#include "widgetbenchmain.h"
#include "history/historyfile.h"
#include "services/appconfig.h"
#include "services/codepage.h"
#include "services/datapaths.h"
#include "history/historymodel.h"
#include "history/ui/historycontroller.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {
// Builds a history in memory and times two ways of reading it: ParseHistory on the bytes alone,
// and the window's controller loading them from disk into its list. Each checks that all records
// arrive. The code page and the data folder are settings shared across the process, so they are
// set before the code that relies on them runs.
constexpr int kRecords = 100000;

QByteArray historyBytes()
{
    QByteArray bytes;
    for (int i = 0; i < kRecords; ++i) {
        const QString name = QStringLiteral("PART%1.pdf").arg(i);
        // Minutes and seconds are not padded: record 3725 gets 15:2:5. Times repeat after 3600
        // records, while names and links stay unique.
        bytes += HistoryLine({QStringLiteral("2011-8-17 15:%1:%2").arg(i / 60 % 60).arg(i % 60), name,
                              QStringLiteral("210.55KB"), QStringLiteral("/home/user/Datasheets/") + name,
                              QStringLiteral("http://127.0.0.1/part/%1.html").arg(i)});
    }
    return bytes;
}

// gbk:1 reads the same file in GBK, the code page of files written on a Chinese system.
void BM_ParseHistory(benchmark::State &state)
{
    const bool gbk = state.range(0) == 1;
    CodePage::Select(gbk ? QStringLiteral("GBK") : QString());
    const QByteArray bytes = historyBytes();
    for (auto _ : state) {
        auto records = ParseHistory(bytes);
        benchmark::DoNotOptimize(records.data());
        if (records.size() != kRecords)
            state.SkipWithError("records lost");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // Goes back to the selection of the gbk:0 run, so benchmarks that follow do not run in GBK.
    CodePage::Select(QString());
}
BENCHMARK(BM_ParseHistory)->ArgName("gbk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadHistoryIntoList(benchmark::State &state)
{
    QTemporaryDir dir;
    DataPaths::Init(dir.path());
    {
        // The inner block closes the file, which flushes its buffered bytes before the window
        // loads it.
        QFile file(DataPaths::HistoryFile());
        if (!file.open(QIODevice::WriteOnly) || file.write(historyBytes()) < 0) {
            state.SkipWithError("cannot write the history file");
            return;
        }
    }
    frmMain window;
    window.show();
    for (auto _ : state) {
        window.History().LoadHistory();
        while (window.History().Loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The count and the clearing stay off the clock; emptying the model lets each round fill a
        // list with no rows.
        state.PauseTiming();
        if (window.ListHistory->model()->rowCount() != kRecords)
            state.SkipWithError("rows lost");
        window.History().Model().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadHistoryIntoList)->Unit(benchmark::kMillisecond);
} // namespace

VELLUMAR_WIDGET_BENCHMARK_MAIN()
