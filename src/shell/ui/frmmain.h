#pragma once
#include <QPersistentModelIndex>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CloseServer;
class DownloadProgress;
class LinkLabel;
class MyDownLoad;
class TabControl;

// The program's only window. Controls are public, as the handlers of every subsystem and the
// tests work on them; each subsystem's handlers live in their own frmmain_*.cpp file.
class frmMain : public QWidget {
    Q_OBJECT
public:
    enum Page { PageSearch = 0, PageDownLoad = 1, PageHistory = 2, PageReport = 3, PageOption = 4 };
    static constexpr int TaskCount = 10;

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up after construction: settings, save folder, show, update check, history.
    void Load();

    // Ends the program at once without writing Set.ini (close command, updater hand-over).
    void EndProgram();
    bool Ended() const { return m_ended; }
    // Tests replace what ending does; the default leaves the event loop.
    void SetTerminator(std::function<void()> terminator) { m_terminator = std::move(terminator); }

    // The activity report: time of day + label + text; the newest entry is selected.
    void AddReport(const QString &label, const QString &text);
    void SelectPage(int index);

    bool OptionOn(const QCheckBox *box) const;

    // --- controls
    QLabel *LblPart;
    QLineEdit *FEditPart;
    QPushButton *PButtonSearch;
    QPushButton *PButtonDownLoad;
    QLabel *LblPath;
    QLineEdit *FEditPath;
    QPushButton *PButtonPath;
    TabControl *TControlShow;
    QTreeWidget *ListSearch;
    QTreeWidget *ListDownLoad;
    QTreeWidget *ListHistory;
    QListWidget *ListReport;
    QGroupBox *GBoxSetting;
    QCheckBox *ChkAutoUpdata;
    QCheckBox *ChkAutoScanFolder;
    QCheckBox *ChkAutoDownLoad;
    QCheckBox *ChkAutoOpen;
    LinkLabel *LblCompany;
    LinkLabel *LabQQ;
    LinkLabel *LblUpdata;
    std::array<MyDownLoad *, TaskCount> Tasks{};
    DownloadProgress *Progress; // bottom right, only while downloads run

    bool AnnounceUpToDate = false;
    CloseServer *Dde = nullptr;

    // --- search (frmmain_search.cpp)
    void SearchCommand();
    void FEditPart_GotFocus();
    void FEditPart_KeyPress(int key);
    void ListSearch_DblClick();

    // --- download dispatcher and completion (frmmain_download.cpp)
    void PButtonDownLoad_Click();
    void MyDownLoad_StateChanged(int index, int state);
    QTreeWidgetItem *SelectedSearchRow() const;
    QTreeWidgetItem *FindHistoryRow(const QString &link) const;

    // --- history (frmmain_history.cpp)
    void LoadHistory();
    // Appends one record to History.log; on failure returns false with the reason in `error`.
    bool AppendHistory(const QString &time, const QString &name, const QString &size, const QString &path,
                       const QString &url, QString *error = nullptr);
    void ListHistory_DblClick();
    void ListHistory_ColumnClick(int column);

    // --- downloaded files and folder scan (frmmain_files.cpp)
    void OpenDownLoadRow();
    void ListDownLoad_ItemCheck(QTreeWidgetItem *item);
    void ChkAutoScanFolder_Click();
    void FolderScan();
    void PButtonPath_Click();
    QString CDialogFolder; // the folder chooser's current folder

    // --- rows of the two lists for the completion handling, the folder chooser, the history
    //     list's sort state (frmmain_history.cpp, frmmain_files.cpp)
    // Adds an unread ("*") row at the end of ListDownLoad and selects it.
    QTreeWidgetItem *AddDownLoadRow(const QString &name, const QString &size, const QString &path);
    // Adds a row at the end of ListHistory (also while it is sorted) and selects it.
    QTreeWidgetItem *AddHistoryRow(const QString &time, const QString &name, const QString &size,
                                   const QString &path, const QString &url);
    // Asks for a folder, starting at `startFolder`; empty when cancelled. Tests replace it.
    std::function<QString(const QString &startFolder)> ChooseFolder;
    int ListHistorySortKey = 0;   // sort column
    int ListHistorySortOrder = 0; // 0 ascending, 1 descending

    // --- update check and maker links (frmmain_update.cpp)
    void UpdateCheck();
    void LabQQ_Click();
    void LblCompany_Click();
    QString UpdaterPath; // Update.exe in the program folder

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFileSaved(const QString &name, const QString &path, const QString &pageUrl);
    void buildControls();
    void buildLists();
    void connectHandlers();
    void startCloseServer();

    bool m_ended = false;
    std::function<void()> m_terminator;

    // --- downloaded-files list (frmmain_files.cpp)
    void askDeleteDownLoadRow(const QPersistentModelIndex &row);
    QList<QPersistentModelIndex> m_downLoadRowsAsked; // rows whose deletion question is open
};
