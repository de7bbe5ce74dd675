// The datasheet library: indexing speed against pdftotext over the same PDFs with the same
// number of processes, query time over a large index, Library.db's size against the text it
// holds, and memory while indexing (this process and its workers together).
//   VELLUMAR_BENCH_FILES       PDFs of light pages to index (default 2000, ten pages each)
//   VELLUMAR_BENCH_DATASHEETS  datasheets in the query index (default 20000, ten pages each)
// Generated data is kept in the temporary folder between runs.
#include "library/libraryindex.h"
#include "library/libraryindexer.h"
#include "library/libraryrank.h"
#include "library/libraryreader.h"
#include "library/librarytext.h"
#include "benchsupport.h"
#include "librarybenchmain.h"
#include "pdffixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {
constexpr int PagesPerFile = 10;

// An unset variable, text that is not a number, zero and a negative value all give the fallback,
// so VELLUMAR_BENCH_FILES=0 still means 2000. Callers rely on the result being at least 1: it
// becomes a file count, a number of ranges and an iteration count.
int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Creates the parent folder but not the file or folder named, so callers can test whether it
// exists yet.
QString scratch(const QString &name)
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("vellumar-bench-library/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

// Datasheet-like text: a Zipf-ish vocabulary of technical words, numbers with units and part
// numbers, about 2 KB a page.
class TextMaker {
public:
    // A fixed seed gives the same words and parts in each run, which lets data kept from an
    // earlier run stand in for newly made data. The order of the random draws is part of that: one
    // more draw in Part() or Page() changes all the text after it.
    explicit TextMaker(quint32 seed) : m_random(seed)
    {
        const char *base[] = {"voltage", "current", "output", "input", "regulator", "low", "noise", "dropout", "ldo",
                              "quiescent", "thermal", "shutdown", "package", "temperature", "range", "typical",
                              "maximum", "minimum", "supply", "ground", "pin", "enable", "capacitor", "ceramic",
                              "stable", "ripple", "rejection", "load", "line", "transient", "response", "accuracy",
                              "automotive", "qualified", "protection", "esd", "dimensions", "ordering", "information",
                              "the", "and", "of", "to", "a", "in", "is", "for", "with", "at", "on", "by", "device",
                              "figure", "table", "characteristics", "electrical", "absolute", "ratings", "junction",
                              "ambient", "resistance", "switching", "frequency", "efficiency", "inductor", "feedback"};
        for (const char *word : base)
            m_words.append(QString::fromLatin1(word));
        // A long tail of rarer terms.
        for (int i = 0; i < 20000; ++i)
            m_words.append(QStringLiteral("t%1x").arg(i, 0, 36));
    }

    // The bound 12 must match the number of prefixes. The upper bound of the number is exclusive,
    // so it runs from 100 to 99998; about a third of the parts get a letter after it and a quarter
    // end in -Q1.
    QString Part()
    {
        static const char *prefixes[] = {"TPS", "LM", "AD", "MAX", "LT", "OPA", "SN74HC", "STM32F", "NCP", "MCP", "BQ", "VLR"};
        QString part = QString::fromLatin1(prefixes[m_random.bounded(12)]) + QString::number(m_random.bounded(100, 99999));
        if (m_random.bounded(3) == 0)
            part += QChar(u'A' + m_random.bounded(26));
        if (m_random.bounded(4) == 0)
            part += QStringLiteral("-Q1");
        return part;
    }

    QString Page(const QString &part, int number, int words = 300)
    {
        QString text = QStringLiteral("%1 datasheet page %2\n").arg(part).arg(number);
        for (int w = 0; w < words; ++w) {
            // Zipf-like: small ranks far more often.
            const double u = m_random.generateDouble();
            const int rank = std::min<int>(int(m_words.size()) - 1, int(std::pow(double(m_words.size()), u)) - 1);
            text += m_words[rank];
            if (w % 37 == 5)
                text += QStringLiteral(" %1.%2 V").arg(m_random.bounded(1, 40)).arg(m_random.bounded(10));
            if (w % 97 == 11)
                text += QLatin1Char(' ') + (m_random.bounded(2) ? part : Part());
            text += (w % 14 == 13) ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        return text;
    }

private:
    QRandomGenerator m_random;
    QStringList m_words;
};

// Pages as datasheets lay them out: a block of text in small print, a table of ratings, a
// characteristic curve and a block diagram, all drawn as vectors (each reader parses them).
bool writeDatasheetPdf(const QString &path, const QStringList &pages)
{
    QRandomGenerator random(7);
    return PdfFixtures::DrawPdf(path, pages.size(), [&](QPainter &painter, const QRect &area, qsizetype i) {
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        const QRect text(area.left(), area.top(), area.width(), area.height() * 11 / 20);
        painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, pages[i]);
        // A table of ratings: 10 rows of 5 cells.
        const int top = text.bottom() + 8;
        const int rowHeight = 11;
        const int columnWidth = area.width() / 2 / 5;
        for (int row = 0; row <= 10; ++row)
            painter.drawLine(area.left(), top + row * rowHeight, area.left() + 5 * columnWidth, top + row * rowHeight);
        for (int column = 0; column <= 5; ++column)
            painter.drawLine(area.left() + column * columnWidth, top, area.left() + column * columnWidth, top + 10 * rowHeight);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 5; ++column)
                painter.drawText(QRect(area.left() + column * columnWidth + 2, top + row * rowHeight, columnWidth - 4, rowHeight),
                                 Qt::AlignVCenter,
                                 column == 0 ? QStringLiteral("VIN%1").arg(row) : QString::number(random.bounded(1, 999) / 10.0));
        // A characteristic curve: grid, axes and a 400-point line.
        const QRect plot(area.left() + area.width() / 2 + 10, top, area.width() / 2 - 10, 10 * rowHeight);
        painter.setPen(QPen(Qt::gray, 0.3));
        for (int g = 0; g <= 10; ++g) {
            painter.drawLine(plot.left() + g * plot.width() / 10, plot.top(), plot.left() + g * plot.width() / 10, plot.bottom());
            painter.drawLine(plot.left(), plot.top() + g * plot.height() / 10, plot.right(), plot.top() + g * plot.height() / 10);
        }
        QPolygonF curve;
        for (int x = 0; x < 400; ++x)
            curve.append(QPointF(plot.left() + x * plot.width() / 400.0,
                                 plot.bottom() - plot.height() * (0.5 + 0.4 * std::sin(x / 30.0 + i) * std::exp(-x / 300.0))));
        painter.setPen(QPen(Qt::blue, 0.8));
        painter.drawPolyline(curve);
        // A block diagram: boxes with names, joined.
        painter.setPen(QPen(Qt::black, 0.7));
        const int blocks = top + 10 * rowHeight + 16;
        for (int b = 0; b < 6; ++b) {
            const QRect box(area.left() + b * area.width() / 6 + 4, blocks, area.width() / 6 - 20, 40);
            painter.drawRect(box);
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("Block %1").arg(b));
            if (b > 0)
                painter.drawLine(box.left() - 16, box.center().y(), box.left(), box.center().y());
        }
    });
}

