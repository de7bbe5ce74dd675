#include "shell/ui/frmmain.h"

#include "services/appconfig.h"
#include "services/pagefetcher.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "shell/ui/linklabel.h"
#include "update/announcement.h"
#include "version.h"

void frmMain::UpdateCheck()
{
    const AppConfig &config = AppConfig::Current();
    const QString page = GetUrlStr(config.UpdateServerBase + QStringLiteral("/file.htm"));
    if (Ended())
        return; // closed during the fetch
    const auto announcement = ReadAnnouncement(page);
    if (!announcement)
        return; // no announcement (or no page): nothing to say, at start-up and on a click alike

    const QString running = RunningVersionText(VELLUMAR_VERSION_MAJOR, VELLUMAR_VERSION_MINOR, VELLUMAR_VERSION_REVISION);
    if (!IsNewer(*announcement, VELLUMAR_VERSION_REVISION)) {
        if (AnnounceUpToDate)
            MsgBoxEx(UpToDateNotice(running), 64);
        return;
    }
    if (MsgBoxEx(UpdateQuestion(running, *announcement), 68) != MsgBox::Yes)
        return;

    // Only the local updater is ever run; the downloaded update is left to the browser.
    if (ShellOps::FileExists(UpdaterPath)) {
        ShellOps::StartProgram(UpdaterPath);
        EndProgram();
        return;
    }
    if (const auto address = DownloadAddress(config.UpdateServerBase, announcement->Link))
        ShellOpen(address->toString(QUrl::FullyEncoded));
}

void frmMain::LabQQ_Click()
{
    const AppConfig &config = AppConfig::Current();
    MsgBoxEx(QStringLiteral("QQ: ") + config.SupportMessengerId + QStringLiteral("\r\nEmail: ") + config.SupportEmailAddress, 64);
}

void frmMain::LblCompany_Click() { ShellOpen(LblCompany->text()); }
