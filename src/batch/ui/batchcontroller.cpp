#include "batchcontroller.h"

#include "batchquestion.h"
#include "batchsummarydialog.h"

#include "batch/batchsummary.h"
#include "download/downloadpool.h"
#include "search/searchresultsmodel.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "services/ui/desktopmessage.h"
#include "services/ui/msgboxex.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QAbstractItemView>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The first local file of a drag, or empty. A pipe or a device is taken too, to be refused with
// a message rather than ignored.
QString droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl &url : mime->urls())
        if (const QFileInfo info(url.toLocalFile()); url.isLocalFile() && info.exists() && !info.isDir())
            return url.toLocalFile();
    return {};
}

} // namespace

BatchController::BatchController(DownloadPool *pool, SearchResultsModel *rows, QAbstractItemView *searchList,
                                 QWidget *window, Hooks hooks, QObject *parent)
    : QObject(parent), m_pool(pool), m_rows(rows), m_list(searchList), m_window(window), m_hooks(std::move(hooks)),
      m_engine(new BatchEngine(pool, this)),
      m_action(new QAction(tr("Fetch a parts list..."), this))
{
    m_action->setObjectName(QStringLiteral("ActionFetchPartsList"));
    connect(m_action, &QAction::triggered, this, &BatchController::ChooseFile);
    if (!m_hooks.Report)
        m_hooks.Report = [](const QString &, const QString &) {};
    if (!m_hooks.Notify)
        m_hooks.Notify = [this](const QString &title, const QString &text) {
            // The desktop's notification, or the tray's balloon where there is none.
            if (!m_message)
                m_message = new DesktopMessage(this);
            m_message->Show(title, text);
        };
    if (!m_hooks.ChooseListFile)
        m_hooks.ChooseListFile = [this] {
            return QFileDialog::getOpenFileName(m_window, tr("Fetch a parts list"), QString(),
                                                tr("Parts lists (*.txt *.csv *.tsv *.xml *.kicad_sch *.sch *.net);;All files (*)"));
        };
    if (!m_hooks.ChooseFolder)
        m_hooks.ChooseFolder = [this](const QString &start) {
            return QFileDialog::getExistingDirectory(m_window, tr("数据手册保存到"), start);
        };
    if (!m_hooks.ShowSummary)
        m_hooks.ShowSummary = [this](const QList<BatchItem> &items, const QString &folder) {
            BatchSummaryDialog dialog(items, folder, m_window);
            dialog.exec();
        };
    connect(m_engine, &BatchEngine::ItemChanged, this, &BatchController::showRow);
    // A search that clears or refills the list takes it over: the batch leaves its rows alone.
    auto takenOver = [this] {
        if (!m_filling)
            m_ownRows = false;
    };
    connect(m_rows, &QAbstractItemModel::modelReset, this, takenOver);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, takenOver);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, takenOver);
    connect(m_engine, &BatchEngine::Finished, this, &BatchController::finished);
    relayDownloads();
}

BatchController::~BatchController() = default;

void BatchController::Install(QLineEdit *partBox)
{
    m_partBox = partBox;
    if (m_window) {
        m_window->setAcceptDrops(true);
        m_window->installEventFilter(this);
    }
    if (m_partBox)
        m_partBox->installEventFilter(this);
    if (m_list) {
        // A list with a menu of its own shows the entry among its actions.
        if (m_list->contextMenuPolicy() == Qt::DefaultContextMenu)
            m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
        m_list->addAction(m_action);
    }
}