// N ten-page PDFs of `words` words a page: a hundred distinct ones, copied under N names.
// DatasheetWords words a page come laid out as datasheets are (writeDatasheetPdf).
constexpr int DatasheetWords = 600;
QString pdfFolder(int files, int words)
{
    const QString folder = scratch(words == 300 ? QStringLiteral("pdfs-%1").arg(files) : QStringLiteral("pdfs-%1-%2w").arg(files).arg(words));
    if (QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() == files)
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TextMaker maker(1);
    constexpr int Distinct = 100;
    QStringList originals;
    for (int i = 0; i < std::min(files, Distinct); ++i) {
        const QString part = maker.Part();
        QStringList pages;
        for (int p = 1; p <= PagesPerFile; ++p)
            pages.append(maker.Page(part, p, words));
        const QString path = QDir(folder).filePath(QStringLiteral("sheet%1.pdf").arg(i, 5, 10, QLatin1Char('0')));
        if (words == DatasheetWords)
            writeDatasheetPdf(path, pages);
        else // heavy pages in small print, as dense tables are: all of it on the page
            PdfFixtures::WriteTextPdf(path, pages, words > 300 ? 5 : 11);
        originals.append(path);
    }
    for (int i = Distinct; i < files; ++i)
        QFile::copy(originals[i % Distinct], QDir(folder).filePath(QStringLiteral("sheet%1.pdf").arg(i, 5, 10, QLatin1Char('0'))));
    return folder;
}

// A negative reading counts as zero, so it cannot lower a sum or a peak.
qint64 rssKB(const QString &pid) { return std::max<qint64>(bench::StatusKb("VmRSS:", pid), 0); }

