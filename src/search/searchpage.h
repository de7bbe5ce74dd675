#pragma once
#include <QString>

// The site answers searches for names of at least this many characters.
constexpr qsizetype MinSearchLength = 3;

// The address of the site's result page for `partName` (the configured search host, the name
// encoded in the code page).
QString SearchPageUrl(const QString &partName);
// The same for a search host that is not (yet) the configured one.
QString SearchPageUrl(const QString &searchHostBase, const QString &partName);
