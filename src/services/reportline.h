#pragma once
#include <QString>

// One line of the Report page as the program writes it: the label (with its blanks, " Save As: ")
// and the text after it. Every place that reports builds its line here, so the texts users and
// their scripts read stay the same wherever a line comes from.
struct ReportLine {
    QString Label;
    QString Text;
};

namespace ReportLines {

ReportLine Search(const QString &part);
ReportLine Result(const QString &text);
// A download taken by a task: the file name and what it was started for (a row's description,
// a part number).
ReportLine Start(const QString &name, const QString &about);
// The part page was read: the file name and the size the page states.
ReportLine About(const QString &name, const QString &size);
// `note` (empty: none) follows the size, e.g. that a locked PDF kept its title.
ReportLine SaveAs(const QString &name, const QString &size, const QString &note = {});
ReportLine Failed(const QString &what, const QString &reason);
ReportLine Cancelled(const QString &name);
ReportLine AlreadyQueued(const QString &name);
ReportLine Batch(qsizetype names, const QString &source);
ReportLine Links(const QString &line);

} // namespace ReportLines
