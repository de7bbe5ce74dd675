// Set.ini reader on arbitrary bytes: whatever it reads survives the program's write and a
// second read unchanged (a folder with a double quote in it excepted: the format cannot hold
// one, so it comes back cut at the quote).
#include "shell/settingsfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto values = ParseSettings(bytes)) {
        const auto again = ParseSettings(SettingsBytes(*values));
        if (!again || again->AutoUpdata != values->AutoUpdata || again->AutoScanFolder != values->AutoScanFolder
            || again->AutoDownLoad != values->AutoDownLoad || again->AutoOpen != values->AutoOpen)
            __builtin_trap();
        const QString kept = values->SaveFolder.left(values->SaveFolder.indexOf(QLatin1Char('"')));
        if (again->SaveFolder != kept)
            __builtin_trap();
    }
    return 0;
}
