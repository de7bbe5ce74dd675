#include "searchpage.h"

#include "services/appconfig.h"
#include "services/pagefetcher.h"

QString SearchPageUrl(const QString &partName) { return SearchPageUrl(AppConfig::Current().SearchHostBase, partName); }

QString SearchPageUrl(const QString &searchHostBase, const QString &partName)
{
    return searchHostBase + QStringLiteral("/view.jsp?Searchword=") + QueryValue(partName);
}
