/*
 * Cuts the announced version and a link out of the update page by searching forward from mark to
 * mark, then builds the user's texts and the download address from them. ReadAnnouncement gives a
 * complete result or none; its Revision feeds IsNewer and its Link feeds DownloadAddress. No
 * function here keeps state or uses the network.
 */
#include "announcement.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

std::optional<Announcement> ReadAnnouncement(const QString &page)
{
    const qsizetype name = page.indexOf(QLatin1String("Vellumar.exe"));
    if (name < 0)
        return std::nullopt;
    const qsizetype colon = page.indexOf(QLatin1Char(':'), name);
    if (colon < 0)
        return std::nullopt;
    const qsizetype a = colon + 1;
    const qsizetype b = page.indexOf(QLatin1Char('<'), a);
    if (b < 0)
        return std::nullopt;

    Announcement result;
    result.Announced = page.mid(a, b - a);
    const qsizetype dot = result.Announced.lastIndexOf(QLatin1Char('.'));
    result.RevisionText = dot < 0 ? result.Announced : result.Announced.mid(dot + 1);
    bool ok = false;
    // Parsed by the default locale's number rules. Blanks are trimmed for the conversion only.
    result.Revision = QLocale().toDouble(result.RevisionText.trimmed(), &ok);
    if (!ok || !std::isfinite(result.Revision))
        return std::nullopt; // "inf" and "nan" convert, but announce nothing

    const qsizetype q1 = page.indexOf(QLatin1Char('"'), b);
    // Stays -1 when either quote is missing, so one check covers both.
    const qsizetype q2 = q1 < 0 ? -1 : page.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0)
        return std::nullopt;
    result.Link = page.mid(q1 + 1, q2 - q1 - 1);
    return result;
}

bool IsNewer(const Announcement &announcement, int runningRevision)
{
    // Compares the revision alone; major and minor play no part, and an equal revision is not
    // newer.
    return announcement.Revision > runningRevision;
}

QString RunningVersionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.0.%3").arg(major).arg(minor).arg(revision);
}

QString UpdateQuestion(const QString &runningVersion, const Announcement &announcement)
{
    return QCoreApplication::translate("Announcement", "你的程序版本: ") + runningVersion + QStringLiteral("\r\n") + QCoreApplication::translate("Announcement", "最新版本: ")
        + announcement.Announced + QStringLiteral("\r\n") + QCoreApplication::translate("Announcement", "现在更新吗？");
}

QString UpToDateNotice(const QString &runningVersion)
{
    return QCoreApplication::translate("Announcement", "你的程序版本: ") + runningVersion + QStringLiteral("\r\n") + QCoreApplication::translate("Announcement", "已经的最新版本了！");
}

std::optional<QUrl> DownloadAddress(const QString &updateServerBase, const QString &link)
{
    const QUrl base(updateServerBase);
    // Tolerant mode escapes what a URL cannot hold (blanks, non-ASCII); the "/" before the link
    // keeps it a path on the update server whatever it holds.
    const QUrl address(updateServerBase + QLatin1Char('/') + link, QUrl::TolerantMode);
    // port() gives -1 for an address that names no port, so two such addresses compare equal.
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        || address.host() != base.host() || address.port() != base.port())
        return std::nullopt;
    return address;
}
