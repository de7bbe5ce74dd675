#include "pagefetcher.h"

#include "codepage.h"

#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {
// How to end each fetch in progress, keeping what arrived (nested fetches too: a fetch lets
// timers run while it waits).
QList<std::function<void()> *> &inFlight()
{
    static QList<std::function<void()> *> fetches;
    return fetches;
}
} // namespace

void AbortPageFetches()
{
    // A copy: each stop finishes its reply, and its fetch leaves the list on its way out.
    const QList<std::function<void()> *> fetches = inFlight();
    for (std::function<void()> *stop : fetches)
        if (inFlight().contains(stop))
            (*stop)();
}

QString GetUrlStr(const QString &url, int idleTimeoutMs, qint64 maxBytes, int deadlineMs)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // A manager per call: nothing (connections, cookies, cache) carries over to the next fetch.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Microsoft Internet Explorer 6.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer time-out restarts with every byte that moves: an idle time-out.
    request.setTransferTimeout(idleTimeoutMs);

    QNetworkReply *reply = manager.get(request);
    // Collected as it arrives: an aborted or broken reply still gives the bytes received so far.
    QByteArray body;
    // Qt itself holds no more than the limit either, so memory stays bounded before the cut too.
    reply->setReadBufferSize(std::max<qint64>(maxBytes, 1));
    auto take = [&body, reply, maxBytes] {
        body += reply->read(std::max<qint64>(maxBytes - body.size(), 0));
        if (body.size() >= maxBytes && !reply->isFinished())
            reply->abort(); // finishes the reply, which leaves the loop
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    if (!reply->isFinished()) {
        std::function<void()> stop = [&take, reply] {
            if (reply->isFinished())
                return;
            take(); // what the reply holds and has not announced yet
            if (!reply->isFinished())
                reply->abort();
        };
        inFlight().append(&stop);
        // A site that sends a byte now and then never lets the idle time-out fire: the page as a
        // whole has its own limit, and what arrived by then is used.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, stop);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(deadlineMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        inFlight().removeAll(&stop);
    }
    if (reply->isOpen()) // not after a time-out or the cut, which close the reply
        take();
    // The loop may also have been left because the program is ending.
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    // Decoded once as a whole, so a multi-byte character split across reads comes out whole.
    return CodePage::Decode(body);
}

QString QueryValue(const QString &text)
{
    return QString::fromLatin1(CodePage::Encode(text).toPercentEncoding());
}
