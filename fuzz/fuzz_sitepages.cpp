// Part page and PDF host page readers on arbitrary text.
#include "download/sitepages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto part = SitePages::ReadPartPage(page, QStringLiteral("pdfh"))) {
        if (!part->HostPageUrl.startsWith(QLatin1String("http://pdfh")) || part->HostPageUrl.contains(QLatin1Char('"'))
            || part->FileSize.contains(QLatin1Char(' ')) || part->FileSize.contains(QLatin1Char('<')))
            __builtin_trap();
    } else if (part.reason().isEmpty()) {
        __builtin_trap();
    }
    if (const auto link = SitePages::ReadPdfLink(page, QStringLiteral("http://h"))) {
        if (!link->startsWith(QLatin1String("http://h/data")) || link->contains(QLatin1Char('"')))
            __builtin_trap();
    } else if (link.reason().isEmpty()) {
        __builtin_trap();
    }
    SitePages::StatedSizeBytes(page);
    return 0;
}
