#include "pagefetcher.h"

#include "codepage.h"
#include "pagerequest.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

namespace {
// Process-wide: see services/processwide.h.
// The fetches in progress (nested ones too: a fetch lets timers run while it waits).
QList<PageRequest *> &inFlight()
{
    static QList<PageRequest *> fetches;
    return fetches;
}
} // namespace

void AbortPageFetches()
{
    // A copy: each stop finishes its request, and its fetch leaves the list on its way out.
    const QList<PageRequest *> fetches = inFlight();
    for (PageRequest *fetch : fetches)
        if (inFlight().contains(fetch))
            fetch->Stop();
}

PageRequest::Answer FetchPage(const QString &url, int idleTimeoutMs, qint64 maxBytes, int deadlineMs, FetchInput input)
{
    // A manager per call: nothing (connections, cookies, cache) carries over to the next fetch.
    QNetworkAccessManager manager;
    PageRequest request(&manager, url, idleTimeoutMs, maxBytes, deadlineMs);
    if (!request.IsFinished()) {
        inFlight().append(&request);
        QEventLoop loop;
        QObject::connect(&request, &PageRequest::Finished, &loop, &QEventLoop::quit);
        loop.exec(input == FetchInput::Allowed ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        inFlight().removeAll(&request);
    }
    // The loop may also have been left because the program is ending: what arrived is used.
    request.Stop();
    return request.Result();
}

QString GetUrlStr(const QString &url, int idleTimeoutMs, qint64 maxBytes, int deadlineMs, FetchInput input)
{
    return FetchPage(url, idleTimeoutMs, maxBytes, deadlineMs, input).Text;
}

QString FailureWithHost(const QString &failure, const QString &url)
{
    const QUrl address(url);
    const QString host = address.port() > 0 ? QStringLiteral("%1:%2").arg(address.host()).arg(address.port())
                                            : address.host();
    return host.isEmpty() ? failure : failure + QStringLiteral(": ") + host;
}

QString QueryValue(const QString &text)
{
    return QString::fromLatin1(CodePage::Encode(text).toPercentEncoding());
}
