#pragma once
#include "searchroutes.h"

#include <QByteArray>
#include <QString>

// A made-up datasheet that reads like one: the part number and description as its title, an
// electrical characteristics table and two to four pages of text that name the part, with the
// site's title phrase as the document title (which the program rewrites).
QByteArray DemoDatasheet(const SearchRoutes::Part &part, const QString &titlePhrase);

// The size as the site's part page states it ("54 KB").
QString StatedSize(qint64 bytes);
