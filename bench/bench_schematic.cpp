// Reading a KiCad 8 schematic of 5,000 placed symbols (each with its properties, effects and pins,
// the library copies and wires around them, as KiCad writes it: about 9 MB) as a parts list,
// against the same file read and decoded as UTF-8, the least any reader of it pays; and the same
// file dropped on the window: the window thread's longest stall until its question shows (the
// reading itself is the anchor: that is what the window would stall if it read the file).
//   bench_schematic [--benchmark_* options]
#include "benchsupport.h"
#include "widgetbenchmain.h"

#include "batch/partslist.h"
#include "batch/ui/batchcontroller.h"
#include "download/downloadpool.h"
#include "kicad/sexpr.h"
#include "search/searchresultsmodel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {
constexpr int Symbols = 5000;

QByteArray property(const QByteArray &name, const QByteArray &value, bool hide)
{
    return "\t\t(property \"" + name + "\" \"" + value + "\"\n\t\t\t(at 127 76.2 0)\n\t\t\t(effects\n\t\t\t\t(font\n"
           "\t\t\t\t\t(size 1.27 1.27)\n\t\t\t\t)\n" + (hide ? "\t\t\t\t(hide yes)\n" : "") + "\t\t\t)\n\t\t)\n";
}

QByteArray schematic()
{
    QByteArray out = "(kicad_sch\n\t(version 20231120)\n\t(generator \"eeschema\")\n\t(generator_version \"8.0\")\n"
                     "\t(uuid \"d3f41536-b7c8-49ea-9052-bac2de405264\")\n\t(paper \"A0\")\n\t(lib_symbols\n";
    for (int lib = 0; lib < 40; ++lib) {
        out += "\t\t(symbol \"Lib:Part" + QByteArray::number(lib) + "\"\n" + property("Reference", "U", false);
        for (int pin = 0; pin < 16; ++pin)
            out += "\t\t\t(pin passive line\n\t\t\t\t(at -7.62 " + QByteArray::number(pin * 2.54) + " 0)\n\t\t\t\t(length 2.54)\n"
                   "\t\t\t\t(name \"P" + QByteArray::number(pin) + "\"\n\t\t\t\t\t(effects\n\t\t\t\t\t\t(font\n"
                   "\t\t\t\t\t\t\t(size 1.27 1.27)\n\t\t\t\t\t\t)\n\t\t\t\t\t)\n\t\t\t\t)\n\t\t\t)\n";
        out += "\t\t)\n";
    }
    out += "\t)\n";
    for (int i = 0; i < Symbols; ++i) {
        const bool passive = i % 3 != 0;
        const QByteArray ref = (passive ? "R" : "U") + QByteArray::number(i + 1);
        out += "\t(symbol\n\t\t(lib_id \"Lib:Part" + QByteArray::number(i % 40) + "\")\n\t\t(at 100 100 0)\n\t\t(unit 1)\n"
               "\t\t(exclude_from_sim no)\n\t\t(in_bom yes)\n\t\t(on_board yes)\n\t\t(dnp no)\n"
               "\t\t(uuid \"e4052647-c8d9-4afb-a163-cbd3ef516375\")\n";
        out += property("Reference", ref, false) + property("Value", passive ? "10k" : "LT1373", false)
               + property("Footprint", "Package_SO:SOIC-8_3.9x4.9mm_P1.27mm", true)
               + property("Datasheet", "~", true) + property("Description", "A made-up part", true);
        if (!passive)
            out += property("MPN", "VLX" + QByteArray::number(i), true);
        for (int pin = 1; pin <= 8; ++pin)
            out += "\t\t(pin \"" + QByteArray::number(pin) + "\"\n\t\t\t(uuid \"f5163758-d9ea-4b0c-b274-dce4f0627486\")\n\t\t)\n";
        out += "\t\t(instances\n\t\t\t(project \"bench\"\n\t\t\t\t(path \"/d3f41536-b7c8-49ea-9052-bac2de405264\"\n"
               "\t\t\t\t\t(reference \"" + ref + "\")\n\t\t\t\t\t(unit 1)\n\t\t\t\t)\n\t\t\t)\n\t\t)\n\t)\n";
        out += "\t(wire\n\t\t(pts\n\t\t\t(xy 100 100) (xy 110 100)\n\t\t)\n\t\t(stroke\n\t\t\t(width 0)\n\t\t\t(type default)\n"
               "\t\t)\n\t\t(uuid \"0627486a-eafb-4c1d-8385-ed05a1738597\")\n\t)\n";
    }
    return out + ")\n";
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("big.kicad_sch"));
    qint64 bytes = 0;
    Fixture()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        bytes = f.write(schematic());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The anchor: the whole file read and decoded.
void ReadAndDecode(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(fixture().path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QString::fromUtf8(f.readAll()).size());
    }
    state.counters["MB"] = double(fixture().bytes) / (1 << 20);
}

void ParseTree(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(fixture().path);
        f.open(QIODevice::ReadOnly);
        const Outcome<KiCad::SExpr> tree = KiCad::SExpr::Parse(f.readAll(), QStringLiteral("big"));
        benchmark::DoNotOptimize(tree.ok());
    }
}

void ReadAsPartsList(benchmark::State &state)
{
    qsizetype names = 0;
    for (auto _ : state) {
        const Outcome<PartsList> list = PartsListReader::ReadFile(fixture().path);
        if (!list) {
            state.SkipWithError(qPrintable(list.reason()));
            return;
        }
        names = list->Names.size();
    }
    state.counters["names"] = double(names);
}
// Offered as a drop: from the offer until the question is shown (and answered No), the longest
// the window's event loop was held up.
void OfferedByTheWindow(benchmark::State &state)
{
    QWidget window;
    auto *list = new QTreeView(&window);
    auto *rows = new SearchResultsModel(list);
    list->setModel(rows);
    DownloadPool pool;
    BatchController::Hooks hooks;
    hooks.SaveFolder = [] { return fixture().dir.path(); };
    hooks.Report = [](const QString &, const QString &) {};
    hooks.Notify = [](const QString &, const QString &) {};
    BatchController controller(&pool, rows, list, &window, hooks);
    double worst = 0;
    double shownMs = 0;
    for (auto _ : state) {
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        bool asked = false;
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                asked = true;
                shownMs = double(clock.nsecsElapsed()) / 1e6;
                box->reject();
            }
        });
        answer.start();
        if (!controller.OfferFile(fixture().path)) {
            state.SkipWithError("not offered");
            return;
        }
        while (!asked || controller.IsReading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        worst = std::max(worst, meter.WorstLateMs());
    }
    state.counters["worst_stall_ms"] = worst;
    state.counters["question_after_ms"] = shownMs;
}
} // namespace

BENCHMARK(ReadAndDecode)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(ParseTree)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(ReadAsPartsList)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(OfferedByTheWindow)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
VELLUMAR_WIDGET_BENCHMARK_MAIN()
