#pragma once
#include "downloadroutes.h"
#include "searchroutes.h"
#include "testsite.h"

#include <memory>

// The whole datasheet site on 127.0.0.1 (result pages, part pages, PDF host pages, PDFs), with the
// program's configuration pointed at it, for tests that run a search through to a saved file.
class DatasheetSite {
public:
    // Starts the site and makes it the current configuration's search, PDF and update host.
    bool Start();

    // Serves a result page listing these parts for every search.
    void ServeParts(const QList<SearchRoutes::Part> &parts = TwoParts());
    // 12 LM317 "Adjustable regulator", 13 NE555 "Timer".
    static QList<SearchRoutes::Part> TwoParts();

    TestSite Site;
    std::unique_ptr<SearchRoutes> Search;
    std::unique_ptr<DownloadRoutes> Downloads;
};
