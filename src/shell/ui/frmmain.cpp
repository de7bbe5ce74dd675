#include "frmmain.h"

#include "batch/ui/batchcontroller.h"

#include "download/downloadpool.h"
#include "download/partfilesweep.h"
#include "download/ui/completionhandler.h"
#include "download/ui/downloaddispatcher.h"
#include "download/ui/downloadprogress.h"
#include "download/ui/queuecontroller.h"
#include "download/rowdownloads.h"
#include "history/ui/downloadedfilescontroller.h"
#include "history/historymodel.h"
#include "history/ui/historycontroller.h"
#include "history/ui/listmenus.h"
#include "library/libraryindex.h"
#include "library/ui/librarycontroller.h"
#include "library/ui/librarypage.h"
#include "search/searchpage.h"
#include "search/searchresultsmodel.h"
#include "search/ui/searchcontroller.h"
#include "search/ui/statusdelegate.h"
#include "update/ui/updatecontroller.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/pagefetcher.h"
#include "services/shellops.h"
#include "services/timetext.h"
#include "services/translations.h"
#include "services/ui/anchorlayout.h"
#include "services/ui/appstyle.h"
#include "services/ui/baseline.h"
#include "services/ui/columnfill.h"
#include "services/ui/filterbar.h"
#include "services/ui/linklabel.h"
#include "services/ui/msgboxex.h"
#include "services/ui/typingwatch.h"
#include "shell/closeserver.h"
#include "shell/settingsfile.h"
#include "shell/ui/sitedialog.h"
#include "shell/ui/windowmemory.h"
#include "shell/windowstate.h"
#include "tabcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTime>
#include <QTreeView>
#include <QVBoxLayout>

// The icon lives in the static widgets library: its resources are registered by hand.
static void initResources() { Q_INIT_RESOURCE(vellumar); }

