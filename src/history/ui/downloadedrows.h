#pragma once
#include <QString>

// What the completion handling needs of the DownLoad page.
class DownloadedRows {
public:
    // Adds an unread ("*") row at the end (after a scan still filling the list) and selects it.
    virtual void AddDownLoadRow(const QString &name, const QString &size, const QString &path) = 0;
    // Opens the selected row's file and clears its unread mark.
    virtual void OpenDownLoadRow() = 0;

protected:
    ~DownloadedRows() = default;
};
