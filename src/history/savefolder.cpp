/*
 * Scans a folder name from the start and stops at the first character that cannot be stored.
 */
#include "savefolder.h"

#include <QCoreApplication>

QString UnstorableFolderCharacter(const QString &folder)
{
    for (const QChar c : folder) {
        if (c == QLatin1Char('"'))
            return QStringLiteral("\"");
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return QCoreApplication::translate("SaveFolder", "换行");
    }
    return {};
}
