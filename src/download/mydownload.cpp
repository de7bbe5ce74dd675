#include "mydownload.h"

#include "filenames.h"
#include "partfile.h"
#include "sitepages.h"
#include "titlerewrite.h"
#include "transfer.h"

#include "services/appconfig.h"
#include "services/codepage.h"
#include "services/threadowned.h"

#include <QPointer>
#include <QUrl>

namespace {
bool startable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

struct MyDownLoad::Impl {
    Impl(MyDownLoad *owner, TransferSink sink, const QString &threadName)
        : q(owner), transfer(std::make_unique<DownloadTransfer>(owner, std::move(sink)), threadName)
    {
    }
    MyDownLoad *q;
    ThreadOwned<DownloadTransfer> transfer;
    quint64 lastId = 0;
    quint64 current = 0; // the request in flight; 0 when none
    int phase = 0;       // the step that request belongs to

    int step = 0;
    QString url;
    QString pageUrl = QStringLiteral("0");
    QString fileName = QStringLiteral("0");
    QString filePath = QStringLiteral("0");
    QString fileSize = QStringLiteral("0");
    QString folder;
    QString derivedName;
    QString failureReason;
    bool locked = false;

    qint64 received = 0;
    qint64 total = -1;
    qint64 statedBytes = -1;

    int timeoutMs = DefaultTimeoutMs;
    int lowSpeedMs = DefaultLowSpeedTimeMs;
    qint64 pageLimit = DefaultPageLimit;
    qint64 fileLimit = DefaultFileLimit;

