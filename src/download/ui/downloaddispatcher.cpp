#include "downloaddispatcher.h"

#include "history/historymodel.h"

#include "download/downloadburst.h"
#include "download/filenames.h"
#include "download/rowdownloads.h"
#include "history/ui/historyrows.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QLineEdit>
#include <QPushButton>

DownloadDispatcher::DownloadDispatcher(QPushButton *pButtonDownLoad, const QLineEdit *fEditPath,
                                       SearchSelection &search, HistoryRows &history, RowDownloads &rows,
                                       const DownloadBurst &burst, ActivityReport &report, PageSelector &pages,
                                       QObject *parent)
    : QObject(parent), FEditPath(fEditPath), m_search(search), m_history(history), m_rows(rows), m_burst(burst),
      m_report(report), m_pages(pages)
{
    connect(pButtonDownLoad, &QPushButton::clicked, this, [this] { PButtonDownLoad_Click(); });
}

QString DownloadDispatcher::DuplicateQuestion(const QStringList &names)
{
    if (names.size() == 1) {
        // The built-in text names no file; a translation may (%1).
        const QString question = tr("已经下载过！要重新下载吗？", "%1: the file name, for a translation that names it");
        return question.contains(QLatin1String("%1")) ? question.arg(names.first()) : question;
    }
    constexpr int shown = 10;
    QString list = names.mid(0, shown).join(QLatin1Char('\n'));
    if (names.size() > shown)
        list += QLatin1Char('\n') + tr("……还有 %1 个").arg(names.size() - shown);
    return tr("这些文件已经下载过：\n%1\n要重新下载吗？").arg(list);
}

void DownloadDispatcher::PButtonDownLoad_Click()
{
    const QString folder = FEditPath->text();
    if (!ShellOps::FolderExists(folder)) {
        MsgBoxEx(tr("没有找到路径: ") + folder, MsgBox::OkOnly | MsgBox::WarningIcon);
        return;
    }
    const QList<QPersistentModelIndex> rows = m_search.SelectedSearchRows();
    if (rows.isEmpty()) {
        MsgBoxEx(tr("请先选中你要下载的文件！"), MsgBox::Notice);
        return;
    }
    const bool burstBefore = m_burst.IsActive();
    const bool onlyRow = rows.size() == 1;
    // One question for every selected row the history already holds, before any starts. It lets
    // the event loop run: the rows are held by reference and the folder is read afresh for each.
    QStringList known;
    QPersistentModelIndex firstKnown;
    for (const QPersistentModelIndex &row : rows) {
        const QPersistentModelIndex done = m_history.FindLink(m_search.LinkOf(row.row()));
        if (!done.isValid())
            continue;
        known << QModelIndex(done).siblingAtColumn(HistoryModel::ColumnName).data().toString();
        if (!firstKnown.isValid())
            firstKnown = done;
    }
    bool again = true;
    if (!known.isEmpty()) {
        again = MsgBoxEx(DuplicateQuestion(known), MsgBox::YesNoQuestion) == MsgBox::Yes;
        if (!again && onlyRow) {
            m_pages.SelectPage(Page::History);
            m_history.SelectHistoryRow(firstKnown); // the row found before asking, unless it went meanwhile
        }
    }
    // "No" skips the rows asked about.
    const QList<RowDownloads::Outcome> outcomes = m_rows.StartRows(
        rows, [&](int row) { return again || !m_history.FindLink(m_search.LinkOf(row)).isValid(); },
        [this] { return FEditPath->text(); });
    int queued = 0;
    for (const RowDownloads::Outcome &outcome : outcomes) {
        if (outcome.Result == RowDownloads::StartResult::Queued)
            ++queued;
        else if (outcome.Result == RowDownloads::StartResult::AlreadyActive && outcome.Row.isValid()) {
            // Refused without a word, a second click would look lost: say so, and show the row
            // whose Status tells how far its download is.
            const QString link = m_search.LinkOf(outcome.Row.row());
            m_report.AddReport(ReportLines::AlreadyQueued(FileNames::DerivedPdfName(link).value_or(link)));
            m_search.ShowSearchRow(outcome.Row.row());
        } else if (outcome.Result == RowDownloads::StartResult::NotAPartPage && outcome.Row.isValid())
            m_report.AddReport(ReportLines::Failed(m_search.LinkOf(outcome.Row.row()), RowDownloads::NotAPartPageReason()));
    }
    // One row started as the first of a burst shows the Report, as a single download always did;
    // more rows, or rows added to a running burst, keep the Search page and its Status column.
    if (queued == 1 && onlyRow && !burstBefore)
        m_pages.SelectPage(Page::Report);
}
