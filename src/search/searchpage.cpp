#include "searchpage.h"

#include "services/appconfig.h"
#include "services/pagefetcher.h"

QString SearchPageUrl(const QString &partName)
{
    return AppConfig::Current().SearchHostBase + QStringLiteral("/view.jsp?Searchword=") + QueryValue(partName);
}