namespace {
// Layout figures are kept in twips, as designed; 15 twips make a pixel at 96 dpi.
constexpr int px(int twips) { return (twips * 2 + 15) / 30; }

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// The three list views: report view, whole rows selected, one at a time. Their columns come
// from the controllers' models; their widths (twips) are set once the models are in.
QTreeView *makeList(QWidget *parent)
{
    auto *list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsMovable(false);
    new ColumnFill(list);
    place(list, 120, 420, 6075, 4035);
    return list;
}

void sizeColumns(QTreeView *list, const QList<int> &twips)
{
    for (int i = 0; i < twips.size(); ++i)
        list->setColumnWidth(i, px(twips[i]));
}

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

frmMain::frmMain(QString libraryWorker, QWidget *parent) : QWidget(parent), m_libraryWorker(std::move(libraryWorker))
{
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessivane-Vellumar"));
    setWindowIcon(QIcon(QStringLiteral(":/vellumar-32.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(DefaultSize);
    // The captions carry mnemonics; their letters are underlined only where the platform does so.
    UseAppStyle();
    // The layout was drawn for a small dialog font; keep captions inside their places.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    buildControls();
    Progress = named(new DownloadProgress(this), "Progress");
    Progress->setGeometry(304, 388, 125, 16); // the free corner right of the link labels
    LblIndexing = named(new QLabel(this), "LblIndexing");
    LblIndexing->setGeometry(292, 388, 141, 16);
    LblIndexing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblIndexing->setToolTip(tr("The library is reading the save folder's PDFs"));
    LblIndexing->hide();
    buildLists();
    createControllers();
    // Columns in the order ListSearch, ListDownLoad, ListHistory, widths in twips.
    // Narrow enough that the last one, what became of the row's download, shows at the default size.
    sizeColumns(ListSearch, {400, 1100, 1700, 900, 1700});
    sizeColumns(ListDownLoad, {600, 1500, 1000, 5000});
    sizeColumns(ListHistory, {2000, 1500, 1000, 5000, 5000});
    buildLayout();
    m_typing = new TypingWatch(this);
    createShortcuts();
    setToolTips();
    SetMsgBoxOwner(this);
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    LblPart = named(new QLabel(tr("Part &Name:"), this), "LblPart");
    place(LblPart, 180, 240, 900, 180);
    FEditPart = named(new QLineEdit(this), "FEditPart");
    place(FEditPart, 1140, 180, 2655, 315);
    PButtonSearch = named(new QPushButton(tr("&Search"), this), "PButtonSearch");
    place(PButtonSearch, 3900, 120, 1215, 435);
    PButtonDownLoad = named(new QPushButton(tr("&DownLoad"), this), "PButtonDownLoad");
    place(PButtonDownLoad, 5220, 120, 1215, 435);
    LblPath = named(new QLabel(tr("Save &Path:"), this), "LblPath");
    place(LblPath, 180, 720, 900, 180);
    FEditPath = named(new QLineEdit(this), "FEditPath");
    place(FEditPath, 1140, 660, 3975, 315);
    PButtonPath = named(new QPushButton(tr("&Change"), this), "PButtonPath");
    place(PButtonPath, 5220, 600, 1215, 435);
    LblPart->setBuddy(FEditPart);
    LblPath->setBuddy(FEditPath);
    for (QPushButton *b : {PButtonSearch, PButtonDownLoad, PButtonPath}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    TControlShow = named(new TabControl(this), "TControlShow");
    place(TControlShow, 120, 1140, 6315, 4575);

    const AppConfig &config = AppConfig::Current();
    LblCompany = named(new LinkLabel(config.MakerWebAddress, config.MakerCompanyName, this), "LblCompany");
    LblCompany->move(px(180), px(5820));
    LabQQ = named(new LinkLabel(tr("技术支持"), tr("技术支持"), this), "LabQQ");
    LabQQ->move(px(2580), px(5820));
    // The company label ends before its neighbour begins, whatever the address's length.
    LblCompany->LimitWidth(LabQQ->x() - LblCompany->x() - px(60));
    LblUpdata = named(new LinkLabel(tr("检查更新"), tr("检查更新"), this), "LblUpdata");
    LblUpdata->move(px(3600), px(5820));
    placeLinkLabels();
}

// A translated caption may be longer than the place drawn for it: the label then starts after its
// left neighbour. The three share one baseline whatever fonts their texts fall back to.
void frmMain::placeLinkLabels()
{
    constexpr int gap = 12;
    LabQQ->move(std::max(LabQQ->x(), LblCompany->geometry().right() + 1 + gap), LabQQ->y());
    LblUpdata->move(std::max(LblUpdata->x(), LabQQ->geometry().right() + 1 + gap), LblUpdata->y());
    ShareBaseline({LblCompany, LabQQ, LblUpdata}, px(5820));
}

void frmMain::buildLists()
{
    ListSearch = named(makeList(TControlShow), "ListSearch");
    ListDownLoad = named(makeList(TControlShow), "ListDownLoad");
    // The History page holds the list and, under it, the filter bar (hidden until Ctrl+F).
    HistoryPage = named(new QWidget(TControlShow), "HistoryPage");
    place(HistoryPage, 120, 420, 6075, 4035);
    ListHistory = named(makeList(HistoryPage), "ListHistory");
    ListHistory->move(0, 0); // the list fills its page until the bar opens
    HistoryFilter = named(new FilterBar(ListHistory, HistoryPage), "HistoryFilter");
    auto *historyLayout = new QVBoxLayout(HistoryPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);
    historyLayout->addWidget(ListHistory);
    historyLayout->addWidget(HistoryFilter);
    ListHistory->header()->setSectionsClickable(true);
    ListHistory->header()->setSortIndicatorShown(false);
    ListReport = named(new QListWidget(TControlShow), "ListReport");
    ListReport->setUniformItemSizes(true);
    place(ListReport, 120, 420, 6075, 4035);

    buildOptionPage();

    PanelLibrary = named(new LibraryPage(TControlShow), "PanelLibrary");
    place(PanelLibrary, 120, 420, 6075, 4035);

    TControlShow->AddPage(tr("Search"), ListSearch);
    TControlShow->AddPage(tr("DownLoad"), ListDownLoad);
    TControlShow->AddPage(tr("History"), HistoryPage);
    TControlShow->AddPage(tr("Report"), ListReport);
    TControlShow->AddPage(tr("Option"), OptionPage);
    TControlShow->AddPage(tr("Library"), PanelLibrary);
    TControlShow->SetCurrentIndex(PageSearch);

    setTabOrder(FEditPart, PButtonSearch);
    setTabOrder(PButtonSearch, FEditPath);
    setTabOrder(FEditPath, PButtonDownLoad);
    setTabOrder(PButtonDownLoad, PButtonPath);
    setTabOrder(PButtonPath, TControlShow);
    setTabOrder(TControlShow, ListSearch);
    setTabOrder(ListSearch, ListDownLoad);
    setTabOrder(ListDownLoad, ListHistory);
    setTabOrder(ListHistory, HistoryFilter->Box());
    setTabOrder(HistoryFilter->Box(), ListReport);
    setTabOrder(ListReport, ChkAutoScanFolder);
    setTabOrder(ChkAutoScanFolder, ChkAutoUpdata);
    setTabOrder(ChkAutoUpdata, ChkAutoOpen);
    setTabOrder(ChkAutoOpen, ChkAutoDownLoad);
    setTabOrder(ChkAutoDownLoad, PButtonSite);
    setTabOrder(PButtonSite, CboLanguage);
    setTabOrder(CboLanguage, ChkLibraryOcr);
    setTabOrder(ChkLibraryOcr, PanelLibrary);
}

// The Option page: the four options in their group box as drawn, under it the datasheet site
// and the language, then the library's OCR.
void frmMain::buildOptionPage()
{
    OptionPage = named(new QWidget(TControlShow), "OptionPage");
    place(OptionPage, 120, 420, 6075, 4035);
    GBoxSetting = named(new QGroupBox(tr("Setting"), OptionPage), "GBoxSetting");
    place(GBoxSetting, 0, 0, 6075, 975);
    ChkAutoUpdata = named(new QCheckBox(tr("自动检查更新"), GBoxSetting), "ChkAutoUpdata");
    place(ChkAutoUpdata, 240, 240, 1395, 315);
    ChkAutoScanFolder = named(new QCheckBox(tr("自动列出所有文件"), GBoxSetting), "ChkAutoScanFolder");
    place(ChkAutoScanFolder, 3060, 240, 2055, 315);
    ChkAutoDownLoad = named(new QCheckBox(tr("自动下载第一项"), GBoxSetting), "ChkAutoDownLoad");
    place(ChkAutoDownLoad, 240, 600, 1575, 315);
    ChkAutoOpen = named(new QCheckBox(tr("下载完成后自动打开"), GBoxSetting), "ChkAutoOpen");
    place(ChkAutoOpen, 3060, 600, 1995, 315);
    // A translated caption longer than its place widens the box (the built-in ones fit).
    for (QCheckBox *box : {ChkAutoUpdata, ChkAutoScanFolder, ChkAutoDownLoad, ChkAutoOpen})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    const SettingsValues firstStart;
    ChkAutoUpdata->setChecked(firstStart.AutoUpdata == 1);
    ChkAutoScanFolder->setChecked(firstStart.AutoScanFolder == 1);
    ChkAutoDownLoad->setChecked(firstStart.AutoDownLoad == 1);
    ChkAutoOpen->setChecked(firstStart.AutoOpen == 1);
    PButtonSite = named(new QPushButton(tr("Datasheet si&te..."), OptionPage), "PButtonSite");
    PButtonSite->setGeometry(0, 74, std::max(121, PButtonSite->sizeHint().width()), 25);
    PButtonSite->setAutoDefault(false);
    connect(PButtonSite, &QPushButton::clicked, this, [this] { setUpSite(); });
    LblLanguage = named(new QLabel(tr("Lan&guage:"), OptionPage), "LblLanguage");
    CboLanguage = named(new QComboBox(OptionPage), "CboLanguage");
    CboLanguage->addItem(tr("Built-in"), QString());
    CboLanguage->addItem(QStringLiteral("English"), QStringLiteral("en")); // each in its own language
    CboLanguage->addItem(QStringLiteral("简体中文"), QStringLiteral("zh_CN"));
    CboLanguage->setCurrentIndex(std::max(0, CboLanguage->findData(Translations::Installed())));
    CboLanguage->setGeometry(405 - 150, 75, 150, 23);
    LblLanguage->setBuddy(CboLanguage);
    LblLanguage->adjustSize();
    LblLanguage->move(CboLanguage->x() - 6 - LblLanguage->width(), 79);
    LblLanguageNote = named(new QLabel(OptionPage), "LblLanguageNote");
    LblLanguageNote->setGeometry(0, 106, 405, 32);
    LblLanguageNote->setWordWrap(true);
    LblLanguageNote->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LblLanguageNote->hide();
    connect(CboLanguage, &QComboBox::activated, this, &frmMain::languageChosen);
    ChkLibraryOcr = named(new QCheckBox(tr("资料库识别扫描页（OCR）"), OptionPage), "ChkLibraryOcr");
    ChkLibraryOcr->setGeometry(0, 142, std::max(ChkLibraryOcr->sizeHint().width(), 200), 21);
    ChkLibraryOcr->setChecked(firstStart.LibraryOcr == 1);

    using A = AnchorLayout;
    auto *layout = new AnchorLayout(OptionPage, OptionPage->size());
    layout->Add(GBoxSetting, A::GrowWidth);
    layout->Add(PButtonSite, A::Fixed);
    for (QWidget *w : std::initializer_list<QWidget *>{LblLanguage, CboLanguage})
        layout->Add(w, A::FollowRight);
    layout->Add(LblLanguageNote, A::GrowWidth);
    layout->Add(ChkLibraryOcr, A::Fixed);
}

// Exact places at the default size; beyond it the lists and the two text boxes take the room,
// the buttons keep their size at the right and the link labels stay at the bottom.
void frmMain::buildLayout()
{
    using A = AnchorLayout;
    auto *window = new AnchorLayout(this, DefaultSize);
    for (QWidget *w : std::initializer_list<QWidget *>{LblPart, LblPath})
        window->Add(w, A::Fixed);
    for (QWidget *w : std::initializer_list<QWidget *>{FEditPart, FEditPath})
        window->Add(w, A::GrowWidth);
    for (QWidget *w : std::initializer_list<QWidget *>{PButtonSearch, PButtonDownLoad, PButtonPath})
        window->Add(w, A::FollowRight);
    window->Add(TControlShow, A::Grow);
    for (QWidget *w : std::initializer_list<QWidget *>{LblCompany, LabQQ, LblUpdata})
        window->Add(w, A::FollowBottom);
    window->Add(Progress, A::FollowRight | A::FollowBottom);
    window->Add(LblIndexing, A::FollowRight | A::FollowBottom);

    auto *pages = new AnchorLayout(TControlShow, TControlShow->size());
    for (QWidget *w : std::initializer_list<QWidget *>{ListSearch, ListDownLoad, HistoryPage, ListReport, OptionPage, PanelLibrary})
        pages->Add(w, A::Grow);

}

void frmMain::createShortcuts()
{
    const auto onKeys = [this](const QKeySequence &keys, QWidget *scope, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, scope);
        shortcut->setContext(scope == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_L), this, [this] {
        FEditPart->setFocus(Qt::ShortcutFocusReason);
        FEditPart->selectAll();
    });
    // Ctrl+1 to Ctrl+6 select the pages; a key beyond the last page does nothing.
    constexpr int pageKeys = 6;
    for (int i = 0; i < pageKeys; ++i)
        onKeys(QKeySequence(Qt::CTRL | (Qt::Key_1 + i)), this, [this, i] {
            if (i < TControlShow->Count())
                SelectPage(i);
        });
    onKeys(QKeySequence(Qt::Key_F5), this, [this] {
        m_files->RescanFolder();
        m_library->Refresh();
    });
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] {
        if (TControlShow->CurrentIndex() == PageHistory)
            HistoryFilter->Open();
    });
    onKeys(QKeySequence(Qt::Key_Delete), ListDownLoad, [this] { m_files->TrashSelectedRow(); });

    // The built-in Chinese captions have no letter to mark: the same Alt keys as in the
    // translations work on them all the same.
    const QList<QPair<QCheckBox *, Qt::Key>> options = {{ChkAutoUpdata, Qt::Key_U}, {ChkAutoScanFolder, Qt::Key_L},
                                                        {ChkAutoDownLoad, Qt::Key_F}, {ChkAutoOpen, Qt::Key_O},
                                                        {ChkLibraryOcr, Qt::Key_R}};
    for (const auto &[box, key] : options) {
        if (box->text().contains(QLatin1Char('&')))
            continue;
        onKeys(QKeySequence(Qt::ALT | key), this, [box = box] {
            if (!box->isVisible())
                return; // as a mnemonic: only on the page shown
            box->setFocus(Qt::ShortcutFocusReason);
            box->click();
        });
    }
}

void frmMain::setToolTips()
{
    FEditPart->setToolTip(tr("The part name to search for; Enter searches (Ctrl+L)"));
    LblPart->setToolTip(FEditPart->toolTip());
    PButtonSearch->setToolTip(tr("Search the datasheet site for the part name (Alt+S)"));
    PButtonDownLoad->setToolTip(tr("Download the datasheets of the selected results (Alt+D)"));
    FEditPath->setToolTip(tr("The folder the datasheets are saved in (Alt+P)"));
    LblPath->setToolTip(FEditPath->toolTip());
    PButtonPath->setToolTip(tr("Choose the save folder (Alt+C)"));
    TControlShow->setToolTip(tr("The pages: Ctrl+1 to Ctrl+%1").arg(TControlShow->Count()));
    for (int i = 0; i < TControlShow->Count(); ++i)
        TControlShow->Bar()->setTabToolTip(i, QKeySequence(Qt::CTRL | (Qt::Key_1 + i)).toString(QKeySequence::NativeText));
    ListSearch->setToolTip(tr("The parts found; a double-click or Enter downloads the selected ones"));
    ListDownLoad->setToolTip(tr("The PDF files of the save folder, * for a new one not opened yet; a double-click "
                                "opens, F5 lists the folder again, Delete moves the file to the trash"));
    ListHistory->setToolTip(tr("Every datasheet downloaded; a click on a column sorts by it, a double-click opens, "
                               "Ctrl+F shows only the rows with a text"));
    ListReport->setToolTip(tr("What the program has done since it started"));
    GBoxSetting->setToolTip(tr("Options, kept in Set.ini"));
    ChkAutoUpdata->setToolTip(tr("Ask the update server for a newer version at every start (Alt+U)"));
    ChkAutoScanFolder->setToolTip(tr("List the PDF files of the save folder on the DownLoad page (Alt+L)"));
    ChkAutoDownLoad->setToolTip(tr("Download the first result as soon as a search ends (Alt+F)"));
    ChkAutoOpen->setToolTip(tr("Open each datasheet once it is saved (Alt+O)"));
    ChkLibraryOcr->setToolTip(tr("Read the words of scanned pages for the Library page, at low priority once the rest "
                                 "is indexed; kept in Set.ini (Alt+R)"));
    PButtonSite->setToolTip(tr("The addresses of the datasheet site and the update server, kept in Config.ini (Alt+T)"));
    CboLanguage->setToolTip(tr("The language of the window's texts, from the next start (Alt+G)"));
    LblLanguage->setToolTip(CboLanguage->toolTip());
    LblLanguageNote->setToolTip(CboLanguage->toolTip());
}

void frmMain::createControllers()
{
    m_pool = std::make_unique<DownloadPool>();
    m_partSweep = std::make_unique<PartFileSweep>();
    m_search = std::make_unique<SearchController>(FEditPart, PButtonSearch, ListSearch, ChkAutoDownLoad, *this, *this);
    m_search->SetUpSite = [this] { return setUpSite(); };
    ListSearch->setItemDelegate(new StatusDelegate(ListSearch));
    m_history = std::make_unique<HistoryController>(ListHistory);
    m_files = std::make_unique<DownloadedFilesController>(ListDownLoad, FEditPath, PButtonPath, ChkAutoScanFolder, this);
    m_queue = std::make_unique<QueueController>(ListSearch, m_search->Model(), FEditPath, *m_pool, *this, Progress);
    // The library's indexing label gives way to the download progress while that shows.
    connect(m_queue.get(), &QueueController::ProgressDrawn, this, &frmMain::showIndexing);
    m_dispatcher = std::make_unique<DownloadDispatcher>(PButtonDownLoad, FEditPath, *m_search, *m_history,
                                                        m_queue->Rows(), m_queue->Burst(), *this, *this);
    m_search->SetDownloadCommand(m_dispatcher.get());
    m_queue->SetDownloadCommand(m_dispatcher.get());
    m_completion = std::make_unique<CompletionHandler>(*m_pool, ChkAutoOpen, *m_files, *m_history, *this, *this);
    // The page stays while the user types in a text box; the corner and the notification tell.
    m_completion->MaySwitchPage = [this] { return m_queue->Burst().CompletionMaySwitchPage() && !m_typing->Typing(); };
    m_menus = std::make_unique<ListMenus>(ListDownLoad, *m_files, ListHistory, *m_history,
                                          [this](const QString &link, const QString &name) {
                                              m_queue->DownloadAgain(link, name);
                                          });
    // Right after a search: rows already in the history or in the save folder say so.
    connect(&m_search->Model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        m_queue->Rows().MarkKnownRows(
            first, last, [this](const QString &link) { return m_history->FindLink(link).isValid(); }, FEditPath->text());
    });
    m_update = std::make_unique<UpdateController>(LblUpdata, LabQQ, LblCompany, [this] { EndProgram(); },
                                                  [this] { return m_ended; });
    createBatchController();

    LibraryIndexer::Options libraryOptions;
    libraryOptions.Database = LibraryDatabaseFile();
    libraryOptions.Program = m_libraryWorker;
    libraryOptions.History = DataPaths::HistoryFile();
    m_library = std::make_unique<LibraryController>(PanelLibrary, libraryOptions);
    connect(m_library.get(), &LibraryController::ProgressTextChanged, this, &frmMain::showIndexing);
    connect(ChkLibraryOcr, &QCheckBox::toggled, m_library.get(), &LibraryController::SetOcr);
    connect(m_batch.get(), &BatchController::SavingIntoProjectFolder, this, [this](const QString &folder) {
        if (m_libraryWorker.isEmpty())
            return; // the library is off (test programs are no extraction workers)
        if (const Outcome<void> added = m_library->AddFolder(folder); !added)
            AddReport(QStringLiteral(" Library: "), added.reason());
    });
    // A saved datasheet is indexed as soon as it lands.
    // With what the search row said of it, while that search is still listed.
    m_completion->IndexFile = [this](const QString &path, const QString &pageUrl) {
        if (m_libraryWorker.isEmpty())
            return;
        const SearchResultsModel &rows = m_search->Model();
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (const SearchResultsModel::Row &row = rows.RowAt(i); row.Url == pageUrl) {
                m_library->IndexFile(path, row.PartNo, row.DownloadDescription());
                return;
            }
        }
        m_library->IndexFile(path);
    };
    // A forgotten record takes what the site said of its file out of the library.
    connect(m_history.get(), &HistoryController::Forgotten, m_library.get(), &LibraryController::Refresh);

