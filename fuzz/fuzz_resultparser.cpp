// The result page parser on any page, run as the search command runs it: the page decoded as
// fetched, then row after row until the end answer. It must end, move forward on every row,
// agree with a fresh parser for each call, and give the rows of ParseAllRows.
#include "search/resultparser.h"
#include "services/codepage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = CodePage::Decode(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    ResultParser parser(page);
    QList<SearchRow> rows;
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
        rows.append(*row);
        start = next;
    }
    if (rows != ParseAllRows(page))
        __builtin_trap();
    return 0;
}
