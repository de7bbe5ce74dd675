#pragma once
#include "pagefetcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QTimer;
class QNetworkReply;

// One page fetched without blocking: the same request, code-page decoding and limits as
// GetUrlStr, but the caller goes on and learns the outcome from Finished. Several may run at
// once on one manager. Deleting the request aborts it; nothing is told then.
class PageRequest : public QObject {
    Q_OBJECT
public:
    // Not an Outcome: a failed fetch still gives the part of the page that came.
    struct Answer {
        QString Text;    // decoded body, or the part that arrived before a failure
        QString Failure; // empty when the whole body arrived: "HTTP 500", "timed out", ...
        int Status = 0;  // the HTTP status, 0 when there was no answer
    };

    // A page still arriving after `deadlineMs` (a site that trickles a byte now and then, which
    // the idle time-out never catches) ends "timed out" with what it has.
    PageRequest(QNetworkAccessManager *manager, const QString &url, int idleTimeoutMs = DefaultPageIdleMs,
                qint64 maxBytes = DefaultPageLimitBytes, int deadlineMs = DefaultPageDeadlineMs, QObject *parent = nullptr);
    ~PageRequest() override;

    bool IsFinished() const { return m_done; }
    // Ends it now with what has arrived ("stopped"), and tells Finished at once; nothing when
    // it has finished already.
    void Stop();
    const Answer &Result() const { return m_outcome; }

signals:
    // Sent once, from the event loop (never from inside the constructor).
    void Finished(const PageRequest::Answer &outcome);

private:
    void take();
    void end();
    void finish();

    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    QByteArray m_body;
    qint64 m_maxBytes;
    bool m_cut = false;
    bool m_late = false;
    bool m_stopped = false;
    bool m_done = false;
    Answer m_outcome;
};

// GetUrlStr with the way it ended: the body, and the failure ("connection refused", "HTTP 500",
// "stopped" when AbortPageFetches ended it) for a caller that tells the user why a page is empty.
PageRequest::Answer FetchPage(const QString &url, int idleTimeoutMs = DefaultPageIdleMs,
                               qint64 maxBytes = DefaultPageLimitBytes, int deadlineMs = DefaultPageDeadlineMs,
                               FetchInput input = FetchInput::Held);

// "connection refused: 127.0.0.1:9": a failure with the host (and port) it happened at.
QString FailureWithHost(const QString &failure, const QString &url);
