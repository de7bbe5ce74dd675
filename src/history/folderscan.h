#pragma once
#include <QString>

#include <vector>

// One PDF file of the save folder, as the downloaded-files list shows it.
struct FolderEntry {
    QString Name; // file name only
    qint64 Size = 0;
    QString Path; // the folder, a separator, the name (native separators)
};

// The files of `folder` whose names end in ".pdf" in any letter case, without hidden and
// special files (sockets, devices, broken links), sub-folders not entered, in ascending order
// of name without regard to letter case. A missing or unreadable folder gives no entries; a
// file that vanishes while the folder is read is left out.
std::vector<FolderEntry> ScanPdfFolder(const QString &folder);
