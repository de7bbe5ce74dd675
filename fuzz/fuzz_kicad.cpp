// KiCad's files on arbitrary bytes: the S-expression reader, and a schematic, KiCad 5 schematic or
// netlist read from them (its sheets from more of the input). It ends without a fault; a
// failure says why; every value's recorded place in its file holds that value.
#include "kicad/schematic.h"
#include "kicad/sexpr.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the head the rest is read under; a form feed splits the root file
    // from the sheets' text, which every sheet name reads.
    static const char *heads[] = {"(kicad_sch (version 20231120)\n", "(export (version \"E\")\n",
                                  "EESchema Schematic File Version 4\n", ""};
    QByteArray bytes = QByteArray(heads[data[0] % 4]) + QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray sheets;
    if (const qsizetype split = bytes.indexOf('\f'); split >= 0) {
        sheets = bytes.mid(split + 1);
        bytes.truncate(split);
    }
    const Outcome<KiCad::SExpr> tree = KiCad::SExpr::Parse(bytes, QStringLiteral("fuzz"));
    if (!tree && tree.reason().isEmpty())
        __builtin_trap();
    QHash<QString, QByteArray> files;
    const KiCad::FileReader read = [&](const QString &path) -> Outcome<QByteArray> {
        if (path.endsWith(QLatin1String(".kicad_pro")))
            return Outcome<QByteArray>::Fail(QStringLiteral("none"));
        files.insert(path, sheets);
        return sheets;
    };
    const Outcome<KiCad::Design> design = KiCad::ReadDesign(bytes, QStringLiteral("/fuzz/root.kicad_sch"), read);
    if (!design) {
        if (design.reason().isEmpty())
            __builtin_trap();
        return 0;
    }
    if (design->Files.size() > 1001)
        __builtin_trap();
    for (const KiCad::Symbol &s : design->Symbols) {
        const QByteArray &file = s.File == QLatin1String("/fuzz/root.kicad_sch") ? bytes : files.value(s.File);
        for (const KiCad::Property &p : s.Properties) {
            if (p.ValueOffset < 0)
                continue;
            if (p.ValueOffset + p.ValueLength > file.size() || p.ValueLength <= 0)
                __builtin_trap();
            // The recorded bytes spell the value: quoted, or the bare word itself.
            const QByteArray there = file.mid(p.ValueOffset, p.ValueLength);
            if (!there.startsWith('"') && QString::fromUtf8(there) != p.Value)
                __builtin_trap();
        }
    }
    return 0;
}
