// The XML parts-list reader on well-formed documents whose shape the input decides: elements
// nested at any depth inside and around a <value>, texts of any length. Whatever the shape,
// a file nested past the depth limit is refused and nothing of it read, and no name kept is
// longer than a part name may be.
#include "batch/partslist.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray xml("<export><components><comp ref=\"U1\"><value>");
    const int base = 4; // export, components, comp, value
    int depth = base;
    int deepest = depth;
    int comps = 1;
    for (size_t i = 0; i < size && xml.size() < (8 << 20); ++i) {
        const int count = (data[i] >> 2) + 1;
        switch (data[i] & 3) {
        case 0: // opens elements: a few bytes reach any depth
            for (int n = 0; n < count * 8; ++n)
                xml += "<a>";
            depth += count * 8;
            deepest = std::max(deepest, depth);
            break;
        case 1: // closes what was opened inside the value
            for (int n = 0; n < count * 8 && depth > base; ++n, --depth)
                xml += "</a>";
            break;
        case 2: // text: blanks or letters, short or far beyond a name
            xml += QByteArray(count * (i % 3 == 0 ? 97 : 3), (data[i] & 0x80) ? ' ' : 'x');
            break;
        default: // the next part
            for (; depth > base; --depth)
                xml += "</a>";
            xml += "</value></comp><comp ref=\"U\"><value>VLX" + QByteArray::number(++comps);
            break;
        }
    }
    for (; depth > base; --depth)
        xml += "</a>";
    xml += "</value></comp></components></export>";

    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    const Outcome<PartsList> list = PartsListReader::Read(&buffer, QStringLiteral("board.xml"));
    if (deepest > PartsListReader::MaxXmlDepth) {
        if (list || !list.reason().contains(QLatin1String("nested more than")))
            __builtin_trap();
        return 0;
    }
    if (!list) {
        if (!list.reason().contains(QLatin1String("no part names")))
            __builtin_trap();
        return 0;
    }
    for (const QString &name : list->Names)
        if (name.size() > PartsListReader::MaxNameChars || name != name.trimmed())
            __builtin_trap();
    return 0;
}
