// Parts-list reader on arbitrary bytes, under each name kind and code page. Whatever it reads
// must keep the list's promises: names trimmed, at least three characters, each once ignoring
// case, within the limits; and a refusal always says why. Read again keeping a table's rows (for
// --bom-out), it gives the same names, and a name list, a state for every row kept.
#include "batch/partslist.h"
#include "services/codepage.h"

#include <QBuffer>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *labels[] = {"parts.txt", "bom.csv", "bom.tsv", "board.xml", "parts"};
    const char *label = labels[(data[0] & 0x7f) % 5];
    CodePage::Select((data[0] & 0x80) ? QStringLiteral("GBK") : QString());
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);

    const Outcome<PartsList> list = PartsListReader::Read(&buffer, QLatin1String(label));
    if (!list) {
        if (list.reason().isEmpty())
            __builtin_trap();
        return 0;
    }
    if (list->Names.isEmpty() || list->Names.size() + list->TooShort.size() > PartsListReader::MaxEntries)
        __builtin_trap();
    if (list->Notes.size() > PartsListReader::MaxNotes + 2)
        __builtin_trap();
    QSet<QString> seen;
    for (const QString &name : list->Names + list->TooShort) {
        if (name.isEmpty() || name != name.trimmed() || name.size() > PartsListReader::MaxLineChars)
            __builtin_trap();
        if (seen.contains(name.toCaseFolded()))
            __builtin_trap();
        seen.insert(name.toCaseFolded());
    }
    for (const QString &name : list->Names)
        if (name.size() < 3)
            __builtin_trap();

    ListOptions keep;
    keep.KeepRows = true;
    buffer.seek(0);
    const Outcome<PartsList> kept = PartsListReader::Read(&buffer, QLatin1String(label), keep);
    if (!kept || kept->Names != list->Names || kept->TooShort != list->TooShort)
        __builtin_trap();
    if (kept->Table) {
        const PartsTable &table = *kept->Table;
        if (table.Names.size() != table.Rows.size() || table.Skipped.size() != table.Rows.size())
            __builtin_trap();
        for (qsizetype row = 0; row < table.Rows.size(); ++row)
            if (table.Names.at(row).isEmpty() == table.Skipped.at(row).isEmpty())
                __builtin_trap();
    } else if (kept->HeaderRow > 0) {
        __builtin_trap(); // a table read without its rows
    }
    return 0;
}
