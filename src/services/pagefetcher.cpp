#include "pagefetcher.h"

#include "codepage.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

QString GetUrlStr(const QString &url, int idleTimeoutMs, qint64 maxBytes)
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
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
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
