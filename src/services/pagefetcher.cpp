#include "pagefetcher.h"

#include "codepage.h"
#include "pagerequest.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>

namespace {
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

QString GetUrlStr(const QString &url, int idleTimeoutMs, qint64 maxBytes, int deadlineMs)
{
    // A manager per call: nothing (connections, cookies, cache) carries over to the next fetch.
    QNetworkAccessManager manager;
    PageRequest request(&manager, url, idleTimeoutMs, maxBytes, deadlineMs);
    if (!request.IsFinished()) {
        inFlight().append(&request);
        QEventLoop loop;
        QObject::connect(&request, &PageRequest::Finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        inFlight().removeAll(&request);
    }
    // The loop may also have been left because the program is ending: what arrived is used.
    request.Stop();
    return request.Result().Text;
}

QString QueryValue(const QString &text)
{
    return QString::fromLatin1(CodePage::Encode(text).toPercentEncoding());
}
