#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class PartFile;
class PdfCheckTicket;
struct PdfCheckResult;
class QNetworkAccessManager;
class QNetworkReply;
class TitleRewriter;
class TitleStream;

// The limits one request runs under.
struct TransferLimits {
    int IdleMs = 30000;          // without a single byte
    int LowSpeedMs = 30000;      // ... and fewer than LowSpeedBytes in this long
    qint64 LowSpeedBytes = 1024;
    qint64 MaxBytes = 0;         // the body, beyond which the request fails
};

// What a transfer tells its owner. Each call is posted to the owner's thread, tagged with the
// request id the owner gave, so the owner can ignore what belongs to a request it gave up.
struct TransferSink {
    std::function<void(quint64 id, QByteArray body)> PageRead;
    // `locked`: the PDF needs a password to open; it is kept exactly as it came.
    std::function<void(quint64 id, std::shared_ptr<PartFile> part, qint64 bytes, bool locked)> FileRead;
    std::function<void(quint64 id, QString reason)> Failed;
    std::function<void(quint64 id, qint64 received, qint64 total)> Progress;
};

// One task's network and file writes, living in a thread of their own so neither waits for the
// window's event loop: a page is collected whole; a PDF is streamed into its part file with the
// title phrase rewritten as the bytes pass, then checked (by PdfChecker, in a child process, so
// the check never holds up this thread either). One request at a time; the methods
// are called in this object's thread (queued).
class DownloadTransfer : public QObject {
    Q_OBJECT
public:
    DownloadTransfer(QObject *owner, TransferSink sink);
    ~DownloadTransfer() override;

    void FetchPage(quint64 id, const QString &url, const QByteArray &referer, TransferLimits limits);
    // `part` is open and becomes this transfer's until FileRead hands it back.
    void FetchFile(quint64 id, const QString &url, std::shared_ptr<PartFile> part, const QByteArray &phrase,
                   const QByteArray &replacement, qint64 statedBytes, TransferLimits limits);
    // Ends request `id` if it is the one in flight; its part file is removed.
    void Abort(quint64 id);

private:
    void start(quint64 id, const QString &url, const QByteArray &referer, TransferLimits limits);
    void dropReply();
    void fail(const QString &reason);
    void metaData();
    void readyRead();
    void finished();
    void fileDone();
    void checked(quint64 id, const PdfCheckResult &result);
    void lowSpeedTick();
    void tellProgress();
    template <typename F> void post(F &&call);

    QPointer<QObject> m_owner;
    TransferSink m_sink;
    QNetworkAccessManager *m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    QTimer m_lowSpeed;
    QElapsedTimer m_sinceTold;

    quint64 m_id = 0;
    TransferLimits m_limits;
    bool m_file = false;
    bool m_timedOut = false;
    QByteArray m_page;
    std::shared_ptr<PartFile> m_part;
    std::unique_ptr<TitleRewriter> m_rewriter;
    std::unique_ptr<TitleStream> m_stream;
    std::shared_ptr<PdfCheckTicket> m_check; // while the PDF is checked
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_atLastTick = 0;
    qint64 m_atLastLook = 0;
};
