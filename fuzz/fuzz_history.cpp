// History.log loader on arbitrary bytes, in the system code page and in GBK. Whatever it reads
// must come back unchanged (or, in GBK, as the same number of records) after the program
// writes it again: the rewrite may never lose, split or merge a record.
#include "history/historyfile.h"
#include "services/codepage.h"

#include <cstddef>
#include <cstdint>

namespace {
QByteArray fileOf(const std::vector<HistoryRecord> &records)
{
    QByteArray bytes;
    for (const HistoryRecord &r : records)
        bytes += HistoryLine(r);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the code page; GBK is what files from a Chinese system hold.
    const bool gbk = data[0] & 1;
    CodePage::Select(gbk ? QStringLiteral("GBK") : QString());
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const std::vector<HistoryRecord> records = ParseHistory(bytes);
    const std::vector<HistoryRecord> again = ParseHistory(fileOf(records));
    if (again.size() != records.size())
        __builtin_trap();
    // The system code page (UTF-8) maps every text it produced back to itself; GBK turns a
    // character it cannot hold into a stand-in once, and is stable from then on.
    if (!gbk && again != records)
        __builtin_trap();
    if (gbk && ParseHistory(fileOf(again)) != again)
        __builtin_trap();
    // One record line alone reads back as exactly that one record.
    for (const HistoryRecord &r : again) {
        const std::vector<HistoryRecord> one = ParseHistory(HistoryLine(r));
        if (one.size() != 1 || one.front() != r)
            __builtin_trap();
    }
    return 0;
}
