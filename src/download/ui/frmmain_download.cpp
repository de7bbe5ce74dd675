#include "shell/ui/frmmain.h"

#include "download/mydownload.h"
#include "download/ui/downloadprogress.h"
#include "services/formatsize.h"
#include "services/shellops.h"
#include "services/timetext.h"
#include "services/ui/msgboxex.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

QTreeWidgetItem *frmMain::SelectedSearchRow() const
{
    const QList<QTreeWidgetItem *> selected = ListSearch->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem *frmMain::FindHistoryRow(const QString &link) const
{
    // Whole text, case-sensitive: a link is only the same link when it is the same text.
    for (int i = 0; i < ListHistory->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListHistory->topLevelItem(i);
        for (int column = 1; column < ListHistory->columnCount(); ++column)
            if (row->text(column) == link)
                return row;
    }
    return nullptr;
}

void frmMain::PButtonDownLoad_Click()
{
    const QString folder = FEditPath->text();
    if (!ShellOps::FolderExists(folder)) {
        MsgBoxEx(QStringLiteral("没有找到路径: ") + folder, 64);
        return;
    }
    QTreeWidgetItem *row = SelectedSearchRow();
    if (!row) {
        MsgBoxEx(QStringLiteral("请先选中你要下载的文件！"), 64);
        return;
    }
    if (QTreeWidgetItem *done = FindHistoryRow(row->text(3))) {
        if (MsgBoxEx(QStringLiteral("已经下载过！要重新下载吗？"), 36) == MsgBox::No) {
            SelectPage(PageHistory);
            // The row found before asking, unless it was removed meanwhile.
            if (ListHistory->indexOfTopLevelItem(done) >= 0)
                ListHistory->setCurrentItem(done);
            return;
        }
    }
    // The question may have let a new search replace the rows: read the selection afresh.
    for (MyDownLoad *task : Tasks) {
        row = SelectedSearchRow();
        if (!row) {
            MsgBoxEx(QStringLiteral("请先选中你要下载的文件！"), 64);
            return;
        }
        if (!task->DownLoad(row->text(3), FEditPath->text()))
            continue;
        AddReport(QStringLiteral(" Start: "), task->FileName() + QLatin1Char(',') + row->text(2));
        QString number = row->text(0);
        if (number.endsWith(QLatin1Char('*'))) {
            number.chop(1);
            row->setText(0, number);
        }
        Progress->Refresh(Tasks);
        SelectPage(PageReport);
        return;
    }
    MsgBoxEx(QStringLiteral("已经有10个下载任务了，请稍后下载！"), 64);
}

void frmMain::MyDownLoad_StateChanged(int index, int state)
{
    const MyDownLoad *task = Tasks.at(index);
    switch (state) {
    case MyDownLoad::PagePartRead:
        // No yielding here: the task moves on to its next step once this returns.
        AddReport(QStringLiteral(" About: "), task->FileName() + QLatin1Char(',') + task->FileSize());
        break;
    case MyDownLoad::FileSaved:
        onFileSaved(task->FileName(), task->FilePath(), task->PageUrl());
        break;
    case MyDownLoad::Failed:
        // Users who started a download must learn that it failed; nothing else changes.
        AddReport(QStringLiteral(" Failed: "), task->FileName() + QLatin1Char(',') + task->FailureReason());
        break;
    default:
        break;
    }
}

void frmMain::onFileSaved(const QString &name, const QString &path, const QString &pageUrl)
{
    const QFileInfo saved(path);
    if (!saved.isFile()) {
        MsgBoxEx(QStringLiteral("File not found: %1").arg(path), 16);
        return;
    }
    const QString size = FormatFileSize(saved.size());
    AddReport(QStringLiteral(" Save As: "), name + QLatin1Char(',') + size);
    AddDownLoadRow(name, size, path);
    AddHistoryRow(TimeText::GeneralDate(QDateTime::currentDateTime()), name, size, path, pageUrl);
    if (OptionOn(ChkAutoOpen))
        OpenDownLoadRow();
    // The record's time is read again: it follows the opening of the file.
    QString error;
    if (!AppendHistory(TimeText::GeneralDate(QDateTime::currentDateTime()), name, size, path, pageUrl, &error))
        MsgBoxEx(error, 16);
    SelectPage(PageDownLoad);
}
