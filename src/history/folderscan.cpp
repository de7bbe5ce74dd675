#include "folderscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

std::vector<FolderEntry> ScanPdfFolder(const QString &folder)
{
    std::vector<FolderEntry> entries;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return entries;

    QString base = QDir::cleanPath(QDir(folder).absolutePath());
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    base = QDir::toNativeSeparators(base);

    // Without QDir::Hidden and QDir::System those stay out; without QDir::CaseSensitive the
    // pattern ignores letter case. One stat per file, for its size.
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const qint64 size = info.size(); // the stat; it also tells whether the file is still there
        if (!info.exists())
            continue;
        const QString name = info.fileName();
        entries.push_back({name, size, base + name});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        const int folded = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    return entries;
}
