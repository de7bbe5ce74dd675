// Scanned pages read by OCR in the indexer's worker, against the same pages with a text layer
// indexed in the same run (the anchor): pages per second of each and their ratio.
#include "library/libraryindex.h"
#include "library/libraryindexer.h"
#include "library/libraryrank.h"
#include "library/ocrworker.h"
#include "benchsupport.h"
#include "librarybenchmain.h"
#include "pdffixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A datasheet page as print: forty lines of ten-point text over an A4 page.
QString pageText(int file, int page)
{
    QStringList lines;
    for (int line = 0; line < 40; ++line)
        lines.append(QStringLiteral("VLB%1 page %2 line %3: low dropout regulator, 1.5 A output, 2.5 V to 16 V input")
                         .arg(4000 + file)
                         .arg(page)
                         .arg(line));
    return lines.join(u'\n');
}

struct Pass {
    double Seconds = 0;     // the whole pass
    double ScanSeconds = 0; // from the first scan read to the end
};

Pass indexPass(const QString &folder, const QString &database)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
    LibraryIndexer indexer({database, QStringLiteral(VELLUMAR_PROGRAM), {}, 0, 120000, false});
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 scansFrom = -1;
    QObject::connect(&indexer, &LibraryIndexer::ScanProgress, &indexer, [&](int done, int) {
        if (done == 0)
            scansFrom = clock.nsecsElapsed();
    });
    QObject::connect(&indexer, &LibraryIndexer::Finished, &loop, &QEventLoop::quit);
    clock.start();
    indexer.SetFolder(folder);
    loop.exec();
    const qint64 end = clock.nsecsElapsed();
    return {end / 1e9, scansFrom < 0 ? 0 : (end - scansFrom) / 1e9};
}

void BM_OcrAgainstTextLayer(benchmark::State &state)
{
    if (!OcrWorker::Available()) {
        state.SkipWithError("built without Tesseract");
        return;
    }
    const int files = setting("VELLUMAR_BENCH_OCR_FILES", 10);
    constexpr int PagesPerFile = 2;
    QTemporaryDir dir;
    const QString scans = QDir(dir.path()).filePath(QStringLiteral("scans"));
    const QString texts = QDir(dir.path()).filePath(QStringLiteral("texts"));
    QDir().mkpath(scans);
    QDir().mkpath(texts);
    for (int f = 0; f < files; ++f) {
        QStringList pages;
        for (int p = 1; p <= PagesPerFile; ++p)
            pages.append(pageText(f, p));
        const QString name = QStringLiteral("VLB%1.pdf").arg(4000 + f);
        if (!PdfFixtures::WriteScannedPdf(QDir(scans).filePath(name), pages, QPageSize(QPageSize::A4), 10)
            || !PdfFixtures::WriteTextPdf(QDir(texts).filePath(name), pages)) {
            state.SkipWithError("cannot write the PDFs");
            return;
        }
    }
    const QString database = QDir(dir.path()).filePath(QStringLiteral("Library.db"));
    indexPass(texts, database); // warm-up: the program and Tesseract's data in the page cache
    double best = 1e9;
    double anchor = 1e9;
    for (auto _ : state) {
        anchor = std::min(anchor, indexPass(texts, database).Seconds);
        const Pass pass = indexPass(scans, database);
        best = std::min(best, pass.ScanSeconds);
        state.SetIterationTime(pass.Seconds);
    }
    const double pages = double(files) * PagesPerFile;
    state.counters["pages"] = pages;
    state.counters["ocr_pages_per_s"] = pages / best;
    state.counters["text_pages_per_s"] = pages / anchor;
    state.counters["ocr_vs_text"] = (pages / best) / (pages / anchor);
}
BENCHMARK(BM_OcrAgainstTextLayer)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

} // namespace

VELLUMAR_LIBRARY_BENCHMARK_MAIN()
