// The result page parser on any page: it must end, move forward on every row, and agree with
// a fresh parser for each call.
#include "search/resultparser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ResultParser parser(page);
    qsizetype start = 0;
    for (;;) {
        qsizetype next = -1;
        const std::optional<SearchRow> row = parser.ParseNextRow(start, &next);
        qsizetype freshNext = -1;
        const std::optional<SearchRow> fresh = ParseNextRow(page, start, &freshNext);
        if (bool(row) != bool(fresh))
            __builtin_trap();
        if (!row)
            break;
        if (!(*row == *fresh) || next != freshNext || next <= start || next > page.size())
            __builtin_trap();
        start = next;
    }
    return 0;
}
