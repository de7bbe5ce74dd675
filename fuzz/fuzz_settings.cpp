// Set.ini reader on arbitrary bytes.
#include "shell/settingsfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto values = ParseSettings(bytes)) {
        // What was read must survive a write and a read unchanged.
        const auto again = ParseSettings(SettingsBytes(*values));
        if (!again || again->AutoOpen != values->AutoOpen)
            __builtin_trap();
    }
    return 0;
}