// This process and its children, summed.
qint64 familyRssKB()
{
    const QByteArray self = QByteArray::number(qint64(getpid()));
    qint64 total = rssKB(QString::fromLatin1(self));
    // Only direct children are found, by comparing each process's parent with our own pid.
    // Resident memory includes shared pages, so a page shared by several of these processes is
    // counted once for each.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name in the second field may itself hold spaces or parentheses, so splitting
        // starts after the last ')' and the space behind it. From "4242 (my prog) S 17 ..." that
        // leaves "S 17 ...", where field 0 is the state and field 1 the parent's pid.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == self)
            total += rssKB(pid);
    }
    return total;
}

// Of this thread, where the indexer writes.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Pass {
    double Seconds = 0;
    double WriterCpu = 0; // the writer's thread, not its workers
    qint64 PeakSelfKB = 0;
    qint64 PeakFamilyKB = 0;
};

Pass indexPass(const QString &folder, const QString &database, int workers)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
    LibraryIndexer indexer({database, QStringLiteral(VELLUMAR_PROGRAM), {}, workers, 600000});
    Pass pass;
    QEventLoop loop;
    // Memory is sampled on a thread of its own: a walk through /proc takes milliseconds that
    // would otherwise be the writer's, and pdftotext's pass has no such walk.
    std::mutex mutex;
    std::condition_variable stop;
    bool done = false;
    std::thread sampler([&] {
        std::unique_lock lock(mutex);
        while (!stop.wait_for(lock, std::chrono::milliseconds(100), [&done] { return done; })) {
            pass.PeakSelfKB = std::max(pass.PeakSelfKB, rssKB(QStringLiteral("self")));
            pass.PeakFamilyKB = std::max(pass.PeakFamilyKB, familyRssKB());
        }
    });
    QObject::connect(&indexer, &LibraryIndexer::Finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuSeconds();
    indexer.SetFolder(folder);
    loop.exec();
    pass.Seconds = clock.nsecsElapsed() / 1e9;
    pass.WriterCpu = cpuSeconds() - cpu;
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    stop.notify_one();
    sampler.join();
    return pass;
}

// pdftotext over the same files, `workers` at a time, its text thrown away.
double pdftotextPass(const QStringList &files, int workers)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype next = 0;
    int running = 0;
    QEventLoop loop;
    // A std::function, so that the lambda can call itself from the finished handler. With 3 files
    // and 2 workers the first call starts files 0 and 1; the first exit brings running to 1 and
    // starts file 2; the second finds nothing left to start; the third brings running to 0 and
    // ends the loop.
    std::function<void()> launch = [&] {
        while (running < workers && next < files.size()) {
            auto *process = new QProcess;
            ++running;
            // The pointer is captured by value because the local variable ends with this turn of
            // the while loop. The rest is captured by reference, which holds because the function
            // does not return before the last process has finished.
            QObject::connect(process, &QProcess::finished, process, [&, process] {
                // The process is still emitting its signal here, so deleting it must wait for the
                // event loop.
                process->deleteLater();
                --running;
                launch();
                if (running == 0 && next >= files.size())
                    loop.quit();
            });
            process->start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), files[next++], QStringLiteral("/dev/null")});
        }
    };
    launch();
    // With an empty list nothing was started and nothing would ever quit the loop.
    if (running > 0)
        loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

qint64 databaseBytes(const QString &database)
{
    qint64 total = 0;
    // Recent writes may still be in the write-ahead log, so it counts towards the size. A file
    // that does not exist adds 0.
    for (const char *suffix : {"", "-wal"})
        total += QFileInfo(database + QLatin1String(suffix)).size();
    return total;
}

double textBytes(const QString &database)
{
    LibraryIndex index(database);
    if (!index.OpenExisting())
        return 0;
    // The pages' text as UTF-8, as extracted: the index keeps it compressed.
    QSqlQuery q(index.Database());
    q.setForwardOnly(true);
    double bytes = 0;
    for (q.exec(QStringLiteral("SELECT body FROM bodies")); q.next();)
        bytes += double(qUncompress(q.value(0).toByteArray()).size());
    return bytes;
}

