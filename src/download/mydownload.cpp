#include "mydownload.h"

#include "filenames.h"
#include "partfile.h"
#include "sitepages.h"
#include "titlerewrite.h"

#include "services/appconfig.h"
#include "services/codepage.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {
// Progress is told in steps of this many bytes (and once at the end), not for every piece.
constexpr qint64 ProgressStep = 256 * 1024;

// How much of a PDF Qt may hold before this task has written it out. Unbounded, Qt's network
// thread outruns the disk writes and ten 50 MB transfers pile up half a gigabyte; much smaller
// and the transfers stall on the hand-over between threads.
constexpr qint64 PdfReadBuffer = 512 * 1024;

bool startable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString networkFailure(const QNetworkReply *reply, bool timedOut)
{
    switch (reply->error()) {
    case QNetworkReply::NoError: return {};
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("connection lost");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("timed out");
    case QNetworkReply::OperationCanceledError:
        return timedOut ? QStringLiteral("timed out") : QStringLiteral("cancelled");
    default: return reply->errorString();
    }
}

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
} // namespace

struct MyDownLoad::Impl {
    explicit Impl(MyDownLoad *owner) : q(owner), nam(new QNetworkAccessManager(owner)) {}
    MyDownLoad *q;
    QNetworkAccessManager *nam; // one per task, so ten transfers to one host run side by side
    QTimer idle;
    QPointer<QNetworkReply> reply;
    int phase = 0; // the step the reply in flight belongs to

    int step = 0;
    QString url;
    QString pageUrl = QStringLiteral("0");
    QString fileName = QStringLiteral("0");
    QString filePath = QStringLiteral("0");
    QString fileSize = QStringLiteral("0");
    QString folder;
    QString derivedName;
    QString failureReason;

    QByteArray page; // text of the page in flight
    PartFile part;   // the PDF in flight
    qint64 received = 0;
    qint64 total = -1;
    qint64 statedBytes = -1;
    qint64 lastTold = -1;
    bool timedOut = false;

    int timeoutMs = DefaultTimeoutMs;
    qint64 pageLimit = DefaultPageLimit;
    qint64 fileLimit = DefaultFileLimit;

    bool start(const QString &address, int forStep, const QByteArray &referer = {});
    void dropReply();
    void fail(const QString &reason);
    QString responseFailure() const;
    QString lostReason() const;
    void metaData();
    void readyRead();
    void finished();
    void partPageRead();
    void hostPageRead();
    void pdfRead();
    void tellProgress(bool last);
};

bool MyDownLoad::Impl::start(const QString &address, int forStep, const QByteArray &referer)
{
    const QUrl target(address);
    if (!startable(target))
        return false;
    QNetworkRequest request(target);
    if (!referer.isEmpty())
        request.setRawHeader("referer", referer);
    url = address;
    phase = forStep;
    page.clear();
    timedOut = false;
    reply = nam->get(request);
    if (forStep == 3)
        reply->setReadBufferSize(PdfReadBuffer);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, q, [this] { metaData(); });
    QObject::connect(reply, &QNetworkReply::readyRead, q, [this] { readyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, q, [this] { finished(); });
    idle.start(timeoutMs);
    return true;
}

void MyDownLoad::Impl::dropReply()
{
    idle.stop();
    if (!reply)
        return;
    QNetworkReply *r = reply;
    reply = nullptr;
    r->disconnect(q);
    r->abort();
    r->deleteLater();
}

void MyDownLoad::Impl::fail(const QString &reason)
{
    dropReply();
    part.Remove();
    page.clear();
    phase = 0;
    failureReason = reason;
    step = 0;
    emit q->StateChanged(Failed);
}

QString MyDownLoad::Impl::responseFailure() const
{
    const int status = httpStatus(reply);
    if (status >= 400)
        return QStringLiteral("HTTP %1").arg(status);
    return networkFailure(reply, timedOut);
}

QString MyDownLoad::Impl::lostReason() const
{
    return QFileInfo(folder).isDir() ? QStringLiteral("file removed while downloading")
                                     : QStringLiteral("save folder not found");
}

void MyDownLoad::Impl::metaData()
{
    idle.start(timeoutMs);
    // An error page is never read, let alone saved. Qt is still reporting this reply's error
    // when it tells the head, so stop listening now and end the download once it is done.
    if (const int status = httpStatus(reply); status >= 400) {
        idle.stop();
        reply->disconnect(q);
        QMetaObject::invokeMethod(q, [this, stale = reply.data(), status] {
            if (reply == stale)
                fail(QStringLiteral("HTTP %1").arg(status));
        }, Qt::QueuedConnection);
        return;
    }
    if (phase == 3) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        total = length.isValid() ? length.toLongLong() : statedBytes;
        if (length.isValid() && total > fileLimit)
            return fail(QStringLiteral("file too large"));
    }
}

void MyDownLoad::Impl::readyRead()
{
    idle.start(timeoutMs);
    const QByteArray data = reply->readAll();
    if (phase != 3) {
        page += data;
        if (page.size() > pageLimit)
            fail(QStringLiteral("page too large"));
        return;
    }
    if (const QString why = part.Write(data); !why.isEmpty())
        return fail(why);
    received += data.size();
    if (received > fileLimit)
        return fail(QStringLiteral("file too large"));
    // Looked at once per progress step: a part file removed meanwhile would swallow the rest.
    if ((lastTold < 0 || received - lastTold >= ProgressStep) && part.Lost())
        return fail(lostReason());
    tellProgress(false);
}

