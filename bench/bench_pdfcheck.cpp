// What the PDF check of a download costs per file, over 1,000 small datasheets: in this process
// with nothing held open (each file builds the PDF library's global tables anew), in this
// process with one document held (the tables built once: the anchor), through the long-lived
// check children, and through a child started per file.
#include "download/pdfcheck.h"
#include "download/pdfchecker.h"
#include "pdffixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kFiles = 1000;
constexpr int kInFlight = 10; // as many as the downloads that run at once

// A one-page PDF of about 20 KB with a line of text in a standard font.
QByteArray smallPdf()
{
    const QByteArray content = "BT /F1 12 Tf 40 100 Td (VLR1117 low dropout regulator) Tj ET\n" + QByteArray(20000, ' ');
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    return PdfFixtures::Assemble(objects);
}

const QStringList &files()
{
    static QTemporaryDir dir;
    static const QStringList paths = [] {
        QStringList made;
        const QByteArray pdf = smallPdf();
        for (int i = 0; i < kFiles; ++i) {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("part%1.pdf").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size())
                made.append(path);
        }
        return made;
    }();
    return paths;
}

// items_per_second is files checked per second of wall time (every case uses real time); the
// Time column is for 1,000 files, so milliseconds there are microseconds per file.
void perFile(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * kFiles); }

void BM_InProcessNothingHeld(benchmark::State &state)
{
    for (auto _ : state)
        for (const QString &path : files())
            if (PdfCheck::CheckHere(path).Verdict != PdfCheckResult::Good)
                state.SkipWithError("a good file refused");
    perFile(state);
}
BENCHMARK(BM_InProcessNothingHeld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InProcessOneDocumentHeld(benchmark::State &state)
{
    const std::unique_ptr<Poppler::Document> held = Poppler::Document::load(files().first());
    for (auto _ : state)
        for (const QString &path : files())
            if (PdfCheck::CheckHere(path).Verdict != PdfCheckResult::Good)
                state.SkipWithError("a good file refused");
    perFile(state);
}
BENCHMARK(BM_InProcessOneDocumentHeld)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten files in flight at a time, as ten downloads ending together ask for them.
void BM_LongLivedChildren(benchmark::State &state)
{
    PdfChecker::SetWorkerProgram(QStringLiteral(VELLUMAR_PROGRAM));
    QObject context;
    // Warm-up: the children are started once, as in the program.
    for (int i = 0; i < PdfChecker::MaxChildren; ++i) {
        bool done = false;
        PdfChecker::Check(files()[i], &context, [&done](const PdfCheckResult &) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const int startedBefore = PdfChecker::ChildrenStarted();
    for (auto _ : state) {
        int sent = 0, answered = 0, bad = 0;
        const auto sendMore = [&](auto &self) -> void {
            while (sent < kFiles && sent - answered < kInFlight)
                PdfChecker::Check(files()[sent++], &context, [&](const PdfCheckResult &r) {
                    ++answered;
                    bad += r.Verdict != PdfCheckResult::Good;
                    self(self);
                });
        };
        sendMore(sendMore);
        while (answered < kFiles)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bad > 0)
            state.SkipWithError("a good file refused");
    }
    perFile(state);
    state.counters["children_started"] = PdfChecker::ChildrenStarted() - startedBefore;
}
BENCHMARK(BM_LongLivedChildren)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same children started anew for every file, two at a time: what a check per process costs.
void BM_ChildPerFile(benchmark::State &state)
{
    for (auto _ : state) {
        for (qsizetype i = 0; i < files().size(); i += 2) {
            QProcess a, b;
            for (QProcess *p : {&a, &b}) {
                p->start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("--check-worker")});
                p->write(files()[i + (p == &b)].toUtf8().toPercentEncoding() + '\n');
                p->closeWriteChannel();
            }
            for (QProcess *p : {&a, &b})
                if (!p->waitForFinished(10000) || !p->readAll().startsWith("good"))
                    state.SkipWithError("a good file refused");
        }
    }
    perFile(state);
}
BENCHMARK(BM_ChildPerFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
