#pragma once
#include "testsite.h"

#include "services/appconfig.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The download path of the datasheet site, served by a TestSite:
//   /datasheet/<name>.html  part page: link to the PDF host page and a "File Size" cell
//   /pdfpage/<name>         PDF host page: a quoted "/data/<name>.pdf" link
//   /data/<name>.pdf        the PDF
// Every <name> works (it gets a small PDF holding the title phrase once); Add() gives a name its
// own PDF, stated size or misbehaviour. The routes keep their own state, so this object may go.
class DownloadRoutes {
public:
    using Tweak = std::function<void(TestSite::Reply &)>;

    struct Part {
        QByteArray Pdf;                          // empty: SmallPdf(phrase)
        QString StatedSize = QStringLiteral("12 KB");
        Tweak PartPage, HostPage, PdfFile;       // misbehaviour of each answer (see below)
    };

    explicit DownloadRoutes(TestSite &site, const QString &phrase = AppConfig::Defaults().SiteTitlePhrase);

    void Add(const QString &name, const Part &part);
    QString PartPageUrl(const QString &name) const;   // what a search row links to
    QString PartPagePath(const QString &name) const { return QStringLiteral("/datasheet/") + name + QStringLiteral(".html"); }
    QString HostPagePath(const QString &name) const { return QStringLiteral("/pdfpage/") + name; }
    QString PdfPath(const QString &name) const { return QStringLiteral("/data/") + name + QStringLiteral(".pdf"); }

    // The configuration that points the program's PDF host at this site: the marker is the
    // first four characters of its host ("127."), the base its address, the phrase the routes'.
    AppConfig Config() const;

    // Misbehaviour switches for Part's tweaks.
    static Tweak ErrorStatus(int status);
    static Tweak Body(const QByteArray &body);          // e.g. a page without its markers
    static Tweak DropAfter(qint64 bytes);                 // connection cut mid-body
    static Tweak NoContentLength();                       // body ended by closing the connection
    static Tweak NeverAnswer();
    static Tweak Slow(int pieceBytes, int delayMs);
    static Tweak Both(Tweak a, Tweak b);

    // Pages as the site writes them.
    static QByteArray PartPageHtml(const QString &hostPageLink, const QString &statedSize);
    static QByteArray HostPageHtml(const QString &dataPath);

    // A small but well-formed PDF whose XMP title is the phrase (`copies` times; 0 for none).
    static QByteArray SmallPdf(const QString &phrase, int copies = 1);
    // A PDF of about `bytes` bytes: the XMP title with the phrase, then noise, then "%%EOF".
    static QByteArray LargePdf(qint64 bytes, const QString &phrase);

private:
    struct State;
    std::shared_ptr<State> m_state;
    TestSite &m_site;
};

// A fresh site with the download routes, the program's PDF host pointed at it; false when the
// site did not start.
inline bool StartDownloadSite(std::unique_ptr<TestSite> &site, std::unique_ptr<DownloadRoutes> &routes)
{
    site = std::make_unique<TestSite>();
    if (!site->Start())
        return false;
    routes = std::make_unique<DownloadRoutes>(*site);
    AppConfig::SetCurrent(routes->Config());
    return true;
}
