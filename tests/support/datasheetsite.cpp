/*
 * Starts the local site, adds the search and download routes, and makes it the current
 * configuration's host. Start() must succeed before ServeParts(), because it creates the Search
 * object used there.
 */
#include "datasheetsite.h"

bool DatasheetSite::Start()
{
    if (!Site.Start())
        return false;
    Search = std::make_unique<SearchRoutes>(Site);
    Downloads = std::make_unique<DownloadRoutes>(Site);
    // Already carries the PDF host settings; only two addresses remain.
    AppConfig config = Downloads->Config();
    config.SearchHostBase = Site.BaseUrl();
    config.UpdateServerBase = Site.BaseUrl();
    AppConfig::SetCurrent(config);
    return true;
}

void DatasheetSite::ServeParts(const QList<SearchRoutes::Part> &parts)
{
    Search->SetPage(SearchRoutes::PageHtml(parts, Site.BaseUrl()).toUtf8());
}

QList<SearchRoutes::Part> DatasheetSite::TwoParts()
{
    return {{12, QStringLiteral("LM317"), QStringLiteral("Adjustable regulator")},
            {13, QStringLiteral("NE555"), QStringLiteral("Timer")}};
}
