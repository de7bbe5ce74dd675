#include "history/folderscan.h"
#include "rowaction.h"
#include "services/formatsize.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "shell/ui/frmmain.h"
#include "textsortitem.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
QTreeWidgetItem *downLoadItem(const QString &mark, const QString &name, const QString &size, const QString &path)
{
    auto *row = new TextSortItem(QStringList{mark, name, size, path});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked); // before the row is listed, so no change is reported
    return row;
}
} // namespace

QTreeWidgetItem *frmMain::AddDownLoadRow(const QString &name, const QString &size, const QString &path)
{
    QTreeWidgetItem *row = downLoadItem(QStringLiteral("*"), name, size, path);
    ListDownLoad->addTopLevelItem(row);
    ListDownLoad->setCurrentItem(row);
    ListDownLoad->scrollToItem(row);
    return row;
}

void frmMain::OpenDownLoadRow()
{
    RunRowAction([this] {
        const QList<QTreeWidgetItem *> selected = ListDownLoad->selectedItems();
        if (selected.isEmpty())
            return;
        const QPersistentModelIndex row(ListDownLoad->indexFromItem(selected.first()));
        ShellOpen(selected.first()->text(3));
        if (QTreeWidgetItem *item = ListDownLoad->itemFromIndex(row))
            item->setText(0, QString()); // read, whether or not a program took the file
    });
}

void frmMain::ListDownLoad_ItemCheck(QTreeWidgetItem *item)
{
    // Unticking asks nothing; this also covers our own unticking and other changes of the cell.
    if (!item || item->checkState(0) != Qt::Checked)
        return;
    const QPersistentModelIndex row(ListDownLoad->indexFromItem(item));
    if (!row.isValid() || m_downLoadRowsAsked.contains(row))
        return;
    m_downLoadRowsAsked.append(row);
    // Asked once the tick has been stored: the question's event loop must not run, nor the row
    // be deleted, inside the list's own change notification.
    QMetaObject::invokeMethod(this, [this, row] { askDeleteDownLoadRow(row); }, Qt::QueuedConnection);
}

void frmMain::askDeleteDownLoadRow(const QPersistentModelIndex &row)
{
    const auto untick = [this, &row] {
        if (QTreeWidgetItem *item = ListDownLoad->itemFromIndex(row))
            item->setCheckState(0, Qt::Unchecked);
    };
    RunRowAction([&] {
        struct Forget {
            QList<QPersistentModelIndex> &asked;
            const QPersistentModelIndex &row;
            ~Forget() { asked.removeOne(row); }
        } forget{m_downLoadRowsAsked, row};

        QTreeWidgetItem *item = ListDownLoad->itemFromIndex(row);
        if (!item || item->checkState(0) != Qt::Checked)
            return; // gone or unticked before the question came up
        const int answer = MsgBoxEx(QStringLiteral("同时删除磁盘上的此文件么？"), 51);
        item = ListDownLoad->itemFromIndex(row);
        if (!item)
            return; // the row went while the question was open
        if (answer == MsgBox::Cancel) {
            item->setCheckState(0, Qt::Unchecked);
            return;
        }
        if (answer == MsgBox::Yes) {
            QString error;
            if (!ShellOps::DeleteFile(item->text(3), &error)) {
                MsgBoxEx(error, 16);
                untick();
                return;
            }
        }
        delete ListDownLoad->itemFromIndex(row);
    });
    untick(); // after an error the row stays, unticked; a removed row is not found
}

void frmMain::ChkAutoScanFolder_Click()
{
    if (OptionOn(ChkAutoScanFolder)) {
        FolderScan();
        return;
    }
    if (ListDownLoad->topLevelItemCount() > 0 && MsgBoxEx(QStringLiteral("清空DownLoad列表吗？"), 36) == MsgBox::Yes)
        ListDownLoad->clear();
}

void frmMain::FolderScan()
{
    if (!OptionOn(ChkAutoScanFolder))
        return;
    const std::vector<FolderEntry> entries = ScanPdfFolder(FEditPath->text());
    QList<QTreeWidgetItem *> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (const FolderEntry &entry : entries)
        rows.append(downLoadItem(QString(), entry.Name, FormatFileSize(entry.Size), entry.Path));
    // One batch, without repaints in between: a keystroke in the folder box rescans.
    ListDownLoad->setUpdatesEnabled(false);
    ListDownLoad->clear();
    ListDownLoad->addTopLevelItems(rows);
    ListDownLoad->setUpdatesEnabled(true);
}

void frmMain::PButtonPath_Click()
{
    RunRowAction([this] {
        const QString current = FEditPath->text();
        const QString start = ShellOps::FolderExists(current) ? current : CDialogFolder;
        QString chosen = ChooseFolder ? ChooseFolder(start) : QFileDialog::getExistingDirectory(this, QString(), start);
        if (chosen.isEmpty())
            return;
        chosen = QDir::toNativeSeparators(chosen);
        CDialogFolder = chosen;
        if (chosen != current)
            FEditPath->setText(chosen); // the change runs the scan
        else
            FolderScan();
    });
}
