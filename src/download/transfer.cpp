#include "transfer.h"

#include "partfile.h"
#include "pdfchecker.h"
#include "titlerewrite.h"
#include "services/networkfailure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// How much of a PDF Qt may hold before it is written out; the writes keep up now that they no
// longer wait for the window, so this only bounds memory.
constexpr qint64 PdfReadBuffer = 512 * 1024;
// The part file is looked for after every this many bytes: one removed meanwhile would swallow
// the rest.
constexpr qint64 LookStep = 256 * 1024;
// Progress is told at most this often.
constexpr int ProgressEveryMs = 100;

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
} // namespace

DownloadTransfer::DownloadTransfer(QObject *owner, TransferSink sink)
    : m_owner(owner), m_sink(std::move(sink)), m_idle(this), m_lowSpeed(this)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        fail(QStringLiteral("timed out"));
    });
    connect(&m_lowSpeed, &QTimer::timeout, this, &DownloadTransfer::lowSpeedTick);
}

DownloadTransfer::~DownloadTransfer() { dropReply(); }

template <typename F> void DownloadTransfer::post(F &&call)
{
    if (m_owner)
        QMetaObject::invokeMethod(m_owner, std::forward<F>(call), Qt::QueuedConnection);
}

void DownloadTransfer::FetchPage(quint64 id, const QString &url, const QByteArray &referer, TransferLimits limits)
{
    dropReply();
    start(id, url, referer, limits);
}

void DownloadTransfer::FetchFile(quint64 id, const QString &url, std::shared_ptr<PartFile> part,
                                 const QByteArray &phrase, const QByteArray &replacement, qint64 statedBytes,
                                 TransferLimits limits)
{
    dropReply();
    m_file = true;
    m_part = std::move(part);
    m_rewriter = std::make_unique<TitleRewriter>(phrase, replacement);
    m_stream = std::make_unique<TitleStream>(*m_rewriter);
    m_total = statedBytes;
    start(id, url, {}, limits);
}

void DownloadTransfer::Abort(quint64 id)
{
    if (id == m_id)
        dropReply();
}

void DownloadTransfer::start(quint64 id, const QString &url, const QByteArray &referer, TransferLimits limits)
{
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this); // made here, in the thread that uses it
    m_id = id;
    m_limits = limits;
    m_timedOut = false;
    m_page.clear();
    m_received = m_atLastTick = m_atLastLook = 0;
    m_sinceTold.invalidate();
    QNetworkRequest request{QUrl(url)};
    if (!referer.isEmpty())
        request.setRawHeader("referer", referer);
    m_reply = m_nam->get(request);
    if (m_file)
        m_reply->setReadBufferSize(PdfReadBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &DownloadTransfer::metaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadTransfer::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadTransfer::finished);
    m_idle.start(m_limits.IdleMs);
    m_lowSpeed.start(m_limits.LowSpeedMs);
}

void DownloadTransfer::dropReply()
{
    m_idle.stop();
    m_lowSpeed.stop();
    if (QNetworkReply *r = m_reply) {
        m_reply = nullptr;
        r->disconnect(this);
        // A reply that has failed, or will with its error status, has its error on the way from
        // Qt's network thread; aborting it as well would make Qt set a second error (and say so
        // on stderr). Deleting it ends its connection without one.
        if (r->error() == QNetworkReply::NoError && !r->isFinished() && httpStatus(r) < 400)
            r->abort();
        r->deleteLater();
    }
    if (m_check)
        std::exchange(m_check, nullptr)->Cancel();
    m_part.reset(); // removes a part file still in flight
    m_stream.reset();
    m_rewriter.reset();
    m_page.clear();
    m_file = false;
    m_id = 0;
}

void DownloadTransfer::fail(const QString &reason)
{
    const quint64 id = m_id;
    dropReply();
    post([sink = m_sink.Failed, id, reason] { sink(id, reason); });
}

