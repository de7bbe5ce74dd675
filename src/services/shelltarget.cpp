#include "shelltarget.h"

QUrl ShellTargetUrl(const QString &target)
{
    const QString trimmed = target.trimmed();
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    return QUrl::fromLocalFile(target);
}
