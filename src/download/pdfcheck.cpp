#include "pdfcheck.h"

#include "services/pdflibrary.h"
#include "services/workerpipe.h"

#include <QFile>
#include <QThread>

#include <poppler-qt6.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>


namespace PdfCheck {

namespace {
void quiet(const QString &, const QVariant &) {}

const QString NotAPdf = QStringLiteral("not a PDF");

QString cannotReadBack(const QFile &file) { return QStringLiteral("cannot read the file back: ") + file.errorString(); }

// A one-page PDF with a correct cross-reference table, held open by the check child for its
// life: while one document is open the library keeps its global tables, which it otherwise
// builds anew (reading its font tables from disk) for every file.
QByteArray keepAliveDocument()
{
    const char *objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < 3; ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// True when the answer is to be nonsense.
bool honourTestHooks(const QString &path)
{
    const QByteArray crashOn = qgetenv(CrashOnVariable);
    const QByteArray hangOn = qgetenv(HangOnVariable);
    const QByteArray garbleOn = qgetenv(GarbleOnVariable);
    if (crashOn.isEmpty() && hangOn.isEmpty() && garbleOn.isEmpty())
        return false;
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
    if (!crashOn.isEmpty() && head.contains(crashOn))
        std::abort();
    if (!hangOn.isEmpty() && head.contains(hangOn)) {
        for (;;)
            QThread::sleep(60);
    }
    return !garbleOn.isEmpty() && head.contains(garbleOn);
}

} // namespace

PdfCheckResult LookAtEnds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PdfCheckResult::Refuse(cannotReadBack(file));
    const qint64 size = file.size();
    if (!file.read(1024).contains("%PDF-"))
        return PdfCheckResult::Refuse(NotAPdf);
    if (!file.seek(std::max<qint64>(0, size - 1024)))
        return PdfCheckResult::Refuse(cannotReadBack(file));
    if (!file.read(1024).contains("%%EOF"))
        return PdfCheckResult::Refuse(QStringLiteral("PDF cut short"));
    return {PdfCheckResult::Good, {}};
}

PdfCheckResult OpenWithLibrary(const QString &path)
{
    // The library reads the file by its path as it needs it.
    const QMutexLocker locker(&PdfLibraryLock());
    static const bool quieted = (Poppler::setDebugErrorFunction(quiet, QVariant()), true); // a broken file is not news
    Q_UNUSED(quieted);
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return PdfCheckResult::Refuse(NotAPdf);
    // A locked document has no page catalogue to ask: the library crashes on one.
    if (document->isLocked())
        return {PdfCheckResult::Locked, {}};
    if (document->numPages() < 1)
        return PdfCheckResult::Refuse(NotAPdf);
    return {PdfCheckResult::Good, {}};
}

PdfCheckResult CheckHere(const QString &path)
{
    const PdfCheckResult ends = LookAtEnds(path);
    return ends.Verdict == PdfCheckResult::Good ? OpenWithLibrary(path) : ends;
}

QByteArray AnswerLine(const PdfCheckResult &result)
{
    switch (result.Verdict) {
    case PdfCheckResult::Good:
        return "good\n";
    case PdfCheckResult::Locked:
        return "locked\n";
    default:
        return "refused " + result.Reason.toUtf8().toPercentEncoding(" ") + '\n';
    }
}

std::optional<PdfCheckResult> ReadAnswer(const QByteArray &line)
{
    if (line == "good")
        return PdfCheckResult{PdfCheckResult::Good, {}};
    if (line == "locked")
        return PdfCheckResult{PdfCheckResult::Locked, {}};
    if (line.startsWith("refused ") && line.size() > 8 && line.size() < 400) {
        const QString reason = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(8)));
        if (std::all_of(reason.cbegin(), reason.cend(), [](QChar c) { return c.isPrint(); }))
            return PdfCheckResult::Refuse(reason);
    }
    return std::nullopt;
}

int RunWorker()
{
    const std::unique_ptr<Poppler::Document> keepAlive = Poppler::Document::loadFromData(keepAliveDocument());
    return WorkerPipe::Serve([](const QString &path) {
        const QByteArray answer = honourTestHooks(path) ? QByteArray("fine, I think\n") : AnswerLine(OpenWithLibrary(path));
        return std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size());
    });
}

} // namespace PdfCheck
