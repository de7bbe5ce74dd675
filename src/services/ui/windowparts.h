#pragma once
#include "services/reportline.h"

#include <QString>

// What the window offers every controller: the activity report and the tab pages.
// Controllers hold these as references; the window implements them.

// Tab pages of the window, by index.
namespace Page {
enum Index { Search = 0, DownLoad = 1, History = 2, Report = 3, Option = 4, Library = 5 };
}

class ActivityReport {
public:
    // Appends time of day + label + text and selects the new entry.
    virtual void AddReport(const QString &label, const QString &text) = 0;
    void AddReport(const ReportLine &line) { AddReport(line.Label, line.Text); }

protected:
    ~ActivityReport() = default;
};

class PageSelector {
public:
    virtual void SelectPage(int index) = 0;

protected:
    ~PageSelector() = default;
};
