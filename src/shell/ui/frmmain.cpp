#include "frmmain.h"

#include "download/mydownload.h"
#include "download/ui/downloadprogress.h"
#include "linklabel.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/pagefetcher.h"
#include "services/shellops.h"
#include "services/timetext.h"
#include "services/ui/msgboxex.h"
#include "shell/closeserver.h"
#include "shell/settingsfile.h"
#include "tabcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTreeWidget>

namespace {
// Layout figures are kept in twips, as designed; 15 twips make a pixel at 96 dpi.
constexpr int px(int twips) { return (twips * 2 + 15) / 30; }

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QTreeWidget *makeList(QWidget *parent, const QList<QPair<const char *, int>> &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    QStringList captions;
    for (const auto &column : columns)
        captions << QString::fromUtf8(column.first);
    list->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i)
        list->setColumnWidth(i, px(columns[i].second));
    place(list, 120, 420, 6075, 4035);
    return list;
}
} // namespace

frmMain::frmMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessivane-Vellumar"));
    setWindowIcon(QIcon(QStringLiteral(":/vellumar-32.png")));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(6555), px(6135));
    // The layout was drawn for a small dialog font; keep captions inside their places.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    buildControls();
    Progress = new DownloadProgress(this);
    Progress->setGeometry(304, 388, 125, 16); // the free corner right of the link labels
    // Ten idle tasks, indices 0 to 9; their events reach the window with their index.
    for (int i = 0; i < TaskCount; ++i) {
        Tasks[i] = new MyDownLoad(this);
        connect(Tasks[i], &MyDownLoad::StateChanged, this, [this, i](int state) {
            MyDownLoad_StateChanged(i, state);
            Progress->Refresh(Tasks);
        });
        connect(Tasks[i], &MyDownLoad::ProgressChanged, this, [this] { Progress->Refresh(Tasks); });
    }
    buildLists();
    connectHandlers();
    SetMsgBoxOwner(this);
    UpdaterPath = DataPaths::UpdaterProgram();
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    LblPart = new QLabel(QStringLiteral("Part Name:"), this);
    place(LblPart, 180, 240, 900, 180);
    FEditPart = new QLineEdit(this);
    place(FEditPart, 1140, 180, 2655, 315);
    PButtonSearch = new QPushButton(QStringLiteral("Search"), this);
    place(PButtonSearch, 3900, 120, 1215, 435);
    PButtonDownLoad = new QPushButton(QStringLiteral("DownLoad"), this);
    place(PButtonDownLoad, 5220, 120, 1215, 435);
    LblPath = new QLabel(QStringLiteral("Save Path:"), this);
    place(LblPath, 180, 720, 900, 180);
    FEditPath = new QLineEdit(this);
    place(FEditPath, 1140, 660, 3975, 315);
    PButtonPath = new QPushButton(QStringLiteral("Change"), this);
    place(PButtonPath, 5220, 600, 1215, 435);
    for (QPushButton *b : {PButtonSearch, PButtonDownLoad, PButtonPath}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    TControlShow = new TabControl(this);
    place(TControlShow, 120, 1140, 6315, 4575);

    const AppConfig &config = AppConfig::Current();
    LblCompany = new LinkLabel(config.MakerWebAddress, config.MakerCompanyName, this);
    LblCompany->move(px(180), px(5820));
    LabQQ = new LinkLabel(QStringLiteral("技术支持"), QStringLiteral("技术支持"), this);
    LabQQ->move(px(2580), px(5820));
    LblUpdata = new LinkLabel(QStringLiteral("检查更新"), QStringLiteral("检查更新"), this);
    LblUpdata->move(px(3600), px(5820));
}

void frmMain::buildLists()
{
    ListSearch = makeList(TControlShow, {{"NO", 500}, {"Part no", 1000}, {"Electronics Description", 3000}, {"URL", 4000}});
    ListDownLoad = makeList(TControlShow, {{"Read", 600}, {"Name", 1500}, {"Size", 1000}, {"Path", 5000}});
    ListHistory = makeList(TControlShow, {{"Time", 2000}, {"Name", 1500}, {"Size", 1000}, {"Path", 5000}, {"URL", 5000}});
    ListHistory->header()->setSectionsClickable(true);
    ListHistory->header()->setSortIndicatorShown(false);
    ListReport = new QListWidget(TControlShow);
    ListReport->setUniformItemSizes(true);
    place(ListReport, 120, 420, 6075, 4035);

    GBoxSetting = new QGroupBox(QStringLiteral("Setting"), TControlShow);
    place(GBoxSetting, 120, 420, 6075, 975);
    ChkAutoUpdata = new QCheckBox(QStringLiteral("自动检查更新"), GBoxSetting);
    place(ChkAutoUpdata, 240, 240, 1395, 315);
    ChkAutoScanFolder = new QCheckBox(QStringLiteral("自动列出所有文件"), GBoxSetting);
    place(ChkAutoScanFolder, 3060, 240, 2055, 315);
    ChkAutoDownLoad = new QCheckBox(QStringLiteral("自动下载第一项"), GBoxSetting);
    place(ChkAutoDownLoad, 240, 600, 1575, 315);
    ChkAutoOpen = new QCheckBox(QStringLiteral("下载完成后自动打开"), GBoxSetting);
    place(ChkAutoOpen, 3060, 600, 1995, 315);
    const SettingsValues firstStart;
    ChkAutoUpdata->setChecked(firstStart.AutoUpdata == 1);
    ChkAutoScanFolder->setChecked(firstStart.AutoScanFolder == 1);
    ChkAutoDownLoad->setChecked(firstStart.AutoDownLoad == 1);
    ChkAutoOpen->setChecked(firstStart.AutoOpen == 1);

    TControlShow->AddPage(QStringLiteral("Search"), ListSearch);
    TControlShow->AddPage(QStringLiteral("DownLoad"), ListDownLoad);
    TControlShow->AddPage(QStringLiteral("History"), ListHistory);
    TControlShow->AddPage(QStringLiteral("Report"), ListReport);
    TControlShow->AddPage(QStringLiteral("Option"), GBoxSetting);
    TControlShow->SetCurrentIndex(PageSearch);

    setTabOrder(FEditPart, PButtonSearch);
    setTabOrder(PButtonSearch, FEditPath);
    setTabOrder(FEditPath, PButtonDownLoad);
    setTabOrder(PButtonDownLoad, PButtonPath);
    setTabOrder(PButtonPath, TControlShow);
    setTabOrder(TControlShow, ListSearch);
    setTabOrder(ListSearch, ListDownLoad);
    setTabOrder(ListDownLoad, ListHistory);
    setTabOrder(ListHistory, ListReport);
    setTabOrder(ListReport, ChkAutoScanFolder);
    setTabOrder(ChkAutoScanFolder, ChkAutoUpdata);
    setTabOrder(ChkAutoUpdata, ChkAutoOpen);
    setTabOrder(ChkAutoOpen, ChkAutoDownLoad);
}

