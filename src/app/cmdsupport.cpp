#include "cmdsupport.h"

#include "services/datapaths.h"
#include "services/regularfile.h"
#include "services/terminaltext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CommandSupport {

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = TerminalText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void Complain(const char *command, const QString &message)
{
    Print(stderr, command && *command ? QStringLiteral("vellumar %1: %2\n").arg(QLatin1String(command), message)
                                      : QStringLiteral("vellumar: %1\n").arg(message));
}

Outcome<QString> InitDataFolder(const char *command, const QString &overrideDir)
{
    if (!overrideDir.isEmpty() && !QFileInfo::exists(overrideDir)) {
        const QString shown = QDir::toNativeSeparators(QDir(overrideDir).absolutePath());
        Complain(command, QStringLiteral("created data folder %1").arg(shown));
        if (!QDir().mkpath(overrideDir))
            return Outcome<QString>::Fail(QStringLiteral("cannot create the data folder %1").arg(shown));
    }
    const QString folder = DataPaths::Init(overrideDir);
    if (!QFileInfo(folder).isDir())
        return Outcome<QString>::Fail(QStringLiteral("the data folder %1 is not a folder").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QStringList DataFileProblems()
{
    QStringList problems;
    for (const QString &path : {DataPaths::ConfigFile(), DataPaths::SettingsFile(), DataPaths::HistoryFile()})
        if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
            problems << regular.reason();
    return problems;
}

bool IsStandardInput(const QString &path)
{
    return path == QLatin1String("-") || path == QLatin1String("/dev/stdin");
}

Outcome<PartsList> ReadList(const QString &path, const ListOptions &options)
{
    if (!IsStandardInput(path))
        return PartsListReader::ReadFile(path, options);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return Outcome<PartsList>::Fail(QStringLiteral("standard input: %1").arg(in.errorString()));
    QByteArray bytes;
    while (bytes.size() <= MaxStandardInput) {
        const QByteArray piece = in.read(1 << 20);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > MaxStandardInput)
        return Outcome<PartsList>::Fail(QStringLiteral("standard input: more than %1 MB, not a parts list").arg(MaxStandardInput >> 20));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return PartsListReader::Read(&buffer, QStringLiteral("standard input"), options);
}

} // namespace CommandSupport
