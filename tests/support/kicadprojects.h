#pragma once
// The small KiCad projects of tests/kicad/projects, copied for a test with their web links
// pointed at the local site, and the site's answers for those links and parts.
#include "batchsite.h"
#include "filebytes.h"
#include "pdffixtures.h"

#include <QDir>

namespace KicadProjects {

inline QString Fixture(const QString &name) { return QStringLiteral(VELLUMAR_SOURCE_DIR "/tests/kicad/projects/") + name; }

// A fixture file with its links on `site`.
inline QByteArray Expected(const QString &name, const BatchSite &site)
{
    QByteArray bytes = FileBytes(Fixture(name));
    return bytes.replace("http://sheets.test", site.Site.Site.BaseUrl().toUtf8());
}

// Copies project `version` ("v5" ... "v8") to `folder`, with the PDF its NE555 symbol links to.
inline bool Copy(const QString &version, const QString &folder, const BatchSite &site)
{
    if (!QDir().mkpath(folder + QStringLiteral("/docs")))
        return false;
    for (const QString &name : QDir(Fixture(version)).entryList(QDir::Files))
        if (!WriteFileBytes(folder + QLatin1Char('/') + name, Expected(version + QLatin1Char('/') + name, site)))
            return false;
    return PdfFixtures::WriteTextPdf(folder + QStringLiteral("/docs/NE555DR.pdf"), {QStringLiteral("NE555 timer")});
}

// The symbols' links: TL072CDR's gives a PDF, NE5532DR's a product page, LM358DR's a 404; the
// site's search finds each part by its number.
inline void Serve(BatchSite &site)
{
    TestSite &web = site.Site.Site;
    web.RouteStatic(QStringLiteral("/ds/TL072CDR.pdf"), DownloadRoutes::SmallPdf(QStringLiteral("none"), 0), "application/pdf");
    web.RouteStatic(QStringLiteral("/product/NE5532DR"), "<html><body>NE5532 product page</body></html>");
    web.Route(QStringLiteral("/gone/LM358DR.pdf"), [](const TestSite::Request &) {
        TestSite::Reply r;
        r.status = 404;
        return r;
    });
    for (const char *part : {"NE5532DR", "LM358DR", "LM317DCYR", "TL072CDR"})
        site.Answer(QLatin1String(part), {{1, QLatin1String(part), QStringLiteral("datasheet")}});
}

} // namespace KicadProjects
