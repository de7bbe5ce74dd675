#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// The update server's announcement page: "Vellumar.exe", ":", the announced version, "<", then a
// link between the first two double quotes. Anything short of that is no announcement.
struct Announcement {
    QString Announced;    // between the ":" and the "<", not trimmed
    QString RevisionText; // after the last "." of Announced (all of it without a ".")
    double Revision = 0;  // RevisionText as a number
    QString Link;         // between the first two double quotes after the "<"
};

std::optional<Announcement> ReadAnnouncement(const QString &page);

bool IsNewer(const Announcement &announcement, int runningRevision);

// "major.minor.0.revision"
QString RunningVersionText(int major, int minor, int revision);

QString UpdateQuestion(const QString &runningVersion, const Announcement &announcement);
QString UpToDateNotice(const QString &runningVersion);

// UpdateServerBase + "/" + link as a proper URL on the update server itself; nullopt when the
// result would not be an http(s) address on that host.
std::optional<QUrl> DownloadAddress(const QString &updateServerBase, const QString &link);