void MyDownLoad::Impl::finished()
{
    idle.stop();
    if (const QString why = responseFailure(); !why.isEmpty())
        return fail(why);
    readyRead(); // whatever arrived with the end
    if (!reply)
        return; // failed on the last piece
    switch (phase) {
    case 1: return partPageRead();
    case 2: return hostPageRead();
    case 3: return pdfRead();
    default: return;
    }
}

void MyDownLoad::Impl::partPageRead()
{
    QString why;
    const auto found = SitePages::ReadPartPage(CodePage::Decode(page), AppConfig::Current().PdfHostMarker, &why);
    if (!found)
        return fail(why);
    const QByteArray referer = QUrl(url).toEncoded();
    dropReply();
    fileSize = found->FileSize;
    statedBytes = SitePages::StatedSizeBytes(fileSize);
    if (!start(found->HostPageUrl, 2, referer))
        return fail(QStringLiteral("bad PDF host link on the part page"));
    // 19 goes out while Step is still 1; it moves on only after the handlers are done.
    QPointer<MyDownLoad> alive(q);
    emit q->StateChanged(PagePartRead);
    if (alive && step == 1 && phase == 2)
        step = 2;
}

void MyDownLoad::Impl::hostPageRead()
{
    QString why;
    const auto link = SitePages::ReadPdfLink(CodePage::Decode(page), AppConfig::Current().PdfHostBaseUrl, &why);
    if (!link)
        return fail(why);
    dropReply();
    if (const QString failure = part.Create(folder); !failure.isEmpty())
        return fail(failure);
    received = 0;
    total = statedBytes;
    lastTold = -1;
    if (!start(*link, 3))
        return fail(QStringLiteral("bad PDF file link on the PDF host page"));
    step = 3;
}

void MyDownLoad::Impl::pdfRead()
{
    dropReply();
    QString why = part.Close();
    if (why.isEmpty() && part.Lost())
        why = lostReason();
    if (why.isEmpty())
        why = part.CheckPdf();
    if (!why.isEmpty())
        return fail(why);
    const TitleRewriter rewriter(AppConfig::Current().SiteTitlePhrase.toLatin1(),
                                 TitleRewriter::ReplacementFor(derivedName));
    QString error;
    if (!rewriter.RewriteFile(part.Path(), &error))
        return fail(QStringLiteral("cannot rewrite the file: ") + error);
    // Free name and move in one go, without yielding, so no other task can take the same name.
    const auto saved = FileNames::MoveToFreeName(part.Path(), folder, derivedName, &error);
    if (!saved)
        return fail(QStringLiteral("cannot save the file: ") + error);
    part.Release();
    fileName = *saved;
    filePath = FileNames::JoinPath(folder, fileName);
    total = received;
    tellProgress(true);
    phase = 0;
    step = 0;
    emit q->StateChanged(FileSaved);
}

void MyDownLoad::Impl::tellProgress(bool last)
{
    if (!last && lastTold >= 0 && received - lastTold < ProgressStep)
        return;
    lastTold = received;
    emit q->ProgressChanged(received, total);
}

MyDownLoad::MyDownLoad(QObject *parent) : QObject(parent), d(new Impl(this))
{
    d->idle.setSingleShot(true);
    connect(&d->idle, &QTimer::timeout, this, [this] {
        d->timedOut = true;
        d->fail(QStringLiteral("timed out"));
    });
}

MyDownLoad::~MyDownLoad()
{
    d->dropReply();
    delete d; // removes a PDF still in flight
}

bool MyDownLoad::DownLoad(const QString &pageUrl, const QString &saveFolder)
{
    if (d->step > 0)
        return false;
    d->step = 1;
    d->pageUrl = pageUrl;
    d->failureReason.clear();
    d->received = 0;
    d->total = -1;
    d->statedBytes = -1;
    const auto name = FileNames::DerivedPdfName(pageUrl);
    if (!name) {
        d->failureReason = QStringLiteral("no file name in the page address");
        d->step = 0;
        return false;
    }
    d->derivedName = *name;
    d->fileName = *name;
    d->folder = saveFolder;
    d->filePath = FileNames::JoinPath(saveFolder, *name);
    if (!d->start(pageUrl, 1)) {
        d->failureReason = QStringLiteral("bad page address");
        d->step = 0;
        return false;
    }
    return true;
}

bool MyDownLoad::Cancel()
{
    if (d->step == 0)
        return false;
    d->dropReply();
    d->part.Remove();
    d->page.clear();
    d->phase = 0;
    d->failureReason = QStringLiteral("cancelled");
    d->step = 0;
    return true;
}

QString MyDownLoad::URL() const { return d->url; }
int MyDownLoad::Step() const { return d->step; }
QString MyDownLoad::FileName() const { return d->fileName; }
QString MyDownLoad::FilePath() const { return d->filePath; }
QString MyDownLoad::FileSize() const { return d->fileSize; }
QString MyDownLoad::PageUrl() const { return d->pageUrl; }
QString MyDownLoad::FailureReason() const { return d->failureReason; }
qint64 MyDownLoad::BytesReceived() const { return d->received; }
qint64 MyDownLoad::BytesTotal() const { return d->total; }
void MyDownLoad::SetTimeout(int ms) { d->timeoutMs = ms; }
void MyDownLoad::SetPageLimit(qint64 bytes) { d->pageLimit = bytes; }
void MyDownLoad::SetFileLimit(qint64 bytes) { d->fileLimit = bytes; }
