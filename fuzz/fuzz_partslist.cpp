// Parts-list reader on arbitrary bytes, under each name kind and code page. Whatever it reads
// must keep the list's promises: names trimmed, at least three characters, each once ignoring
// case, within the limits; and a refusal always says why.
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
    return 0;
}
