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

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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
// On the sender's thread, in page order: the page cleaned (so what is kept is counted after its
// blanks are folded), a page without text said to be a scan, and nothing once the file's text is
// full, as if the reading had stopped there. The reader looks at `kept` only to stop early.
bool sendText(int number, const QString &raw, std::atomic<qsizetype> &kept, LibraryRank::FormCounts &counts)
{
    const qsizetype have = kept.load();
    if (have >= MaxFileText)
        return true;
    QString text = LibraryText::PageText(QStringView(raw).left(MaxFileText - have));
    if (text.trimmed().isEmpty())
        return send(ExtractProtocol::EncodeScan(number)); // no text layer: read by OCR later
    kept.store(have + text.size());
    return sendPage(number, std::move(text), counts);
}

// Frames sent in order by a thread of their own, so the next page is read from the PDF while the
// last one is split and compressed: the reading is the limit of a pass, the rest comes free on
// another core. A few pages wait at most; a failed write stops the rest of the file.
class FrameSender {
public:
    FrameSender() : m_thread([this] { run(); }) {}
    ~FrameSender()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // False once a write has failed.
    bool Post(std::function<bool()> work)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < MaxWaiting || m_failed; });
        if (m_failed)
            return false;
        m_queue.push_back(std::move(work));
        m_changed.notify_all();
        return true;
    }
    // Waits for everything posted; true when every write went through.
    bool Drain()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_failed; });
        return !m_failed;
    }

private:
    static constexpr size_t MaxWaiting = 4;
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty())
                return;
            std::function<bool()> work = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            const bool sent = work();
            lock.lock();
            m_busy = false;
            if (!sent) {
                m_failed = true;
                m_queue.clear();
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<bool()>> m_queue;
    bool m_busy = false;
    bool m_failed = false;
    bool m_closing = false;
    std::thread m_thread; // last: started once the rest is there
};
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
    std::atomic<qsizetype> kept = 0;
    LibraryRank::FormCounts counts; // the sender's until it is drained
    {
        FrameSender sender;
        for (int i = 0; i < pages && kept.load() < MaxFileText; ++i) {
            const std::unique_ptr<Poppler::Page> page = document->page(i);
            if (!page)
                continue;
            if (!sender.Post([i, raw = page->text(QRectF()), &kept, &counts] { return sendText(i + 1, raw, kept, counts); }))
                return false;
        }
        if (!sender.Drain())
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