void DownloadTransfer::metaData()
{
    m_idle.start(m_limits.IdleMs);
    // An error page is never read, let alone saved. Qt is still busy with this reply while it
    // tells the head, so the end comes from the event loop.
    if (const int status = httpStatus(m_reply); status >= 400) {
        m_idle.stop();
        m_lowSpeed.stop();
        m_reply->disconnect(this);
        QMetaObject::invokeMethod(this, [this, stale = m_reply.data(), status] {
            if (m_reply == stale)
                fail(QStringLiteral("HTTP %1").arg(status));
        }, Qt::QueuedConnection);
        return;
    }
    if (m_file) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            m_total = length.toLongLong();
        if (length.isValid() && m_total > m_limits.MaxBytes)
            return fail(QStringLiteral("file too large"));
    }
}

void DownloadTransfer::readyRead()
{
    m_idle.start(m_limits.IdleMs);
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (!m_file) {
        m_page += data;
        if (m_page.size() > m_limits.MaxBytes)
            fail(QStringLiteral("page too large"));
        return;
    }
    if (m_received > m_limits.MaxBytes)
        return fail(QStringLiteral("file too large"));
    if (const Outcome<void> written = m_part->Write(m_stream->Feed(data)); !written)
        return fail(written.reason());
    if (m_received - m_atLastLook >= LookStep) {
        m_atLastLook = m_received;
        if (const Outcome<void> inPlace = m_part->InPlace(); !inPlace)
            return fail(inPlace.reason());
    }
    tellProgress();
}

void DownloadTransfer::finished()
{
    m_idle.stop();
    m_lowSpeed.stop();
    if (const QString why = NetworkFailureText(m_reply, m_timedOut); !why.isEmpty())
        return fail(why);
    readyRead(); // whatever arrived with the end
    if (!m_reply)
        return; // failed on the last piece
    if (m_file)
        return fileDone();
    const quint64 id = m_id;
    QByteArray body = std::exchange(m_page, QByteArray());
    dropReply();
    post([sink = m_sink.PageRead, id, body = std::move(body)] { sink(id, body); });
}

void DownloadTransfer::fileDone()
{
    Outcome<void> done = m_part->Write(m_stream->Finish());
    if (done)
        done = m_part->Close();
    if (done)
        done = m_part->InPlace();
    if (!done)
        return fail(done.reason());
    m_check = PdfChecker::Check(m_part->Path(), this, [this, id = m_id](const PdfCheckResult &result) { checked(id, result); });
}

void DownloadTransfer::checked(quint64 id, const PdfCheckResult &result)
{
    if (id != m_id || !m_part)
        return; // given up meanwhile
    m_check.reset();
    if (!result.Saves())
        return fail(result.Reason);
    const bool locked = result.Verdict == PdfCheckResult::Locked;
    if (locked) {
        // An occurrence found in the clear is put back: a locked file is kept byte for byte (its
        // title lies in encrypted streams, beyond any rewrite).
        const QList<qint64> &offsets = m_stream->Offsets();
        const QByteArray original = m_rewriter->Phrase().left(m_rewriter->Replacement().size());
        for (auto at = offsets.crbegin(); at != offsets.crend(); ++at)
            if (const Outcome<void> restored = m_part->Overwrite(*at, original); !restored)
                return fail(restored.reason());
    }
    const qint64 bytes = m_received;
    std::shared_ptr<PartFile> part = std::exchange(m_part, nullptr);
    dropReply();
    post([sink = m_sink.FileRead, id, part = std::move(part), bytes, locked]() mutable {
        sink(id, std::move(part), bytes, locked);
    });
}

// The low-speed rule: a transfer that keeps moving, but too slowly to end in any useful time,
// ends. A silent one is left to the idle time-out, which names it better.
void DownloadTransfer::lowSpeedTick()
{
    const qint64 moved = m_received - m_atLastTick;
    m_atLastTick = m_received;
    if (moved > 0 && moved < m_limits.LowSpeedBytes)
        fail(QStringLiteral("too slow"));
}

void DownloadTransfer::tellProgress()
{
    if (m_sinceTold.isValid() && m_sinceTold.elapsed() < ProgressEveryMs)
        return;
    m_sinceTold.start();
    post([sink = m_sink.Progress, id = m_id, received = m_received, total = m_total] { sink(id, received, total); });
}
