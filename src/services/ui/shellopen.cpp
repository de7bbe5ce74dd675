#include "shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

bool ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return false;
    const QUrl asUrl(target, QUrl::StrictMode);
    const bool isWeb = asUrl.isValid() && !asUrl.scheme().isEmpty() && asUrl.scheme().size() > 1
        && !QDir::isAbsolutePath(target);
    return QDesktopServices::openUrl(isWeb ? asUrl : QUrl::fromLocalFile(target));
}
