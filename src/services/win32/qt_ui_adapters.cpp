// MsgBoxEx and ShellOpen on Windows: the native message box with the CBT-hook placement, and
// the shell's "open" verb, behind the portable headers.
#include "services/ui/msgboxex.h"
#include "services/shelltarget.h"
#include "services/ui/shellopen.h"
#include "services/win32/win32_msgboxex.h"
#include "services/win32/win32_shellops.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {
QPointer<QWidget> g_owner;

HWND ownerWindow()
{
    QWidget *owner = g_owner ? g_owner.data() : QApplication::activeWindow();
    return owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
}
} // namespace

QString AppTitle() { return QStringLiteral("Vellumar"); }

void SetMsgBoxOwner(QWidget *owner) { g_owner = owner; }

int MsgBoxEx(const QString &prompt, int flags, const QString &title, int x, int y, const QIcon &icon)
{
    HICON handle = nullptr;
    if (!icon.isNull()) {
        const int extent = GetSystemMetrics(SM_CXICON);
        handle = icon.pixmap(extent, extent).toImage().toHICON();
    }
    win32::SetAppTitle(AppTitle().toStdWString());
    const int answer = win32::MsgBoxEx(ownerWindow(), prompt.toStdWString(), static_cast<unsigned>(flags),
                                       title.toStdWString(), x, y, handle);
    if (handle)
        DestroyIcon(handle); // the box is gone, and with it the only user of the icon
    return answer;
}

bool ShellOpen(const QString &target)
{
    // A web address goes over escaped (a blank would split it); a path built with QDir carries
    // forward slashes, which the shell wants as backslashes.
    const QUrl url = ShellTargetUrl(target);
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(target) : url.toString(QUrl::FullyEncoded);
    return win32::ShellOpen(ownerWindow(), shown.toStdWString());
}
