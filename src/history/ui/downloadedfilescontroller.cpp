#include "downloadedfilescontroller.h"

#include "history/downloadedfilesmodel.h"
#include "history/savefolder.h"
#include "rowaction.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"

#include <QFileInfo>
#include <QFile>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace {
bool optionOn(const QCheckBox *box) { return box->checkState() == Qt::Checked; }

// Tells the user when a folder cannot be the save folder; true when it can.
bool storableFolder(const QString &folder)
{
    const QString character = UnstorableFolderCharacter(folder);
    if (character.isEmpty())
        return true;
    MsgBoxEx(DownloadedFilesController::tr("保存路径中不能有字符: ") + character, MsgBox::OkOnly | MsgBox::WarningIcon);
    return false;
}
} // namespace

DownloadedFilesController::DownloadedFilesController(QTreeView *listDownLoad, QLineEdit *fEditPath,
                                                     QPushButton *pButtonPath, QCheckBox *chkAutoScanFolder,
                                                     QWidget *dialogOwner, QObject *parent)
    : QObject(parent), ListDownLoad(listDownLoad), m_model(new DownloadedFilesModel(this)), FEditPath(fEditPath),
      PButtonPath(pButtonPath), ChkAutoScanFolder(chkAutoScanFolder), m_dialogOwner(dialogOwner),
      m_batches(this, [this](std::vector<FolderEntry> &&entries) { m_model->AppendEntries(entries); })
{
    ListDownLoad->setModel(m_model);
    connect(ListDownLoad, &QAbstractItemView::doubleClicked, this, [this] { OpenDownLoadRow(); });
    connect(m_model, &DownloadedFilesModel::RowTicked, this, &DownloadedFilesController::ListDownLoad_ItemCheck);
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
    const QModelIndex row = m_model->index(m_model->AppendUnread(name, size, path), 0);
    ListDownLoad->setCurrentIndex(row);
    ListDownLoad->scrollTo(row);
}

void DownloadedFilesController::OpenDownLoadRow()
{
    RunRowAction([this] {
        const QModelIndexList selected = ListDownLoad->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        const QPersistentModelIndex row(selected.first());
        ShellOpen(m_model->RowAt(row.row()).Path);
        if (row.isValid())
            m_model->MarkRead(row.row()); // read, whether or not a program took the file
    });
}

void DownloadedFilesController::ListDownLoad_ItemCheck(int rowNumber)
{
    const QPersistentModelIndex row(m_model->index(rowNumber, 0));
    if (!row.isValid() || m_downLoadRowsAsked.contains(row))
        return;
    m_downLoadRowsAsked.append(row);
    // Asked once the tick has been stored: the question's event loop must not run, nor the row
    // be removed, inside the model's own change notification.
    QMetaObject::invokeMethod(this, [this, row] { askDeleteDownLoadRow(row); }, Qt::QueuedConnection);
}

void DownloadedFilesController::askDeleteDownLoadRow(const QPersistentModelIndex &row)
{
    // The row is held by reference: rows may be added, opened or removed while the question is open.
    const auto untick = [this, &row] {
        if (row.isValid())
            m_model->SetTicked(row.row(), false);
    };
    RunRowAction([&] {
        struct Forget {
            QList<QPersistentModelIndex> &asked;
            const QPersistentModelIndex &row;
            ~Forget() { asked.removeOne(row); }
        } forget{m_downLoadRowsAsked, row};

        if (!row.isValid() || !m_model->RowAt(row.row()).Ticked)
            return; // gone or unticked before the question came up
        const int answer = MsgBoxEx(tr("同时删除磁盘上的此文件么？"), MsgBox::YesNoCancelWarning);
        if (!row.isValid())
            return; // the row went while the question was open
        if (answer == MsgBox::Cancel) {
            untick();
            return;
        }
        if (answer == MsgBox::Yes) {
            if (!removeFile(m_model->RowAt(row.row()).Path) || !row.isValid())
                return; // the file stays, and so does its row (unticked below)
        }
        if (row.isValid())
            m_model->RemoveRow(row.row());
    });
    untick(); // after an error the row stays, unticked; a removed row is not found
}

bool DownloadedFilesController::removeFile(const QString &path)
{
    // A missing or read-only file is an error of its own: no trash would change that.
    if (const Outcome<void> removable = ShellOps::Removable(path); !removable) {
        MsgBoxEx(removable.reason(), MsgBox::Error);
        return false;
    }
    // To the trash, where the user can still get it back.
    if (ShellOps::TrashFile(path))
        return true;
    // A file system without a trash: the file would otherwise never go, so ask before it goes for good.
    if (MsgBoxEx(tr("回收站不可用。永久删除此文件么？"), MsgBox::YesNoQuestionNoDefault) != MsgBox::Yes)
        return false;
    if (const Outcome<void> deleted = ShellOps::DeleteFile(path); !deleted) {
        MsgBoxEx(deleted.reason(), MsgBox::Error);
        return false;
    }
    return true;
}

void DownloadedFilesController::TrashDownLoadRow(const QPersistentModelIndex &row)
{
    RunRowAction([&] {
        if (!row.isValid())
            return;
        if (const Outcome<void> trashed = ShellOps::TrashFile(m_model->RowAt(row.row()).Path); !trashed) {
            MsgBoxEx(trashed.reason(), MsgBox::Error);
            return;
        }
        if (row.isValid())
            m_model->RemoveRow(row.row());
    });
}

void DownloadedFilesController::ChkAutoScanFolder_Click()
{
    if (optionOn(ChkAutoScanFolder)) {
        FolderScan();
        return;
    }
    m_batches.Finish(); // the question is about every row of the folder
    if (m_model->rowCount() > 0 && MsgBoxEx(tr("清空DownLoad列表吗？"), MsgBox::YesNoQuestion) == MsgBox::Yes)
        m_model->Clear();
}

void DownloadedFilesController::FolderScan()
{
    if (optionOn(ChkAutoScanFolder))
        RescanFolder();
}

// Asked for by the user (F5): the folder is listed whatever the scan option says.
void DownloadedFilesController::RescanFolder()
{
    // The list empties at once; a keystroke in the folder box drops the scan still running.
    m_batches.Cancel();
    m_model->Clear();
    m_batches.Start(
        [folder = FEditPath->text()](const auto &feed, const auto &) {
            feed(ScanPdfFolder(folder));
            return Outcome<void>();
        },
        [this](const Outcome<void> &) { emit ScanDone(); });
}

void DownloadedFilesController::TrashSelectedRow()
{
    const QModelIndexList selected = ListDownLoad->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const QPersistentModelIndex row(selected.first());
    RunRowAction([&] {
        const QString path = m_model->RowAt(row.row()).Path;
        const int answer = MsgBoxEx(tr("把此文件移到回收站么？") + QStringLiteral("\r\n") + path, MsgBox::YesNoQuestion);
        if (answer != MsgBox::Yes || !row.isValid())
            return; // declined, or the row went while the question was open
        // A file already gone leaves nothing to move; its row goes all the same.
        if (QFileInfo::exists(path) && !QFile::moveToTrash(path)) {
            MsgBoxEx(tr("无法把文件移到回收站: ") + path, MsgBox::Error);
            return;
        }
        m_model->RemoveRow(row.row());
    });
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
        // The box may have been typed into while the chooser was open: compare with it now.
        if (chosen != FEditPath->text())
            FEditPath->setText(chosen); // the change runs the scan
        else
            FolderScan();
    });
}