    connect(m_files.get(), &DownloadedFilesController::SaveFolderChanged, this, &frmMain::saveFolderChanged);
    const auto loadStep = [this] {
        if (LoadDone())
            emit LoadFinished();
    };
    connect(m_history.get(), &HistoryController::Loaded, this, loadStep);
    connect(m_files.get(), &DownloadedFilesController::ScanDone, this, loadStep);

    // A focused push button takes Enter as well as Space; still no window-wide default button.
    for (QPushButton *button : {PButtonSearch, PButtonDownLoad, PButtonPath})
        button->installEventFilter(this);
}

// A whole parts list: dropped on the window, pasted into the part box or chosen from the Search
// list's context menu. Its rows go into the Search list; the completion handling reports, lists
// and records its files as it does every download's.
void frmMain::createBatchController()
{
    BatchController::Hooks hooks;
    hooks.SaveFolder = [this] { return FEditPath->text(); };
    hooks.Report = [this](const QString &label, const QString &text) { AddReport(label, text); };
    hooks.Started = [this] { SelectPage(PageSearch); };
    hooks.AfterRecorded = [this](std::function<void()> then) { m_history->AfterAppends(std::move(then)); };
    hooks.RecordCopy = [this](const HistoryRecord &record) {
        m_history->AppendHistory(record, [this, record](const Outcome<void> &appended) {
            if (!appended)
                return AddReport(ReportLines::Failed(record.Name, appended.reason()));
            AddReport(ReportLines::SaveAs(record.Name, record.Size));
            m_history->AddHistoryRow(record);
        });
    };
    hooks.SavedInHistory = [this](const QString &link) -> std::optional<QString> {
        const QPersistentModelIndex row = m_history->FindLink(link);
        return row.isValid() ? std::optional<QString>(m_history->Model().Record(row.row()).Path) : std::nullopt;
    };
    m_batch = std::make_unique<BatchController>(m_pool.get(), &m_search->Model(), ListSearch, this, std::move(hooks));
    m_batch->Install(FEditPart);
    // The Search button is the search's busy flag: no search may clear the batch's rows.
    connect(m_batch.get(), &BatchController::RunningChanged, PButtonSearch,
            [this](bool running) { PButtonSearch->setEnabled(!running); });
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::centreOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    if (screen.isValid())
        move(screen.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

bool frmMain::event(QEvent *event)
{
    // A window manager puts its frame around the window after it is shown: centred again, once,
    // on the frame it then has.
    if (event->type() == QEvent::Move && m_centredFrame.isValid()
        && frameGeometry().size() - size() != m_centredFrame) {
        m_centredFrame = QSize();
        centreOnScreen();
    }
    return QWidget::event(event);
}

bool frmMain::LoadDone() const
{
    return m_ended || (m_historyLoadStarted && !m_history->Loading() && !m_files->Scanning());
}

void frmMain::showIndexing()
{
    // The download progress has the corner while it shows.
    const QString text = m_library->ProgressText();
    LblIndexing->setText(text);
    LblIndexing->setVisible(!text.isEmpty() && !Progress->isVisible());
}

void frmMain::saveFolderChanged(const QString &folder)
{
    // The library follows the save folder (the controller waits for the typing to pause).
    if (!m_libraryWorker.isEmpty())
        m_library->SetFolder(folder);
    // Part files left behind by a run that was killed are removed whenever a folder becomes
    // the save folder (a live copy's own part files are held, and stay).
    m_partSweep->Sweep(folder);
}

// The start-up, in its order. The folder scan (step 6) and the history load (step 9) read on a
// worker thread and fill their lists in slices: the window takes input at once.
void frmMain::Load()
{
    // Settings; a missing or damaged file leaves the first-start states.
    QString candidate;
    const Outcome<SettingsValues> saved = ReadSettingsFile(DataPaths::SettingsFile());
    if (saved) {
        ChkAutoUpdata->setChecked(saved->AutoUpdata == 1);
        ChkAutoScanFolder->setChecked(saved->AutoScanFolder == 1);
        ChkAutoDownLoad->setChecked(saved->AutoDownLoad == 1);
        ChkAutoOpen->setChecked(saved->AutoOpen == 1);
        ChkLibraryOcr->setChecked(saved->LibraryOcr == 1);
        candidate = saved->SaveFolder;
    } else if (!saved.reason().isEmpty()) {
        MsgBoxEx(saved.reason(), MsgBox::Error);
    }
    m_files->CDialogFolder = SaveFolderOrDesktop(candidate);
    FEditPath->setText(m_files->CDialogFolder); // runs the folder scan

    // What a close would write, kept current for an end the window's thread cannot take part in.
    const auto publish = [this] { PublishLastKnownSettings(DataPaths::SettingsFile(), shownSettings()); };
    publish();
    for (QCheckBox *box : {ChkAutoUpdata, ChkAutoScanFolder, ChkAutoDownLoad, ChkAutoOpen, ChkLibraryOcr})
        connect(box, &QCheckBox::toggled, this, publish);
    connect(FEditPath, &QLineEdit::textChanged, this, publish);

    startCloseServer();

    // Size, place, page and column widths as the window was left; a place off every screen
    // comes back onto one. Without a place of its own it opens centred.
    const WindowState remembered = ReadWindowState(DataPaths::WindowFile());
    m_languageChoice = remembered.Language;
    WindowMemory::Apply(this, remembered);
    if (remembered.Page && *remembered.Page < TControlShow->Count())
        SelectPage(*remembered.Page);
    const bool centred = !remembered.Position;
    if (centred)
        centreOnScreen(); // where it appears
    show();
    if (centred) {
        centreOnScreen(); // with its frame, where the platform knows it at once
        m_centredFrame = frameGeometry().size() - size();
    }
    FEditPart->setFocus();
    repaint();

    m_update->AnnounceUpToDate = false;
    if (ChkAutoUpdata->isChecked())
        m_update->UpdateCheck();
    if (m_ended)
        return;
    m_update->AnnounceUpToDate = true;

    m_historyLoadStarted = true;
    m_history->LoadHistory();
}

bool frmMain::setUpSite()
{
    const QString word = FEditPart->text().trimmed().size() >= MinSearchLength ? FEditPart->text().trimmed()
                                                                               : QStringLiteral("LM317");
    return SiteDialog::Ask(DataPaths::ConfigFile(), word, this);
}

// Kept at once; the window's texts change with the next start, which the note says.
void frmMain::languageChosen()
{
    const QString language = CboLanguage->currentData().toString();
    m_languageChoice = language;
    if (const Outcome<void> written = WriteLanguageChoice(DataPaths::WindowFile(), language); !written)
        qWarning("Window.ini could not be written: %s", qPrintable(written.reason()));
    const bool changed = language != Translations::Installed();
    LblLanguageNote->setText(changed ? tr("The window changes to %1 when Vellumar starts next.").arg(CboLanguage->currentText())
                                     : QString());
    LblLanguageNote->setVisible(changed);
}

void frmMain::startCloseServer()
{
    Dde = new CloseServer(AppConfig::Current().CloseCommand, this);
    connect(Dde, &CloseServer::endRequested, this, &frmMain::EndProgram);
    // Without the server the updater cannot end this copy: say so where the updater's user looks.
    if (const Outcome<void> listening = Dde->Listen(CloseServer::DefaultName()); !listening)
        qWarning("The close command is unavailable: %s", qPrintable(listening.reason()));
}

void frmMain::AddReport(const QString &label, const QString &text)
{
    ListReport->addItem(TimeText::TimeOfDay(QTime::currentTime()) + label + text);
    ListReport->setCurrentRow(ListReport->count() - 1);
}

void frmMain::SelectPage(int index) { TControlShow->SetCurrentIndex(index); }

void frmMain::EndProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    ForgetLastKnownSettings(); // this end writes no Set.ini, nor may anyone after it
    m_search->StopSearch();
    AbortPageFetches();
    if (m_terminator) {
        m_terminator();
        return;
    }
    hide();
    QCoreApplication::exit(0);
}

void frmMain::CloseNow()
{
    m_closeNow = true;
    close();
}

// Closing ends the downloads that run or wait: the user is asked first, No being the default.
bool frmMain::mayClose()
{
    if (m_ended || m_closeNow)
        return true;
    const int unfinished = m_queue->Unfinished();
    if (unfinished == 0)
        return true;
    const QString question = tr("还有 %n 个下载正在进行或等待，关闭将停止它们。仍要关闭吗？", nullptr,
                                unfinished);
    return MsgBoxEx(question, MsgBox::YesNoQuestionNoDefault) == MsgBox::Yes;
}

SettingsValues frmMain::shownSettings() const
{
    SettingsValues values;
    values.AutoUpdata = ChkAutoUpdata->isChecked() ? 1 : 0;
    values.AutoScanFolder = ChkAutoScanFolder->isChecked() ? 1 : 0;
    values.AutoDownLoad = ChkAutoDownLoad->isChecked() ? 1 : 0;
    values.AutoOpen = ChkAutoOpen->isChecked() ? 1 : 0;
    values.LibraryOcr = ChkLibraryOcr->isChecked() ? 1 : 0;
    values.SaveFolder = FEditPath->text();
    return values;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // A search still putting in rows ends here, as on the close command: nothing is started
    // after the window has gone.
    m_search->StopSearch();
    if (!m_ended) {
        // A write that fails still ends the program; the previous file stays whole.
        if (const Outcome<void> written = WriteSettingsFile(DataPaths::SettingsFile(), shownSettings()); !written)
            qWarning("Set.ini could not be written: %s", qPrintable(written.reason()));
        WindowState state = WindowMemory::Capture(this, TControlShow->CurrentIndex());
        state.Language = m_languageChoice;
        if (const Outcome<void> written = WriteWindowState(DataPaths::WindowFile(), state); !written)
            qWarning("Window.ini could not be written: %s", qPrintable(written.reason()));
        // The program ends with this close, also in the middle of a page fetch.
        m_ended = true;
        AbortPageFetches();
    }
    event->accept();
}
