#pragma once
#include <QListWidget>
#include <QStringList>

// The activity report's entries without their time of day: each from its label on
// (" Search: VLM", " Result: 3", ...), since the time in front differs from run to run.
inline QStringList ReportEntries(const QListWidget *report)
{
    static const QStringList labels = {QStringLiteral(" Search: "), QStringLiteral(" Result: "),
                                       QStringLiteral(" Start: "),  QStringLiteral(" About: "),
                                       QStringLiteral(" Save As: "), QStringLiteral(" Failed: "),
                                       QStringLiteral(" Cancelled: "), QStringLiteral(" Already queued: ")};
    QStringList entries;
    for (int i = 0; i < report->count(); ++i) {
        const QString line = report->item(i)->text();
        qsizetype from = -1;
        for (const QString &label : labels) {
            const qsizetype at = line.indexOf(label);
            if (at >= 0 && (from < 0 || at < from))
                from = at;
        }
        entries << line.mid(from < 0 ? 0 : from);
    }
    return entries;
}

// The entries from the first one with `label` on.
inline QStringList ReportEntriesFrom(const QListWidget *report, const QString &label)
{
    QStringList entries = ReportEntries(report);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(label))
            return entries.mid(i);
    return {};
}

inline QString LastReportEntry(const QListWidget *report)
{
    const QStringList entries = ReportEntries(report);
    return entries.isEmpty() ? QString() : entries.last();
}
