#include "downloadedfilescontroller.h"

#include "history/savefolder.h"
#include "rowaction.h"
#include "services/formatsize.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "textsortitem.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtConcurrent>

namespace {
QTreeWidgetItem *downLoadItem(const QString &mark, const QString &name, const QString &size, const QString &path)
{
    auto *row = new TextSortItem(QStringList{mark, name, size, path});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked); // before the row is listed, so no change is reported
    return row;
}

bool optionOn(const QCheckBox *box) { return box->checkState() == Qt::Checked; }

// Tells the user when a folder cannot be the save folder; true when it can.
bool storableFolder(const QString &folder)
{
    const QString character = UnstorableFolderCharacter(folder);
    if (character.isEmpty())
        return true;
    MsgBoxEx(QStringLiteral("保存路径中不能有字符: ") + character, MsgBox::Notice);
    return false;
}
} // namespace

DownloadedFilesController::DownloadedFilesController(QTreeWidget *listDownLoad, QLineEdit *fEditPath,
                                                     QPushButton *pButtonPath, QCheckBox *chkAutoScanFolder,
                                                     QWidget *dialogOwner, QObject *parent)
    : QObject(parent), ListDownLoad(listDownLoad), FEditPath(fEditPath), PButtonPath(pButtonPath),
      ChkAutoScanFolder(chkAutoScanFolder), m_dialogOwner(dialogOwner),
      m_batches(this, [this](const std::vector<FolderEntry> &entries, size_t from, size_t to) {
          QList<QTreeWidgetItem *> rows;
          rows.reserve(static_cast<qsizetype>(to - from));
          for (size_t i = from; i < to; ++i)
              rows.append(downLoadItem(QString(), entries[i].Name, FormatFileSize(entries[i].Size), entries[i].Path));
          ListDownLoad->addTopLevelItems(rows);
      })
{
    connect(ListDownLoad, &QTreeWidget::itemDoubleClicked, this, [this] { OpenDownLoadRow(); });
    connect(ListDownLoad, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            ListDownLoad_ItemCheck(item);
    });
    connect(ChkAutoScanFolder, &QCheckBox::clicked, this, &DownloadedFilesController::ChkAutoScanFolder_Click);
    connect(FEditPath, &QLineEdit::textChanged, this, [this](const QString &folder) {
        if (!UnstorableFolderCharacter(folder).isEmpty()) {
            // Refused before anything is listed or saved there: the box goes back at once.
            const QSignalBlocker quiet(FEditPath);
            FEditPath->setText(m_acceptedFolder);
            QMetaObject::invokeMethod(this, [folder] { storableFolder(folder); }, Qt::QueuedConnection);
            return;
        }
        m_acceptedFolder = folder;
        FolderScan();
        emit SaveFolderChanged(folder);
    });
    connect(PButtonPath, &QPushButton::clicked, this, &DownloadedFilesController::PButtonPath_Click);
}

DownloadedFilesController::~DownloadedFilesController() = default;

void DownloadedFilesController::AddDownLoadRow(const QString &name, const QString &size, const QString &path)
{
    m_batches.Finish(); // the new row goes after the scanned ones
    QTreeWidgetItem *row = downLoadItem(QStringLiteral("*"), name, size, path);
    ListDownLoad->addTopLevelItem(row);
    ListDownLoad->setCurrentItem(row);
    ListDownLoad->scrollToItem(row);
}

void DownloadedFilesController::OpenDownLoadRow()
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

void DownloadedFilesController::ListDownLoad_ItemCheck(QTreeWidgetItem *item)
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

void DownloadedFilesController::askDeleteDownLoadRow(const QPersistentModelIndex &row)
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
        const int answer = MsgBoxEx(QStringLiteral("同时删除磁盘上的此文件么？"), MsgBox::YesNoCancelWarning);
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
                MsgBoxEx(error, MsgBox::Error);
                untick();
                return;
            }
        }
        delete ListDownLoad->itemFromIndex(row);
    });
    untick(); // after an error the row stays, unticked; a removed row is not found
}

void DownloadedFilesController::ChkAutoScanFolder_Click()
{
    if (optionOn(ChkAutoScanFolder)) {
        FolderScan();
        return;
    }
    m_batches.Finish(); // the question is about every row of the folder
    if (ListDownLoad->topLevelItemCount() > 0
        && MsgBoxEx(QStringLiteral("清空DownLoad列表吗？"), MsgBox::YesNoQuestion) == MsgBox::Yes)
        ListDownLoad->clear();
}

void DownloadedFilesController::FolderScan()
{
    if (!optionOn(ChkAutoScanFolder))
        return;
    // The list empties at once; a keystroke in the folder box drops the scan still running.
    m_batches.Cancel();
    ListDownLoad->clear();
    m_batches.Start(QtConcurrent::run([folder = FEditPath->text()] { return ScanPdfFolder(folder); }),
                    [this] { emit ScanDone(); });
}

void DownloadedFilesController::PButtonPath_Click()
{
    RunRowAction([this] {
        const QString current = FEditPath->text();
        const QString start = ShellOps::FolderExists(current) ? current : CDialogFolder;
        QString chosen = ChooseFolder ? ChooseFolder(start)
                                      : QFileDialog::getExistingDirectory(m_dialogOwner, QString(), start);
        if (chosen.isEmpty())
            return;
        chosen = QDir::toNativeSeparators(chosen);
        if (!storableFolder(chosen))
            return;
        CDialogFolder = chosen;
        if (chosen != current)
            FEditPath->setText(chosen); // the change runs the scan
        else
            FolderScan();
    });
}
