#pragma once
#include "services/outcome.h"

#include <QString>

// Readers of the two pages a download walks through, with fixed markers and exact,
// case-sensitive search. Each says which marker it missed.
namespace SitePages {

struct PartPage {
    QString HostPageUrl; // "http://" + the text from the PDF host marker up to the next double quote
    QString FileSize;    // the stated size, every blank removed
};

// The part page: the first `hostMarker` starts the link to the PDF host page; the size follows
// the first "File Size" after the link, between `">` and the next "<", blanks removed. A size
// still longer than MaxSizeText characters is given as empty.
constexpr qsizetype MaxSizeText = 64;
Outcome<PartPage> ReadPartPage(const QString &page, const QString &hostMarker);

// The PDF host page: the PDF's address is `pdfHostBase` + the text after the first double quote
// that is followed by "/data", up to the next double quote.
Outcome<QString> ReadPdfLink(const QString &page, const QString &pdfHostBase);

// Bytes that a stated size such as "210.55KB", "1.2 MB" or "512Byte" stands for; -1 when it is
// not one of those forms.
qint64 StatedSizeBytes(const QString &size);

} // namespace SitePages
