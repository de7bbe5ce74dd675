#include "scratchmount.h"

#include <QProcess>

namespace {
bool run(const QString &program, const QStringList &args, QString *why)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000)) {
        if (why)
            *why = program + QStringLiteral(" cannot be started");
        return false;
    }
    process.waitForFinished(30000);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (why)
        *why = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    return false;
}
} // namespace

ScratchMount::~ScratchMount() { Unmount(); }

bool ScratchMount::Mount(const QString &path, qint64 bytes, QString *why)
{
    if (!m_path.isEmpty() && !Unmount(why))
        return false;
    if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1,mode=0755").arg(bytes), QStringLiteral("tmpfs"), path},
             why))
        return false;
    m_path = path;
    return true;
}

bool ScratchMount::SetReadOnly(bool readOnly, QString *why)
{
    return run(QStringLiteral("mount"),
               {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), m_path}, why);
}

bool ScratchMount::Unmount(QString *why)
{
    if (m_path.isEmpty())
        return true;
    // Lazy, so a file a failed test left open cannot keep the mount alive.
    if (!run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path}, why))
        return false;
    m_path.clear();
    return true;
}