void BM_IndexAgainstPdftotext(benchmark::State &state)
{
    // Light pages (300 words, about 2 KB), datasheet pages (600 words with a table, a curve and
    // a diagram) and heavy ones (1,200 words): the same amount of text in each run, so the
    // fuller pages come in fewer files.
    const int words = int(state.range(0));
    const int files = std::max(1, setting("VELLUMAR_BENCH_FILES", 2000) * 300 / words);
    const QString folder = pdfFolder(files, words);
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        paths.append(QDir(folder).filePath(name));
    const QString database = scratch(QStringLiteral("index-bench.db"));
    const int workers = LibraryIndexer({database}).WorkerCount();

    // Warm-up: the files in the page cache, both programs loaded once.
    pdftotextPass(paths.mid(0, 100), workers);
    indexPass(folder, database, workers);

    // Taken in turns, the best of each: other work on the machine comes and goes.
    Pass ours;
    ours.Seconds = 1e9;
    double theirs = 1e9;
    for (auto _ : state) {
        theirs = std::min(theirs, pdftotextPass(paths, workers));
        const Pass pass = indexPass(folder, database, workers);
        if (pass.Seconds < ours.Seconds)
            ours = pass;
        state.SetIterationTime(pass.Seconds);
    }
    const double pages = double(files) * PagesPerFile;
    state.counters["files"] = files;
    state.counters["processes"] = workers;
    state.counters["pages_per_s"] = pages / ours.Seconds;
    state.counters["pdftotext_pages_per_s"] = pages / theirs;
    state.counters["ratio_vs_pdftotext"] = (pages / ours.Seconds) / (pages / theirs);
    // Near 1: the one writer is what the pass waits for.
    state.counters["writer_busy"] = ours.WriterCpu / ours.Seconds;
    state.counters["peak_rss_self_MB"] = ours.PeakSelfKB / 1024.0;
    state.counters["peak_rss_with_workers_MB"] = ours.PeakFamilyKB / 1024.0;
    const double text = textBytes(database);
    state.counters["db_MB"] = databaseBytes(database) / 1048576.0;
    state.counters["text_MB"] = text / 1048576.0;
    state.counters["db_per_text"] = text > 0 ? databaseBytes(database) / text : 0;
}
BENCHMARK(BM_IndexAgainstPdftotext)
    ->ArgName("words")
    ->Arg(300)
    ->Arg(DatasheetWords)
    ->Arg(1200)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);

// A large index, written directly (no PDFs): the pages as the worker would have sent them.
// With `names`, each file is named by its part number and has a site description, as saved
// datasheets are; without, its name is a number no query matches (the anchor).
QString queryIndex(int datasheets, bool names)
{
    const QString database = scratch(QStringLiteral("query-%1%2.db").arg(datasheets).arg(names ? "-named" : ""));
    if (QFile::exists(database + QStringLiteral(".done")) && LibraryIndex(database).OpenExisting())
        return database; // made by this layout of the index
    for (const char *suffix : {"", "-wal", "-shm", ".done"})
        QFile::remove(database + QLatin1String(suffix));
    LibraryIndex index(database);
    if (!index.Open(false))
        return database; // the query benchmark says "no index"
    TextMaker maker(2);
    for (int i = 0; i < datasheets; ++i) {
        if (i % 200 == 0) { // in batches, as the indexer writes
            (void)index.Commit();
            (void)index.Begin(); // a failed batch: the files go in one by one
        }
        const QString part = maker.Part();
        QList<std::pair<int, QString>> pages;
        for (int p = 1; p <= PagesPerFile; ++p)
            pages.append({p, LibraryText::PageText(maker.Page(part, p))});
        LibraryFile file{0, names ? QStringLiteral("/datasheets/%1-%2.pdf").arg(part).arg(i) : QStringLiteral("/datasheets/%1.pdf").arg(i),
                         200000, 0, ExtractProtocol::FileState::Text, PagesPerFile,
                         names ? LibraryText::PageText(part + QStringLiteral(" low noise regulator, 1.5 A output")) : QString()};
        (void)index.Store(file, pages); // a file that failed is missing from the results, no more
    }
    (void)index.Commit();
    PdfFixtures::WriteBytes(database + QStringLiteral(".done"), "1");
    return database;
}

