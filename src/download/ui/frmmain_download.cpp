#include "shell/ui/frmmain.h"

#include "download/mydownload.h"
#include "download/ui/downloadprogress.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"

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

void frmMain::MyDownLoad_StateChanged(int, int) {}
