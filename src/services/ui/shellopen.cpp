/*
 * Turns a non-empty target into a URL for Qt's desktop services.
 */
#include "shellopen.h"

#include "services/shelltarget.h"

#include <QDesktopServices>

bool ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return false;
    return QDesktopServices::openUrl(ShellTargetUrl(target));
}