void frmMain::connectHandlers()
{
    FEditPart->installEventFilter(this);
    connect(PButtonSearch, &QPushButton::clicked, this, &frmMain::SearchCommand);
    connect(ListSearch, &QTreeWidget::itemDoubleClicked, this, [this] { ListSearch_DblClick(); });
    connect(PButtonDownLoad, &QPushButton::clicked, this, &frmMain::PButtonDownLoad_Click);
    connect(ListHistory, &QTreeWidget::itemDoubleClicked, this, [this] { ListHistory_DblClick(); });
    connect(ListHistory->header(), &QHeaderView::sectionClicked, this, &frmMain::ListHistory_ColumnClick);
    connect(ListDownLoad, &QTreeWidget::itemDoubleClicked, this, [this] { OpenDownLoadRow(); });
    connect(ListDownLoad, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            ListDownLoad_ItemCheck(item);
    });
    connect(ChkAutoScanFolder, &QCheckBox::clicked, this, &frmMain::ChkAutoScanFolder_Click);
    connect(FEditPath, &QLineEdit::textChanged, this, &frmMain::FolderScan);
    connect(PButtonPath, &QPushButton::clicked, this, &frmMain::PButtonPath_Click);
    connect(LblUpdata, &LinkLabel::clicked, this, &frmMain::UpdateCheck);
    connect(LabQQ, &LinkLabel::clicked, this, &frmMain::LabQQ_Click);
    connect(LblCompany, &LinkLabel::clicked, this, &frmMain::LblCompany_Click);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEditPart) {
        if (event->type() == QEvent::FocusIn)
            FEditPart_GotFocus();
        else if (event->type() == QEvent::KeyPress)
            FEditPart_KeyPress(static_cast<QKeyEvent *>(event)->key());
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::Load()
{
    // Settings; a missing or damaged file leaves the first-start states.
    QString candidate;
    QString settingsError;
    if (const auto saved = ReadSettingsFile(DataPaths::SettingsFile(), &settingsError)) {
        ChkAutoUpdata->setChecked(saved->AutoUpdata == 1);
        ChkAutoScanFolder->setChecked(saved->AutoScanFolder == 1);
        ChkAutoDownLoad->setChecked(saved->AutoDownLoad == 1);
        ChkAutoOpen->setChecked(saved->AutoOpen == 1);
        candidate = saved->SaveFolder;
    }
    if (!settingsError.isEmpty())
        MsgBoxEx(settingsError, 16);
    if (!ShellOps::FolderExists(candidate))
        candidate = ShellOps::DesktopFolder();
    CDialogFolder = candidate;
    FEditPath->setText(CDialogFolder); // runs the folder scan

    startCloseServer();

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    if (screen.isValid())
        move(screen.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    show();
    FEditPart->setFocus();
    repaint();

    AnnounceUpToDate = false;
    if (ChkAutoUpdata->isChecked())
        UpdateCheck();
    if (m_ended)
        return;
    AnnounceUpToDate = true;

    LoadHistory();
}

void frmMain::startCloseServer()
{
    Dde = new CloseServer(AppConfig::Current().CloseCommand, this);
    connect(Dde, &CloseServer::endRequested, this, &frmMain::EndProgram);
    Dde->Listen(CloseServer::DefaultName());
}

bool frmMain::OptionOn(const QCheckBox *box) const { return box->checkState() == Qt::Checked; }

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
    AbortPageFetches();
    if (m_terminator) {
        m_terminator();
        return;
    }
    hide();
    QCoreApplication::exit(0);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_ended) {
        SettingsValues values;
        values.AutoUpdata = ChkAutoUpdata->isChecked() ? 1 : 0;
        values.AutoScanFolder = ChkAutoScanFolder->isChecked() ? 1 : 0;
        values.AutoDownLoad = ChkAutoDownLoad->isChecked() ? 1 : 0;
        values.AutoOpen = ChkAutoOpen->isChecked() ? 1 : 0;
        values.SaveFolder = FEditPath->text();
        // A write that fails still ends the program; the previous file stays whole.
        QString error;
        if (!WriteSettingsFile(DataPaths::SettingsFile(), values, &error))
            qWarning("Set.ini could not be written: %s", qPrintable(error));
        // The program ends with this close, also in the middle of a page fetch.
        m_ended = true;
        AbortPageFetches();
    }
    event->accept();
}
