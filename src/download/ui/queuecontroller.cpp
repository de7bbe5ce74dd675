#include "queuecontroller.h"

#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "download/rowdownloads.h"
#include "downloadprogress.h"
#include "search/searchresultsmodel.h"
#include "services/ui/desktopmessage.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "services/ui/windowparts.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

namespace {
constexpr int ToolTipFiles = 30; // more lines than fit beside the indicator say how many are left

// The object name identifies the entry whatever language its text is in. The menu owns the action.
QAction *addAction(QMenu *menu, const char *name, const QString &text, bool enabled)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    return action;
}
} // namespace

QueueController::QueueController(QTreeView *listSearch, SearchResultsModel &model, const QLineEdit *fEditPath,
                                 DownloadPool &pool, ActivityReport &report, DownloadProgress *progress,
                                 QObject *parent)
    : QObject(parent), ListSearch(listSearch), m_model(model), FEditPath(fEditPath), m_pool(pool), m_report(report),
      m_progress(progress), m_burst(std::make_unique<DownloadBurst>(pool)),
      m_rows(std::make_unique<RowDownloads>(pool, model, *m_burst)), m_message(new DesktopMessage(this))
{
    ListSearch->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListSearch->setContextMenuPolicy(Qt::CustomContextMenu);
    ListSearch->installEventFilter(this);
    connect(ListSearch, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = MenuFor(ListSearch->indexAt(pos));
        menu->popup(ListSearch->viewport()->mapToGlobal(pos));
    });
    connect(m_rows.get(), &RowDownloads::JobStarted, this, [this](const QString &fileName, const QString &description) {
        m_report.AddReport(ReportLines::Start(fileName, description));
    });
    connect(m_rows.get(), &RowDownloads::JobEnded, this, &QueueController::jobEnded);
    connect(m_burst.get(), &DownloadBurst::Ended, this, &QueueController::burstEnded);
    connect(m_burst.get(), &DownloadBurst::Changed, this, &QueueController::scheduleProgress);
    connect(&m_pool, &DownloadPool::TotalsChanged, this, &QueueController::scheduleProgress);
}

// Defined here because RowDownloads is only declared in the header, and unique_ptr needs the
// complete type to delete it.
QueueController::~QueueController() = default;

int QueueController::Unfinished() const { return m_pool.ActiveCount() + m_pool.WaitingCount(); }

QList<int> QueueController::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : ListSearch->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order. Sorting makes the first entry the topmost row, whose
    // link the menu uses.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QueueController::CancelSelected()
{
    // The loop runs over a list of row numbers taken beforehand, so a change of selection during a
    // cancel does not disturb it.
    for (const int row : selectedRows())
        m_rows->CancelRow(row);
}

void QueueController::DownloadAgain(const QString &link, const QString &description)
{
    if (m_rows->StartLink(link, description, FEditPath->text()) == RowDownloads::StartResult::NotAPartPage)
        m_report.AddReport(ReportLines::Failed(link, RowDownloads::NotAPartPageReason()));
}

// Builds a new menu on each call and may change the selection first. The menu deletes itself when
// closed, so a caller must not keep the pointer beyond that.
QMenu *QueueController::MenuFor(const QModelIndex &clicked)
{
    // This must happen before the rows are read below. With rows 2 and 5 selected, a right-click
    // on 5 keeps both, while one on 3 leaves only row 3.
    if (clicked.isValid() && !ListSearch->selectionModel()->isRowSelected(clicked.row(), {}))
        ListSearch->setCurrentIndex(clicked); // a right-click outside the selection selects that row
    const QList<int> rows = selectedRows();
    const bool any = !rows.isEmpty();
    // One fitting row is enough to enable the entry, even if the rest of the selection does not
    // fit.
    const bool cancel = std::any_of(rows.cbegin(), rows.cend(), [this](int r) { return m_rows->MayCancel(r); });
    const bool retry = std::any_of(rows.cbegin(), rows.cend(), [this](int r) { return m_rows->MayRetry(r); });
    // Copied now, so opening or copying the link uses the row the menu was built for. Cancel and
    // retry read the selection again when they are triggered.
    const QString link = any ? m_model.RowAt(rows.first()).Url : QString();

    auto *menu = new QMenu(ListSearch);
    menu->setObjectName(QStringLiteral("SearchListMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(addAction(menu, "ActDownLoad", tr("&Download"), any), &QAction::triggered, this, [this] {
        if (m_download)
            m_download->PButtonDownLoad_Click();
    });
    connect(addAction(menu, "ActCancel", tr("&Cancel download"), cancel), &QAction::triggered, this,
            &QueueController::CancelSelected);
    connect(addAction(menu, "ActRetry", tr("&Retry"), retry), &QAction::triggered, this, [this] {
        // The failed and cancelled rows of the selection start again, through the dispatcher.
        QItemSelectionModel *selection = ListSearch->selectionModel();
        // The dispatcher works from the selection, so rows that may not be retried are taken out
        // of it first. With rows 1, 2 and 4 selected and only 2 and 4 retryable, row 1 is
        // deselected and the other two remain.
        for (const int row : selectedRows())
            if (!m_rows->MayRetry(row))
                selection->select(m_model.index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        if (m_download)
            m_download->PButtonDownLoad_Click();
    });
    menu->addSeparator();
    connect(addAction(menu, "ActOpenPage", tr("Open the part &page in the browser"), any), &QAction::triggered, this,
            [link] { ShellOpen(link); });
    connect(addAction(menu, "ActCopyLink", tr("Copy the &link"), any), &QAction::triggered, this,
            [link] { QGuiApplication::clipboard()->setText(link); });
    // Entries other parts put on the list itself (a parts list to fetch) come last.
    if (!ListSearch->actions().isEmpty()) {
        menu->addSeparator();
        // The list keeps ownership of these actions, so they survive the deletion of this menu.
        menu->addActions(ListSearch->actions());
    }
    return menu;
}

bool QueueController::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the list. Without a dispatcher, Enter falls through to the
    // list's own handling.
    if (watched == ListSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            CancelSelected();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_download) {
            m_download->PButtonDownLoad_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QueueController::jobEnded(const DownloadJobResult &result, bool started)
{
    using Outcome = DownloadJobResult::Outcome;
    const QString name = result.FileName.isEmpty() ? result.PageUrl : result.FileName;
    if (result.State == Outcome::Cancelled)
        m_report.AddReport(ReportLines::Cancelled(name));
    else if (result.State == Outcome::Failed && !started)
        // A task's own failures have their line from the completion handling.
        m_report.AddReport(ReportLines::Failed(name, result.FailureReason));
}

void QueueController::burstEnded(const DownloadBurst::Counts &counts)
{
    m_message->Show(AppTitle(), tr("下载完成：%1").arg(DownloadBurst::Summary(counts)));
    showProgress();
}

void QueueController::scheduleProgress()
{
    // A thousand rows started at once change the burst a thousand times: drawn once after.
    if (m_progressQueued)
        return;
    m_progressQueued = true;
    // Queued, so the drawing runs once control is back in the event loop. If three changes come
    // before that, the first posts the call and the other two return at the flag.
    QMetaObject::invokeMethod(this, &QueueController::showProgress, Qt::QueuedConnection);
}

void QueueController::showProgress()
{
    // Cleared before drawing, so a change arriving meanwhile queues another drawing and is not
    // lost.
    m_progressQueued = false;
    const DownloadBurst::Counts counts = m_burst->Current();
    m_progress->Show(m_pool.Totals(), {counts.Waiting, counts.Failed, m_burst->Lines(ToolTipFiles)});
    emit ProgressDrawn();
}
