#include "updatecontroller.h"

#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/pagerequest.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "services/ui/linklabel.h"
#include "update/announcement.h"
#include "version.h"

UpdateController::UpdateController(LinkLabel *lblUpdata, LinkLabel *labQQ, LinkLabel *lblCompany,
                                   std::function<void()> endProgram, std::function<bool()> ended, QObject *parent)
    : QObject(parent), UpdaterPath(DataPaths::UpdaterProgram()), LblCompany(lblCompany),
      m_endProgram(std::move(endProgram)), m_ended(std::move(ended))
{
    connect(lblUpdata, &LinkLabel::clicked, this, &UpdateController::UpdateCheck);
    connect(labQQ, &LinkLabel::clicked, this, &UpdateController::LabQQ_Click);
    connect(lblCompany, &LinkLabel::clicked, this, &UpdateController::LblCompany_Click);
}

void UpdateController::UpdateCheck()
{
    const AppConfig &config = AppConfig::Current();
    const QString url = config.UpdateServerBase + QStringLiteral("/file.htm");
    const PageRequest::Answer page = FetchPage(url);
    if (m_ended())
        return; // closed during the fetch
    const auto announcement = ReadAnnouncement(page.Text);
    if (!announcement) {
        // Nothing to say at start-up; a click is answered, so the user knows the check ran.
        if (AnnounceUpToDate)
            MsgBoxEx(page.Failure.isEmpty() ? tr("%1 没有更新信息。").arg(url)
                                            : tr("%1 没有更新信息（%2）。").arg(url, page.Failure),
                     MsgBox::OkOnly | MsgBox::WarningIcon);
        return;
    }

    const QString running = RunningVersionText(VELLUMAR_VERSION_MAJOR, VELLUMAR_VERSION_MINOR, VELLUMAR_VERSION_REVISION);
    if (!IsNewer(*announcement, VELLUMAR_VERSION_REVISION)) {
        if (AnnounceUpToDate)
            MsgBoxEx(UpToDateNotice(running), MsgBox::Notice);
        return;
    }
    if (MsgBoxEx(UpdateQuestion(running, *announcement), MsgBox::YesNoInformation) != MsgBox::Yes)
        return;

    // Only the local updater is ever run; the downloaded update is left to the browser.
    if (ShellOps::FileExists(UpdaterPath)) {
        const Outcome<void> started = ShellOps::StartProgram(UpdaterPath);
        if (started) {
            m_endProgram();
            return;
        }
        // An updater that cannot run must not end the program silently: say why, then fall
        // back to the browser as when there is no updater.
        MsgBoxEx(tr("无法启动更新程序: ") + UpdaterPath + QStringLiteral("\r\n") + started.reason(), MsgBox::Error);
    }
    if (const auto address = DownloadAddress(config.UpdateServerBase, announcement->Link))
        ShellOpen(address->toString(QUrl::FullyEncoded));
}

void UpdateController::LabQQ_Click()
{
    const AppConfig &config = AppConfig::Current();
    MsgBoxEx(QStringLiteral("QQ: ") + config.SupportMessengerId + QStringLiteral("\r\nEmail: ")
                 + config.SupportEmailAddress,
             MsgBox::Notice);
}

void UpdateController::LblCompany_Click() { ShellOpen(LblCompany->FullText()); }
