#pragma once
#include "history/folderscan.h"
#include "history/rowbatches.h"
#include "downloadedrows.h"

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class DownloadedFilesModel;
class QTreeView;
class QWidget;

// The DownLoad page, the save folder box, its chooser button and the scan option.
class DownloadedFilesController : public QObject, public DownloadedRows {
    Q_OBJECT
public:
    DownloadedFilesController(QTreeView *listDownLoad, QLineEdit *fEditPath, QPushButton *pButtonPath,
                              QCheckBox *chkAutoScanFolder, QWidget *dialogOwner, QObject *parent = nullptr);
    ~DownloadedFilesController() override;

    void AddDownLoadRow(const QString &name, const QString &size, const QString &path) override;
    void OpenDownLoadRow() override;
    // A row's box was ticked: asks, once the tick is stored, whether to delete the file too.
    void ListDownLoad_ItemCheck(int row);
    // Moves the row's file to the trash and removes the row; an error is shown and the row stays.
    void TrashDownLoadRow(const QPersistentModelIndex &row);
    DownloadedFilesModel &Model() const { return *m_model; }
    void ChkAutoScanFolder_Click();
    // Lists the folder's PDF files: read on a worker thread, rows put in by slices.
    void FolderScan();
    bool Scanning() const { return m_batches.Running(); }
    // Lists the folder again, also with the scan option off (F5).
    void RescanFolder();
    // Asks, then moves the selected row's file to the trash and removes the row (Delete).
    void TrashSelectedRow();
    void PButtonPath_Click();

    // The folder chooser's current folder.
    QString CDialogFolder;
    // Asks for a folder, starting at `startFolder`; empty when cancelled. Tests replace it.
    std::function<QString(const QString &startFolder)> ChooseFolder;

signals:
    void ScanDone();
    // The save folder box now names another folder (typed, chosen or set at start-up).
    void SaveFolderChanged(const QString &folder);

private:
    void askDeleteDownLoadRow(const QPersistentModelIndex &row);
    // Trash, or (where there is no trash and the user agrees) delete for good; false: the file stays.
    bool removeFile(const QString &path);

    QTreeView *ListDownLoad;
    DownloadedFilesModel *m_model;
    QLineEdit *FEditPath;
    QPushButton *PButtonPath;
    QCheckBox *ChkAutoScanFolder;
    QWidget *m_dialogOwner;
    QString m_acceptedFolder; // the box's last text that can be a save folder
    RowBatches<FolderEntry> m_batches;
    QList<QPersistentModelIndex> m_downLoadRowsAsked; // rows whose deletion question is open
};
