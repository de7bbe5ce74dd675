// The update server's announcement page reader, and the address built from its link.
#include "update/announcement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto a = ReadAnnouncement(page)) {
        IsNewer(*a, 62);
        if (const auto url = DownloadAddress(QStringLiteral("http://update.example.com"), a->Link)) {
            if (url->host() != QLatin1String("update.example.com"))
                __builtin_trap();
        }
    }
    return 0;
}
