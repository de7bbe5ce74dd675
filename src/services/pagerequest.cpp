#include "pagerequest.h"

#include "codepage.h"
#include "networkfailure.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
// A reply cancelled here without a reason of our own (stop, deadline, cut) was ended by Qt's
// transfer time-out: "timed out".
QString failureOf(const QNetworkReply *reply, int status)
{
    if (status >= 400)
        return QStringLiteral("HTTP %1").arg(status);
    return NetworkFailureText(reply, true);
}
} // namespace

PageRequest::PageRequest(QNetworkAccessManager *manager, const QString &url, int idleTimeoutMs, qint64 maxBytes,
                         int deadlineMs, QObject *parent)
    : QObject(parent), m_deadline(new QTimer(this)), m_maxBytes(std::max<qint64>(maxBytes, 1))
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Microsoft Internet Explorer 6.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer time-out restarts with every byte that moves: an idle time-out.
    request.setTransferTimeout(idleTimeoutMs);
    m_reply = manager->get(request);
    // Qt itself holds no more than the limit either, so memory stays bounded before the cut too.
    m_reply->setReadBufferSize(m_maxBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &PageRequest::take);
    connect(m_reply, &QNetworkReply::finished, this, &PageRequest::finish);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        m_late = true;
        end();
    });
    m_deadline->start(deadlineMs);
}

void PageRequest::Stop()
{
    if (m_done)
        return;
    m_stopped = true;
    end();
}

void PageRequest::end()
{
    if (!m_reply || m_reply->isFinished())
        return;
    take(); // what the reply holds and has not announced yet
    if (m_reply && !m_reply->isFinished())
        m_reply->abort(); // finishes the reply, and with it this request
    if (!m_done) // a reply that never started has no finished signal to come
        finish();
}

PageRequest::~PageRequest()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void PageRequest::take()
{
    // Collected as it arrives: an aborted or broken reply still gives the bytes received so far.
    m_body += m_reply->read(std::max<qint64>(m_maxBytes - m_body.size(), 0));
    if (m_body.size() >= m_maxBytes && !m_reply->isFinished()) {
        m_cut = true;
        m_reply->abort(); // finishes the reply
    }
}

void PageRequest::finish()
{
    if (m_done)
        return;
    if (m_reply->isOpen()) // not after a time-out or the cut, which close the reply
        take();
    m_done = true;
    m_deadline->stop();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_outcome.Status = status;
    m_outcome.Failure = m_stopped ? QStringLiteral("stopped")
        : m_late                  ? QStringLiteral("timed out")
        : m_cut                   ? QString()
                                  : failureOf(m_reply, status);
    // Decoded once as a whole, so a multi-byte character split across reads comes out whole.
    m_outcome.Text = CodePage::Decode(m_body);
    m_body.clear();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    emit Finished(m_outcome);
}