    TransferLimits limits(qint64 maxBytes) const { return {timeoutMs, lowSpeedMs, LowSpeedBytes, maxBytes}; }
    template <typename F> void onTransfer(F &&call)
    {
        QMetaObject::invokeMethod(transfer.get(), std::forward<F>(call), Qt::QueuedConnection);
    }
    bool startPage(const QString &address, int forStep, const QByteArray &referer = {});
    bool startFile(const QString &address, std::shared_ptr<PartFile> part);
    quint64 begin(const QString &address, int forStep);
    void stopRequest();
    void fail(const QString &reason);
    void reset(const QString &address, const QString &saveFolder, const QString &name);
    Outcome<void> refuse(const QString &reason); // a start that did not happen: idle again
    void pageRead(quint64 id, const QByteArray &body);
    void partPageRead(const QByteArray &body);
    void hostPageRead(const QByteArray &body);
    void fileRead(quint64 id, std::shared_ptr<PartFile> part, qint64 bytes, bool isLocked);
};

// Overwrites `url`; whoever still needs the previous address has to read it first.
quint64 MyDownLoad::Impl::begin(const QString &address, int forStep)
{
    url = address;
    phase = forStep;
    current = ++lastId;
    return current;
}

bool MyDownLoad::Impl::startPage(const QString &address, int forStep, const QByteArray &referer)
{
    if (!startable(QUrl(address)))
        return false;
    const quint64 id = begin(address, forStep);
    onTransfer([t = transfer.get(), id, address, referer, l = limits(pageLimit)] { t->FetchPage(id, address, referer, l); });
    return true;
}

bool MyDownLoad::Impl::startFile(const QString &address, std::shared_ptr<PartFile> part)
{
    if (!startable(QUrl(address)))
        return false;
    const quint64 id = begin(address, 3);
    const QByteArray phrase = AppConfig::Current().SiteTitlePhrase.toLatin1();
    const QByteArray replacement = TitleRewriter::ReplacementFor(derivedName);
    onTransfer([t = transfer.get(), id, address, part = std::move(part), phrase, replacement, stated = statedBytes,
                l = limits(fileLimit)]() mutable {
        t->FetchFile(id, address, std::move(part), phrase, replacement, stated, l);
    });
    return true;
}

// Gives up the request in flight: whatever it still sends is ignored, and its part file goes.
void MyDownLoad::Impl::stopRequest()
{
    if (current != 0)
        onTransfer([t = transfer.get(), id = current] { t->Abort(id); });
    current = 0;
    phase = 0;
}

// The task is already idle and the reason set when the signal goes out, so a handler can call
// DownLoad again at once. Nothing is touched after the emit.
void MyDownLoad::Impl::fail(const QString &reason)
{
    stopRequest();
    failureReason = reason;
    step = 0;
    emit q->StateChanged(Failed);
}

void MyDownLoad::Impl::pageRead(quint64 id, const QByteArray &body)
{
    if (id != current)
        return;
    // This request is finished, so a failure while reading the page posts no Abort for it.
    current = 0;
    if (phase == 1)
        partPageRead(body);
    else if (phase == 2)
        hostPageRead(body);
}

void MyDownLoad::Impl::partPageRead(const QByteArray &body)
{
    const auto found = SitePages::ReadPartPage(CodePage::Decode(body), AppConfig::Current().PdfHostMarker);
    if (!found)
        return fail(found.reason());
    // Taken before startPage, which replaces `url` with the host page's address.
    const QByteArray referer = QUrl(url).toEncoded();
    fileSize = found->FileSize;
    statedBytes = SitePages::StatedSizeBytes(fileSize);
    if (!startPage(found->HostPageUrl, 2, referer))
        return fail(QStringLiteral("bad PDF host link on the part page"));
    // 19 goes out while Step is still 1; it moves on only after the handlers are done.
    QPointer<MyDownLoad> alive(q);
    emit q->StateChanged(PagePartRead);
    // A handler may have deleted the task, cancelled it (step 0), or cancelled and started another
    // (step 1 but phase 1); in each case the step must stay as it is.
    if (alive && step == 1 && phase == 2)
        step = 2;
}

void MyDownLoad::Impl::hostPageRead(const QByteArray &body)
{
    const auto link = SitePages::ReadPdfLink(CodePage::Decode(body), AppConfig::Current().PdfHostBaseUrl);
    if (!link)
        return fail(link.reason());
    // Made here, before the request, so a folder that takes no file costs no transfer.
    auto part = std::make_shared<PartFile>();
    if (const Outcome<void> created = part->Create(folder); !created)
        return fail(created.reason());
    received = 0;
    total = statedBytes;
    if (!startFile(*link, std::move(part)))
        return fail(QStringLiteral("bad PDF file link on the PDF host page"));
    step = 3;
}

// The PDF is whole, rewritten and checked: it only has to take its name.
void MyDownLoad::Impl::fileRead(quint64 id, std::shared_ptr<PartFile> part, qint64 bytes, bool isLocked)
{
    if (id != current)
        return; // given up meanwhile: `part` goes with this call
    current = 0;
    if (const Outcome<void> inPlace = part->InPlace(); !inPlace)
        return fail(inPlace.reason());
    // Free name and move in one go, without yielding, so no other task can take the same name.
    const auto saved = part->MoveToFreeName(derivedName);
    if (!saved)
        return fail(QStringLiteral("cannot save the file: ") + saved.reason());
    fileName = *saved;
    filePath = FileNames::JoinPath(folder, fileName);
    locked = isLocked;
    received = total = bytes;
    phase = 0;
    step = 0; // before anything is told: the file is saved, there is nothing left to cancel
    emit q->ProgressChanged(received, total);
    emit q->StateChanged(FileSaved);
}

MyDownLoad::MyDownLoad(const QString &threadName, QObject *parent) : QObject(parent)
{
    TransferSink sink;
    sink.PageRead = [this](quint64 id, const QByteArray &body) { d->pageRead(id, body); };
    sink.FileRead = [this](quint64 id, std::shared_ptr<PartFile> part, qint64 bytes, bool locked) {
        d->fileRead(id, std::move(part), bytes, locked);
    };
    sink.Failed = [this](quint64 id, const QString &reason) {
        if (id == d->current)
            d->fail(reason);
    };
    sink.Progress = [this](quint64 id, qint64 received, qint64 total) {
        if (id != d->current)
            return;
        d->received = received;
        d->total = total;
        emit ProgressChanged(received, total);
    };
    d = std::make_unique<Impl>(this, std::move(sink), threadName);
}

MyDownLoad::~MyDownLoad()
{
    // The transfer goes in its own thread, removing a PDF still in flight, before this returns.
    d->transfer.Stop();
}

void MyDownLoad::Impl::reset(const QString &address, const QString &saveFolder, const QString &name)
{
    pageUrl = address;
    failureReason.clear();
    locked = false;
    received = 0;
    total = -1;
    statedBytes = -1;
    derivedName = name;
    fileName = name;
    folder = saveFolder;
    filePath = FileNames::JoinPath(saveFolder, name);
}

Outcome<void> MyDownLoad::Impl::refuse(const QString &reason)
{
    failureReason = reason;
    step = 0;
    return Outcome<void>::Fail(reason);
}

Outcome<void> MyDownLoad::DownLoad(const QString &pageUrl, const QString &saveFolder)
{
    if (d->step > 0)
        return Outcome<void>::Fail(BusyReason);
    d->step = 1;
    const auto name = FileNames::DerivedPdfName(pageUrl);
    d->reset(pageUrl, saveFolder, name.value_or(QString()));
    if (!name)
        return d->refuse(QStringLiteral("no file name in the page address"));
    if (!d->startPage(pageUrl, 1))
        return d->refuse(QStringLiteral("bad page address"));
    return {};
}

Outcome<void> MyDownLoad::DownLoadFile(const QString &fileUrl, const QString &saveFolder, const QString &name)
{
    if (d->step > 0)
        return Outcome<void>::Fail(BusyReason);
    d->step = 3;
    // A part number may hold "/" ("LM317/NOPB"): one name, not a folder.
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const auto derived = FileNames::DerivedPdfName(QStringLiteral("/") + base + QStringLiteral(".pdf"));
    d->reset(fileUrl, saveFolder, derived.value_or(QString()));
    if (!derived)
        return d->refuse(QStringLiteral("no file name for the part"));
    auto part = std::make_shared<PartFile>();
    if (const Outcome<void> created = part->Create(saveFolder); !created)
        return d->refuse(created.reason());
    if (!d->startFile(fileUrl, std::move(part)))
        return d->refuse(QStringLiteral("bad file address"));
    return {};
}

bool MyDownLoad::Cancel()
{
    // `step` is already 0 when the handlers of Failed or FileSaved run, so a Cancel from there
    // returns false and keeps the failure reason.
    if (d->step == 0)
        return false;
    d->stopRequest();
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
bool MyDownLoad::Locked() const { return d->locked; }
QString MyDownLoad::LockedNote() { return QStringLiteral("locked PDF, title not rewritten"); }
qint64 MyDownLoad::BytesReceived() const { return d->received; }
qint64 MyDownLoad::BytesTotal() const { return d->total; }
void MyDownLoad::SetTimeout(int ms) { d->timeoutMs = ms; }
void MyDownLoad::SetLowSpeedTime(int ms) { d->lowSpeedMs = ms; }
void MyDownLoad::SetPageLimit(qint64 bytes) { d->pageLimit = bytes; }
void MyDownLoad::SetFileLimit(qint64 bytes) { d->fileLimit = bytes; }
