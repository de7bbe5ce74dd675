// The file name derived from a part page's address (cut before its last dot, never dot-led), on
// arbitrary addresses, and the move of a finished file onto it: the name stays one plain name
// inside the save folder, and the move either lands there or leaves the source where it was.
#include "download/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
bool forbidden(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> name = FileNames::DerivedPdfName(address);
    const QString segment = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    if (bool(name) != segment.contains(QLatin1Char('.')))
        __builtin_trap();
    if (!name)
        return 0;
    const QString base = name->chopped(4);
    if (!name->endsWith(QLatin1String(".pdf")) || base.isEmpty() || base.startsWith(QLatin1Char('.'))
        || QFile::encodeName(*name).size() > FileNames::MaxNameLength)
        __builtin_trap();
    for (QChar c : base)
        if (forbidden(c))
            __builtin_trap();
    const QString numbered = FileNames::NumberedName(*name, 1 + int(size % 7));
    const qsizetype open = numbered.lastIndexOf(QLatin1Char('('));
    if (open <= 0 || !base.startsWith(numbered.left(open)) || !numbered.endsWith(QLatin1String(").pdf"))
        || QFile::encodeName(numbered).size() > FileNames::MaxNameLength)
        __builtin_trap();

    // The real move, into a folder of its own that already holds the plain name.
    static QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("f"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString source = root.filePath(QStringLiteral(".source.part"));
    QFile(source).open(QIODevice::WriteOnly);
    QFile(FileNames::JoinPath(folder, *name)).open(QIODevice::WriteOnly);
    const Outcome<QString> saved = FileNames::MoveToFreeName(source, folder, *name);
    if (saved) {
        // Beside the taken name, under the first numbered one, and nowhere else.
        const QFileInfo landed(FileNames::JoinPath(folder, *saved));
        if (*saved != FileNames::NumberedName(*name, 1) || !landed.isFile()
            || landed.absolutePath() != QFileInfo(folder).absoluteFilePath() || QFileInfo::exists(source))
            __builtin_trap();
    } else if (saved.reason().isEmpty() || !QFileInfo::exists(source)) {
        __builtin_trap();
    }
    return 0;
}
