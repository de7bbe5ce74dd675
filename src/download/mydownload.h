#pragma once
#include "services/outcome.h"

#include <QObject>
#include <QString>

#include <memory>

// One datasheet download: part page, PDF host page, PDF. Ten of these run side by side. The
// state, the events and the final move to a free name belong to the owner's thread; the
// transfers, the PDF's writes and its check run in a thread of the task's own, so a busy window
// never holds up a download, nor a download the window. Properties are read-only to the owner
// (getters only).
class MyDownLoad : public QObject {
    Q_OBJECT
public:
    enum State { PagePartRead = 19, FileSaved = 20, Failed = 11 };

    // `threadName` names the task's transfer thread ("download 3").
    explicit MyDownLoad(const QString &threadName = QStringLiteral("download"), QObject *parent = nullptr);
    ~MyDownLoad() override;

    // Starts a download when idle; fails when busy (BusyReason) or when it cannot start: the task
    // stays idle, and a start refused for its address or folder is also its FailureReason.
    Outcome<void> DownLoad(const QString &pageUrl, const QString &saveFolder);
    // A PDF fetched from its own address (a schematic's datasheet link), without the site's
    // pages: the same transfer, title rewrite and check, saved under the first free name made
    // from `name` (a part number). Starts at step 3; fails as DownLoad does.
    Outcome<void> DownLoadFile(const QString &fileUrl, const QString &saveFolder, const QString &name);
    static inline const QString BusyReason = QStringLiteral("busy");

    // Ends the download in flight at once, without an event: the task is idle on return
    // (FailureReason "cancelled") and its part file is removed by the transfer thread right
    // after. False when the task was idle. A PDF being checked is never moved to its name
    // after this; one already moved has had its 20 (and then this is false).
    bool Cancel();

    QString URL() const;      // the address of the request in flight (or the last one)
    int Step() const;         // 0 idle, 1 part page, 2 PDF host page, 3 PDF
    QString FileName() const;
    QString FilePath() const;
    QString FileSize() const; // as the part page states it, blanks removed
    QString PageUrl() const;

    // Why the last download failed, in a few words ("HTTP 404", "timed out", "not a PDF", ...).
    QString FailureReason() const;
    // The saved PDF needs a password to open: it is kept exactly as it came (its title is in
    // encrypted streams, which no rewrite can reach). LockedNote() says so in a report line.
    bool Locked() const;
    static QString LockedNote();

    // Progress of the current transfer, told at most ten times a second and once at the end;
    // total is -1 while unknown.
    qint64 BytesReceived() const;
    qint64 BytesTotal() const;

    // Limits; the defaults suit real use, tests make them small.
    static constexpr int DefaultTimeoutMs = 30000;        // without a single byte
    static constexpr int DefaultLowSpeedTimeMs = 30000;   // with fewer than LowSpeedBytes in it: "too slow"
    static constexpr qint64 LowSpeedBytes = 1024;
    static constexpr qint64 DefaultPageLimit = 8 << 20;   // a part page or PDF host page
    static constexpr qint64 DefaultFileLimit = qint64(1) << 30; // a PDF
    void SetTimeout(int ms);
    void SetLowSpeedTime(int ms);
    void SetPageLimit(qint64 bytes);
    void SetFileLimit(qint64 bytes);

signals:
    void StateChanged(int code);
    void ProgressChanged(qint64 received, qint64 total);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
