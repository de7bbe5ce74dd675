#pragma once
#include "services/ui/windowparts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class BatchController;
class CloseServer;
class CompletionHandler;
class DownloadDispatcher;
class DownloadPool;
class DownloadProgress;
class DownloadedFilesController;
class FilterBar;
class HistoryController;
class LibraryController;
class LibraryPage;
class LinkLabel;
class ListMenus;
class PartFileSweep;
class QueueController;
class SearchController;
class TabControl;
class TypingWatch;
class UpdateController;
struct SettingsValues;

// The program's only window. It builds the controls in their places, creates one controller per
// subsystem, gives each the controls it owns and the narrow parts of the others it needs, and
// runs the start-up and the shut-down. The handlers live on the controllers.
class frmMain : public QWidget, public ActivityReport, public PageSelector {
    Q_OBJECT
public:
    // The tab pages by index, as other parts select them.
    enum Pages { PageSearch = Page::Search, PageDownLoad = Page::DownLoad, PageHistory = Page::History,
                 PageReport = Page::Report, PageOption = Page::Option, PageLibrary = Page::Library };

    // The size the places are drawn for; also the least size.
    static constexpr QSize DefaultSize{437, 409};

    // `libraryWorker` runs the library's text extraction (this executable, given by main). Left
    // empty, the window indexes nothing: a test program is no extraction worker.
    explicit frmMain(QString libraryWorker = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up after construction: settings, save folder, show, update check, history.
    void Load();
    // The folder scan and the history load have put in all their rows (or the program ended
    // before the history was loaded).
    bool LoadDone() const;

    // Ends the program at once without writing Set.ini (close command, updater hand-over).
    void EndProgram();
    // Closes as the close box does, without the question about running downloads (a
    // termination signal, the session's end).
    void CloseNow();
    bool Ended() const { return m_ended; }
    // Tests replace what ending does; the default leaves the event loop.
    void SetTerminator(std::function<void()> terminator) { m_terminator = std::move(terminator); }

    void AddReport(const QString &label, const QString &text) override;
    using ActivityReport::AddReport;
    void SelectPage(int index) override;

    SearchController &Search() const { return *m_search; }
    DownloadDispatcher &Dispatcher() const { return *m_dispatcher; }
    HistoryController &History() const { return *m_history; }
    DownloadedFilesController &Files() const { return *m_files; }
    UpdateController &Update() const { return *m_update; }
    LibraryController &Library() const { return *m_library; }
    DownloadPool &Pool() const { return *m_pool; }
    QueueController &Queue() const { return *m_queue; }
    BatchController &Batch() const { return *m_batch; }
    CompletionHandler &Completion() const { return *m_completion; }

    // --- controls, in their places; each carries its name as objectName
    QLabel *LblPart;
    QLineEdit *FEditPart;
    QPushButton *PButtonSearch;
    QPushButton *PButtonDownLoad;
    QLabel *LblPath;
    QLineEdit *FEditPath;
    QPushButton *PButtonPath;
    TabControl *TControlShow;
    QTreeView *ListSearch;
    QTreeView *ListDownLoad;
    QWidget *HistoryPage;     // the History page: the list and its filter bar
    QTreeView *ListHistory;
    FilterBar *HistoryFilter; // under ListHistory; hidden until Ctrl+F
    QListWidget *ListReport;
    QWidget *OptionPage;      // the Option page: the options, the site, the language
    QGroupBox *GBoxSetting;
    QCheckBox *ChkAutoUpdata;
    QCheckBox *ChkAutoScanFolder;
    QCheckBox *ChkAutoDownLoad;
    QCheckBox *ChkAutoOpen;
    QPushButton *PButtonSite;  // "Datasheet site...": the addresses of Config.ini
    QLabel *LblLanguage;
    QComboBox *CboLanguage;    // built-in, English, Chinese; kept in Window.ini
    QLabel *LblLanguageNote;   // after a change: from the next start
    LinkLabel *LblCompany;
    LinkLabel *LabQQ;
    LinkLabel *LblUpdata;
    DownloadProgress *Progress; // bottom right, only while downloads run
    LibraryPage *PanelLibrary;
    QLabel *LblIndexing; // the same corner, while the library is indexed and no download runs

    CloseServer *Dde = nullptr;

signals:
    // Both background fills are complete (see LoadDone).
    void LoadFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildLists();
    void buildOptionPage();
    void languageChosen();
    // Opens "Datasheet site..."; true when the addresses were saved.
    bool setUpSite();
    void buildLayout();
    void placeLinkLabels();
    void createShortcuts();
    void setToolTips();
    void createControllers();
    void createBatchController();
    void startCloseServer();
    void saveFolderChanged(const QString &folder);
    void centreOnScreen();
    bool mayClose();
    // The options and the save folder as shown: what Set.ini gets.
    SettingsValues shownSettings() const;
    void showIndexing();

    bool m_ended = false;
    const QString m_libraryWorker;
    bool m_closeNow = false;
    bool m_historyLoadStarted = false;
    TypingWatch *m_typing = nullptr;
    std::optional<QString> m_languageChoice; // none made yet: Window.ini keeps none
    std::function<void()> m_terminator;
    QSize m_centredFrame; // the frame's extra size it was centred with; invalid once centred on the real frame

    std::unique_ptr<DownloadPool> m_pool;
    std::unique_ptr<PartFileSweep> m_partSweep;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<HistoryController> m_history;
    std::unique_ptr<DownloadedFilesController> m_files;
    std::unique_ptr<QueueController> m_queue;
    std::unique_ptr<DownloadDispatcher> m_dispatcher;
    std::unique_ptr<CompletionHandler> m_completion;
    std::unique_ptr<UpdateController> m_update;
    std::unique_ptr<ListMenus> m_menus;
    std::unique_ptr<BatchController> m_batch;
    std::unique_ptr<LibraryController> m_library;
};
