#include "cmdsupport.h"

#include "services/datapaths.h"
#include "services/regularfile.h"
#include "services/terminaltext.h"

#include <QDir>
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

} // namespace CommandSupport
