#include "extractworker.h"

#include "extractprotocol.h"
#include "libraryindex.h"
#include "libraryrank.h"
#include "librarytext.h"
#include "services/pdflibrary.h"
#include "services/regularfile.h"
#include "services/workerpipe.h"

#include <poppler-qt6.h>

#include <QThread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>


namespace ExtractWorker {

namespace {
void quiet(const QString &, const QVariant &) {}

bool send(const QByteArray &frame)
{
    return std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout) == size_t(frame.size());
}

// The page compressed, split and counted here, where there are several of us, rather than by
// the one writer; a page too large for a frame loses its end, as a page of text would.
bool sendPage(int number, QString text, LibraryRank::FormCounts &counts)
{
    for (;;) {
        const IndexPage page = IndexPage::Of(number, text);
        const QByteArray frame = ExtractProtocol::EncodeSplit(number, int(page.TextSize), page.Body, page.Forms);
        if (!frame.isNull() || text.isEmpty()) {
            LibraryRank::CountForms(counts, {&page.Forms}, +1);
            return send(frame);
        }
        qsizetype cut = text.size() / 2;
        if (cut > 0 && text[cut - 1].isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
}
} // namespace

void HonourTestHooks(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const QString crashOn = qEnvironmentVariable(CrashOnVariable);
    if (!crashOn.isEmpty() && name.contains(crashOn))
        std::abort();
    const QString hangOn = qEnvironmentVariable(HangOnVariable);
    if (!hangOn.isEmpty() && name.contains(hangOn)) {
        for (;;)
            QThread::sleep(60);
    }
}

namespace {
bool extract(const QString &path)
{
    HonourTestHooks(path);
    if (const QString garbleOn = qEnvironmentVariable(GarbleOnVariable);
        !garbleOn.isEmpty() && path.section(QLatin1Char('/'), -1).contains(garbleOn)) {
        send(QByteArrayLiteral("\xff\xff\xff\xffnot a frame"));
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    // A link out of the save folder is followed to a regular file only: a device or a named pipe
    // would be read for ever, or wait for a writer.
    const RegularFileHandle file(path);
    if (!file.IsOpen())
        return send(ExtractProtocol::EncodeDone(ExtractProtocol::FileState::Unreadable, 0));
    const QMutexLocker locker(&PdfLibraryLock());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.LibraryPath());
    if (!document)
        return send(ExtractProtocol::EncodeDone(ExtractProtocol::FileState::Unreadable, 0));
    // A locked document has no page catalogue to ask (the library crashes on it).
    if (document->isLocked())
        return send(ExtractProtocol::EncodeDone(ExtractProtocol::FileState::Locked, 0));
    const int pages = std::max(0, document->numPages());
    qsizetype kept = 0;
    LibraryRank::FormCounts counts;
    for (int i = 0; i < pages && kept < MaxFileText; ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        const QString text = LibraryText::PageText(page->text(QRectF()).left(MaxFileText - kept));
        if (text.trimmed().isEmpty()) {
            // No text layer: a scan, read by OCR once the folder's text is in.
            if (!send(ExtractProtocol::EncodeScan(i + 1)))
                return false;
            continue;
        }
        kept += text.size();
        if (!sendPage(i + 1, text, counts))
            return false;
    }
    if (const QByteArray frame = ExtractProtocol::EncodeCounts(counts); kept > 0 && !frame.isNull() && !send(frame))
        return false;
    return send(ExtractProtocol::EncodeDone(kept > 0 ? ExtractProtocol::FileState::Text : ExtractProtocol::FileState::NoText, pages));
}
} // namespace

int Run()
{
    Poppler::setDebugErrorFunction(quiet, QVariant());
#ifdef Q_OS_LINUX
    // Room for a few files' pages while the indexer commits, rather than waiting on it with
    // the next file to read (64 KB is two files); not a pipe, or no room: as it is.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
    return WorkerPipe::Serve(extract);
}

} // namespace ExtractWorker