bool BatchController::eventFilter(QObject *watched, QEvent *event)
{
    const bool dropTarget = watched == m_window || watched == m_partBox;
    if (dropTarget && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!droppedFile(drag->mimeData()).isEmpty() && !IsRunning()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (dropTarget && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            // After the drop has returned: the question must not run inside the drag.
            QMetaObject::invokeMethod(this, [this, path] { OfferFile(path); }, Qt::QueuedConnection);
            return true;
        }
    } else if (watched == m_partBox && event->type() == QEvent::KeyPress) {
        // Only a paste of several lines is a list; a single name pastes as usual. The clipboard
        // is asked only for a paste: on X11 each read is a round trip to the program holding it.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            const QString text = QApplication::clipboard()->text();
            if (text.trimmed().contains(QLatin1Char('\n'))) {
                OfferText(text);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// A list as read on a pool thread, for the window's thread to offer.
struct ListRead {
    std::optional<PartsList> List;
    QString Error;           // why it could not be read
    bool ValuesOnly = false; // readable only with values on: offered with the reason
};
} // namespace

bool BatchController::OfferFile(const QString &path)
{
    if (IsRunning() || m_reading)
        return false;
    const bool project = path.endsWith(QLatin1String(".kicad_pro"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".pro"), Qt::CaseInsensitive) || QFileInfo(path).isDir();
    // The question's "values" box reads the list again; a project's reading keeps its parts.
    auto parts = std::make_shared<std::optional<ProjectParts>>();
    std::function<Outcome<PartsList>(bool)> read;
    if (project)
        read = [path, parts](bool values) -> Outcome<PartsList> {
            Outcome<ProjectParts> got = ProjectBatch::Read(path, ListOptions{{}, values}, true);
            if (!got)
                return Outcome<PartsList>::Fail(got.reason());
            *parts = *std::move(got);
            return (*parts)->List;
        };
    else
        read = [path](bool values) { return PartsListReader::ReadFile(path, ListOptions{{}, values}); };

    // Read on a pool thread: a large list or a deep sheet hierarchy takes a while, and the window
    // stays live meanwhile. Another list is refused until this one is offered.
    m_reading = true;
    auto *watcher = new QFutureWatcher<ListRead>(this);
    connect(watcher, &QFutureWatcher<ListRead>::finished, this, [this, watcher, read, parts, project, path] {
        watcher->deleteLater();
        m_reading = false;
        const ListRead got = watcher->result();
        if (!got.List) {
            MsgBoxEx(tr("无法读取型号列表: %1").arg(got.Error), MsgBox::OkOnly | MsgBox::WarningIcon);
            return;
        }
        if (project) {
            m_project = parts;
            offer(*got.List, QFileInfo((*parts)->Project.RootSchematic).fileName(), read);
            return;
        }
        m_project.reset();
        if (got.ValuesOnly) {
            PartsList empty;
            empty.Notes << got.Error;
            offer(empty, QFileInfo(path).fileName(), read);
            return;
        }
        offer(*got.List, QFileInfo(path).fileName(), read);
    });
    watcher->setFuture(QtConcurrent::run([read, project] {
        ListRead got;
        Outcome<PartsList> list = read(false);
        if (list) {
            got.List = *std::move(list);
            return got;
        }
        got.Error = list.reason();
        // A list of values alone is offered with its reason: ticking "values" reads it.
        if (!project && read(true)) {
            got.List = PartsList();
            got.ValuesOnly = true;
        }
        return got;
    }));
    return true;
}

bool BatchController::OfferText(const QString &text)
{
    if (IsRunning() || m_reading)
        return false;
    m_project.reset();
    const PartsList list = PartsListReader::FromText(text);
    if (list.Names.isEmpty()) {
        MsgBoxEx(tr("粘贴的文字里没有三个字符以上的型号。"), MsgBox::Notice);
        return false;
    }
    return offer(list, tr("粘贴的文字"), {});
}

void BatchController::ChooseFile()
{
    if (IsRunning())
        return;
    const QString path = m_hooks.ChooseListFile();
    if (!path.isEmpty())
        OfferFile(path);
}

bool BatchController::offer(const PartsList &read, const QString &source, std::function<Outcome<PartsList>(bool)> reread)
{
    QString folder = m_project ? (*m_project)->Project.DatasheetFolder() : m_hooks.SaveFolder ? m_hooks.SaveFolder() : QString();
    if (!m_project && !ShellOps::FolderExists(folder)) {
        MsgBoxEx(tr("没有找到路径: ") + folder, MsgBox::OkOnly | MsgBox::WarningIcon);
        return false;
    }
    BatchQuestion question(read, source, std::move(reread), m_window);
    if (m_project)
        question.AskProject(folder, m_hooks.ChooseFolder);
    if (question.exec() != QDialog::Accepted || question.List().Names.isEmpty())
        return false;
    const PartsList list = question.List();
    m_writeLinks = m_project && question.WriteLinks();
    if (m_project) {
        folder = QDir(question.Folder()).absolutePath();
        if (!QDir().mkpath(folder) || !ShellOps::FolderExists(folder)) {
            MsgBoxEx(tr("没有找到路径: ") + folder, MsgBox::OkOnly | MsgBox::WarningIcon);
            return false;
        }
    }
    m_source = source;
    m_folder = folder;
    BatchEngine::Options options;
    options.SaveFolder = folder;
    options.HistoryPath = DataPaths::HistoryFile();
    options.SavedInHistory = m_hooks.SavedInHistory;
    options.RecordHistory = false; // the window's completion handling records
    if (m_project) {
        options.Links = (*m_project)->Links;
        options.LocalFiles = (*m_project)->LocalFiles;
    }
    if (m_project)
        emit SavingIntoProjectFolder(folder); // before the first file lands: it is indexed as it comes
    m_engine->Start(list, options);
    report(ReportLines::Batch(list.Names.size(), source));
    fillRows();
    if (m_hooks.Started)
        m_hooks.Started();
    emit RunningChanged(true);
    return true;
}

void BatchController::fillRows()
{
    if (!m_rows)
        return;
    std::vector<SearchResultsModel::Row> rows;
    rows.reserve(size_t(m_engine->Items().size()));
    for (int i = 0; i < m_engine->Items().size(); ++i)
        rows.push_back(rowOf(i));
    m_filling = true;
    m_rows->SetRows(std::move(rows));
    m_filling = false;
    m_ownRows = true;
}

// NO, the name, "state: match, file or reason", the chosen page link: a batch row can be
// downloaded again with a double-click like any search row.
SearchResultsModel::Row BatchController::rowOf(int index) const
{
    const BatchItem &item = m_engine->Items().at(index);
    QString state = BatchSummary::StateText(item);
    const QString match = BatchSummary::MatchText(item);
    const QString detail = item.State == BatchState::Saved && item.Reason.isEmpty() ? QFileInfo(item.File).fileName()
                                                                                    : item.Reason;
    QStringList said;
    for (const QString &part : {match, detail})
        if (!part.isEmpty())
            said << part;
    if (!said.isEmpty())
        state += QStringLiteral(": ") + said.join(QStringLiteral(", "));
    return {QString::number(index + 1), item.Name, state, item.PageUrl, {}, item.PartNo.isEmpty() ? item.Name : item.PartNo};
}

void BatchController::showRow(int index)
{
    if (m_rows && m_ownRows)
        m_rows->SetRow(index, rowOf(index));
}

void BatchController::relayDownloads()
{
    // " Start: " is the dispatcher's line for a row, so a batch's job has it written here; the
    // window's completion handling writes the rest.
    connect(m_pool, &DownloadPool::JobStarted, this, [this](const DownloadJobStart &start) {
        const int index = m_engine->ItemOfJob(start.Id);
        if (index >= 0)
            report(ReportLines::Start(start.FileName, m_engine->Items().at(index).PartNo));
    });
    connect(m_engine, &BatchEngine::FileCopied, this, [this](int, const HistoryRecord &record) {
        if (m_hooks.RecordCopy)
            m_hooks.RecordCopy(record);
        else
            report(ReportLines::SaveAs(record.Name, record.Size));
    });
}

void BatchController::finished()
{
    // From the event loop: the last job's end may reach the completion handling after this
    // engine, and its record has to be asked for before AfterRecorded waits for the records.
    QMetaObject::invokeMethod(this, [this] {
        if (!m_hooks.AfterRecorded)
            return told();
        m_hooks.AfterRecorded([alive = QPointer<BatchController>(this)] {
            if (alive)
                alive->told();
        });
    }, Qt::QueuedConnection);
}

// The links of a project's saved and found datasheets into its schematics, each file's outcome
// in the Report.
void BatchController::writeLinks()
{
    if (!m_project || !*m_project || !m_writeLinks || m_engine->WasCancelled())
        return;
    QList<FileLinks> plans = ProjectBatch::Plan(**m_project, m_engine->Items(), {false, m_folder});
    ProjectBatch::Write(**m_project, plans);
    for (const QString &line : ProjectBatch::ResultLines(**m_project, plans))
        report(ReportLines::Links(line));
}

void BatchController::told()
{
    writeLinks();
    const QList<BatchItem> items = m_engine->Items();
    const QString line = BatchSummary::CountsLine(BatchSummary::Count(items));
    report(ReportLines::Result(line));
    emit RunningChanged(false);
    m_hooks.Notify(tr("零件清单 %1 已完成").arg(m_source), line);
    m_hooks.ShowSummary(items, m_folder);
    emit BatchFinished();
}