void BM_Query(benchmark::State &state)
{
    const int datasheets = setting("VELLUMAR_BENCH_DATASHEETS", 20000);
    const bool names = state.range(0) != 0;
    const QString database = queryIndex(datasheets, names);
    LibraryIndex index(database);
    if (!index.OpenExisting()) {
        state.SkipWithError("no index");
        return;
    }
    // What users type: words common and rare, phrases, part prefixes, exclusions.
    QStringList queries = {
        QStringLiteral("regulator"), QStringLiteral("low noise"), QStringLiteral("\"low dropout\""),
        QStringLiteral("TPS7*"), QStringLiteral("LM31*"), QStringLiteral("ldo 1.5"), QStringLiteral("\"output voltage\""),
        QStringLiteral("temperature -automotive"), QStringLiteral("74HC595"), QStringLiteral("quiescent current"),
        QStringLiteral("esd protection"), QStringLiteral("thermal shutdown"), QStringLiteral("t1ax"),
        QStringLiteral("package dimensions"), QStringLiteral("MAX*"), QStringLiteral("bq2*"), QStringLiteral("nothingsuch"),
        QStringLiteral("voltage"), QStringLiteral("the"), QStringLiteral("t2*"), QStringLiteral("TPS12345"),
        QStringLiteral("stable ceramic capacitor"), QStringLiteral("-ldo noise"), QStringLiteral("\"junction temperature\" maximum")};
    if (const QString only = qEnvironmentVariable("VELLUMAR_BENCH_QUERY"); !only.isEmpty())
        queries = {only}; // one query alone, for a profiler
    // The window's searcher (ranges of files on several connections) and one connection alone,
    // taken in turns query by query so that both see the same machine.
    LibraryReader reader(database, setting("VELLUMAR_BENCH_RANGES", LibraryReader::DefaultRanges()));
    (void)reader.Open();
    for (const QString &q : queries) { // warm-up: pages of the file in memory
        (void)index.Search(LibraryQuery::Parse(q));
        (void)reader.Search(LibraryQuery::Parse(q));
    }
    struct Series {
        QList<double> All;
        QList<QList<double>> PerQuery;
        double At(double share) const { return All[std::min<qsizetype>(All.size() - 1, qsizetype(share * All.size()))]; }
    };
    Series ranged{{}, QList<QList<double>>(queries.size())};
    Series single = ranged;
    for (auto _ : state) {
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const LibraryQuery query = LibraryQuery::Parse(queries[i]);
            for (Series *series : {&ranged, &single}) {
                QElapsedTimer clock;
                clock.start();
                const Outcome<QList<LibraryResult>> results = series == &ranged ? reader.Search(query) : index.Search(query);
                benchmark::DoNotOptimize(results ? results->size() : -1);
                series->All.append(clock.nsecsElapsed() / 1e6);
                series->PerQuery[i].append(series->All.last());
            }
        }
    }
    // Each query's median on standard error: which kinds of query are slow.
    fprintf(stderr, "  ranges  one conn.  query (median ms)\n");
    for (Series *series : {&ranged, &single}) {
        std::sort(series->All.begin(), series->All.end());
        for (QList<double> &times : series->PerQuery)
            std::sort(times.begin(), times.end());
    }
    for (qsizetype i = 0; i < queries.size(); ++i)
        fprintf(stderr, "%8.2f %9.2f  %s\n", ranged.PerQuery[i][ranged.PerQuery[i].size() / 2],
                single.PerQuery[i][single.PerQuery[i].size() / 2], qPrintable(queries[i]));
    state.counters["datasheets"] = datasheets;
    state.counters["names"] = names;
    state.counters["own_ranking"] = index.OwnRanking();
    state.counters["ranges"] = setting("VELLUMAR_BENCH_RANGES", LibraryReader::DefaultRanges());
    state.counters["p50_ms"] = ranged.At(0.50);
    state.counters["p95_ms"] = ranged.At(0.95);
    state.counters["max_ms"] = ranged.All.last();
    state.counters["one_connection_p50_ms"] = single.At(0.50);
    state.counters["one_connection_p95_ms"] = single.At(0.95);
    state.counters["rss_MB"] = rssKB(QStringLiteral("self")) / 1024.0; // nine connections' page caches included
    if (queries.size() == 1)
        return; // profiling one query: the size is read elsewhere
    const double text = textBytes(database);
    state.counters["db_MB"] = databaseBytes(database) / 1048576.0;
    state.counters["text_MB"] = text / 1048576.0;
    state.counters["db_per_text"] = text > 0 ? databaseBytes(database) / text : 0;
}
// names 0 is the anchor: the same pages, names and site fields that no query matches.
BENCHMARK(BM_Query)->ArgName("names")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(setting("VELLUMAR_BENCH_ROUNDS", 20));
// `vellumar find` as a process against recollq over the same folder of one-page PDFs (a hundred
// distinct ones, copied), both indexed first; the queries in turns, so both see the same machine.
//   VELLUMAR_BENCH_FIND_FILES  PDFs in the folder (default 20000)
//   VELLUMAR_BENCH_PROGRAM     the vellumar to run (default: the one built beside)
QString onePageFolder(int files)
{
    const QString folder = scratch(QStringLiteral("onepage-%1").arg(files));
    if (QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() == files)
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TextMaker maker(3);
    constexpr int Distinct = 100;
    QStringList originals;
    for (int i = 0; i < std::min(files, Distinct); ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("sheet%1.pdf").arg(i, 5, 10, QLatin1Char('0')));
        PdfFixtures::WriteTextPdf(path, {maker.Page(maker.Part(), 1)});
        originals.append(path);
    }
    for (int i = Distinct; i < files; ++i)
        QFile::copy(originals[i % Distinct], QDir(folder).filePath(QStringLiteral("sheet%1.pdf").arg(i, 5, 10, QLatin1Char('0'))));
    return folder;
}

