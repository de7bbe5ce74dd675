#include "reportline.h"

namespace {
ReportLine pair(const char *label, const QString &first, const QString &second)
{
    return {QLatin1String(label), first + QLatin1Char(',') + second};
}
} // namespace

namespace ReportLines {

ReportLine Search(const QString &part) { return {QStringLiteral(" Search: "), part}; }
ReportLine Result(const QString &text) { return {QStringLiteral(" Result: "), text}; }
ReportLine Start(const QString &name, const QString &about) { return pair(" Start: ", name, about); }
ReportLine About(const QString &name, const QString &size) { return pair(" About: ", name, size); }

ReportLine SaveAs(const QString &name, const QString &size, const QString &note)
{
    ReportLine line = pair(" Save As: ", name, size);
    if (!note.isEmpty())
        line.Text += QLatin1Char(',') + note;
    return line;
}

ReportLine Failed(const QString &what, const QString &reason) { return pair(" Failed: ", what, reason); }
ReportLine Cancelled(const QString &name) { return {QStringLiteral(" Cancelled: "), name}; }
ReportLine AlreadyQueued(const QString &name) { return {QStringLiteral(" Already queued: "), name}; }

ReportLine Batch(qsizetype names, const QString &source)
{
    return {QStringLiteral(" Batch: "), QStringLiteral("%1 part names from %2").arg(names).arg(source)};
}

ReportLine Links(const QString &line) { return {QStringLiteral(" Links: "), line}; }

} // namespace ReportLines
