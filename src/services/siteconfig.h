#pragma once
#include "appconfig.h"
#include "outcome.h"

// Writes the site and update addresses of `config` (SearchHostBase, PdfHostMarker,
// PdfHostBaseUrl, UpdateServerBase) into the Config.ini at `path`, keeping its other keys.
Outcome<void> SaveSiteConfig(const QString &path, const AppConfig &config);
