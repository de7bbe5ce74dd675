#include "demodatasheet.h"
#include "downloadroutes.h"
#include "searchroutes.h"
#include "testsite.h"

#include <QGuiApplication>
#include <QTextStream>

// Serves the made-up demo parts on 127.0.0.1; prints the base URL on its first line.
//   vellumar-demosite [PORT] [--slow]
// --slow sends each datasheet at about 16 KB/s and lets one part's PDF fail with 404, so the
// queue, its status column, cancelling and retrying can be watched.
int main(int argc, char *argv[])
{
    // The datasheets are typeset off screen; the site needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quint16 port = 0;
    bool slow = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--slow"))
            slow = true;
        else
            port = arg.toUShort();
    }
    TestSite site;
    if (!site.Start(port))
        return 1;
    SearchRoutes search(site);       // /view.jsp result pages
    DownloadRoutes downloads(site);  // part pages, PDF host pages and PDFs for any part name
    const QString phrase = AppConfig::Defaults().SiteTitlePhrase;
    for (const SearchRoutes::Part &part : SearchRoutes::DemoParts()) {
        DownloadRoutes::Part served;
        served.Pdf = DemoDatasheet(part, phrase);
        served.StatedSize = StatedSize(served.Pdf.size());
        if (slow)
            served.PdfFile = part.PartNo == QLatin1String("VLC4051") ? DownloadRoutes::ErrorStatus(404)
                                                                    : DownloadRoutes::Slow(1024, 60);
        downloads.Add(part.PartNo, served);
    }
    QTextStream(stdout) << site.BaseUrl() << Qt::endl;
    return app.exec();
}