double runMs(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000))
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    if (out)
        *out = process.readAllStandardOutput();
    return ms;
}

void BM_FindAgainstRecollq(benchmark::State &state)
{
    // A copy of the program may be named, so that building on does not change it under the run.
    const QString program = qEnvironmentVariableIsEmpty("VELLUMAR_BENCH_PROGRAM") ? QStringLiteral(VELLUMAR_PROGRAM)
                                                                                  : qEnvironmentVariable("VELLUMAR_BENCH_PROGRAM");
    if (QStandardPaths::findExecutable(QStringLiteral("recollq")).isEmpty()) {
        state.SkipWithError("recollq is not installed (Debian: recoll)");
        return;
    }
    const int files = setting("VELLUMAR_BENCH_FIND_FILES", 20000);
    const QString folder = onePageFolder(files);
    const QString data = scratch(QStringLiteral("find-data-%1").arg(files));
    const QString recoll = scratch(QStringLiteral("recoll-%1").arg(files));
    QDir().mkpath(data);
    QDir().mkpath(recoll);
    PdfFixtures::WriteBytes(QDir(recoll).filePath(QStringLiteral("recoll.conf")), ("topdirs = " + folder + "\n").toUtf8());
    const QStringList ours{QStringLiteral("find"), QStringLiteral("--data-dir"), data, QStringLiteral("--save-dir"), folder};
    const QStringList theirs{QStringLiteral("-c"), recoll, QStringLiteral("-n"), QStringLiteral("200"), QStringLiteral("-A")};
    // Indexed once each (kept between runs), then warmed up.
    state.counters["vellumar_index_s"] = runMs(program, ours + QStringList{QStringLiteral("warmup")}) / 1000;
    state.counters["recollindex_s"] = runMs(QStringLiteral("recollindex"), {QStringLiteral("-c"), recoll}) / 1000;
    const QStringList queries = {QStringLiteral("regulator"), QStringLiteral("quiescent current"), QStringLiteral("thermal"),
                                 QStringLiteral("t1ax"), QStringLiteral("nothingsuch"), QStringLiteral("\"low dropout\"")};
    for (const QString &q : queries) {
        runMs(program, ours + QStringList{q});
        runMs(QStringLiteral("recollq"), theirs + QStringList{q});
    }
    QList<double> mine;
    QList<double> recollq;
    for (auto _ : state) {
        for (const QString &q : queries) {
            mine.append(runMs(program, ours + QStringList{q}));
            recollq.append(runMs(QStringLiteral("recollq"), theirs + QStringList{q}));
        }
    }
    std::sort(mine.begin(), mine.end());
    std::sort(recollq.begin(), recollq.end());
    const auto at = [](const QList<double> &times, double share) {
        return times.isEmpty() ? 0 : times[std::min<qsizetype>(times.size() - 1, qsizetype(share * times.size()))];
    };
    state.counters["files"] = files;
    state.counters["find_p50_ms"] = at(mine, 0.5);
    state.counters["find_p95_ms"] = at(mine, 0.95);
    state.counters["recollq_p50_ms"] = at(recollq, 0.5);
    state.counters["recollq_p95_ms"] = at(recollq, 0.95);
    state.counters["p50_ratio"] = at(recollq, 0.5) > 0 ? at(mine, 0.5) / at(recollq, 0.5) : 0;
}
BENCHMARK(BM_FindAgainstRecollq)->Unit(benchmark::kMillisecond)->Iterations(setting("VELLUMAR_BENCH_ROUNDS", 10));
} // namespace

VELLUMAR_LIBRARY_BENCHMARK_MAIN()
