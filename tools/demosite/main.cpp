#include "downloadroutes.h"
#include "searchroutes.h"
#include "testsite.h"

#include <QCoreApplication>
#include <QTextStream>

// Serves the made-up demo parts on 127.0.0.1; prints the base URL on its first line.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestSite site;
    const quint16 port = argc > 1 ? static_cast<quint16>(QByteArray(argv[1]).toUShort()) : 0;
    if (!site.Start(port))
        return 1;
    SearchRoutes search(site);       // /view.jsp result pages
    DownloadRoutes downloads(site);  // part pages, PDF host pages and PDFs for any part name
    QTextStream(stdout) << site.BaseUrl() << Qt::endl;
    return app.exec();
}
