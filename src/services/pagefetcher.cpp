#include "pagefetcher.h"

#include "codepage.h"

#include "pagerequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>

QString GetUrlStr(const QString &url, int idleTimeoutMs, qint64 maxBytes)
{
    // A manager per call: nothing (connections, cookies, cache) carries over to the next fetch.
    QNetworkAccessManager manager;
    PageRequest request(&manager, url, idleTimeoutMs, maxBytes);
    if (!request.IsFinished()) {
        QEventLoop loop;
        QObject::connect(&request, &PageRequest::Finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop may also have been left because the program is ending: the request then aborts.
    return request.Result().Text;
}

QString QueryValue(const QString &text)
{
    return QString::fromLatin1(CodePage::Encode(text).toPercentEncoding());
}
