// A save folder of 20,000 PDFs (and some other files): the scan alone, and the scan that
// rebuilds the real downloaded-files list, as one keystroke in the folder box does.
#include "widgetbenchmain.h"
#include "history/folderscan.h"
#include "services/datapaths.h"
#include "history/ui/downloadedfilescontroller.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {
// Measures a folder scan at two levels, first as a bare function call and then through the main
// window until its list holds the result. Both benchmarks share one temporary folder, filled on
// first use, and compare the entry or row count with this constant, so a scan that drops PDFs or
// lists the text files counts as an error.
constexpr int kPdfs = 20000;

bool makeFolder(const QString &folder)
{
    for (int i = 0; i < kPdfs + 2000; ++i) {
        // Every third PDF has the upper-case ending (Part0.PDF, then Part1.pdf and Part2.pdf), so
        // the count is right only if both spellings are found.
        const QString name = i < kPdfs ? QStringLiteral("Part%1.%2").arg(i).arg(i % 3 ? "pdf" : "PDF")
                                       : QStringLiteral("Note%1.txt").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        // Sizes run from 0 to 96 bytes; an empty write returns 0, which passes, as only a negative
        // result is a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 97, 'x')) < 0)
            return false;
    }
    return true;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    static const bool made = makeFolder(dir.path());
    Q_UNUSED(made);
    return dir;
}

void BM_ScanPdfFolder(benchmark::State &state)
{
    const QString path = folder().path();
    for (auto _ : state) {
        auto entries = ScanPdfFolder(path);
        if (entries.size() != kPdfs)
            state.SkipWithError("files missed");
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ScanPdfFolder)->Unit(benchmark::kMillisecond);

void BM_FolderScanIntoList(benchmark::State &state)
{
    const QString path = folder().path();
    QTemporaryDir data;
    DataPaths::Init(data.path());
    frmMain window;
    window.ChkAutoScanFolder->setChecked(true);
    window.show();
    window.FEditPath->setText(path);
    for (auto _ : state) {
        window.Files().FolderScan();
        // The scan may still be running when FolderScan returns, so events are handled, sleeping
        // between them, until it ends.
        while (window.Files().Scanning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (window.ListDownLoad->model()->rowCount() != kPdfs)
            state.SkipWithError("rows missed");
    }
}
BENCHMARK(BM_FolderScanIntoList)->Unit(benchmark::kMillisecond);
} // namespace

VELLUMAR_WIDGET_BENCHMARK_MAIN()
