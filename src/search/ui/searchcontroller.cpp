#include "searchcontroller.h"

#include "search/resultparser.h"
#include "search/searchpage.h"
#include "search/searchresultsmodel.h"
#include "services/appconfig.h"
#include "services/pagerequest.h"
#include "services/ui/emptylisttext.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <utility>

SearchController::SearchController(QLineEdit *fEditPart, QPushButton *pButtonSearch, QTreeView *listSearch,
                                   const QCheckBox *chkAutoDownLoad, ActivityReport &report, PageSelector &pages,
                                   QObject *parent)
    : QObject(parent), FEditPart(fEditPart), PButtonSearch(pButtonSearch), ListSearch(listSearch),
      m_model(new SearchResultsModel(this)), ChkAutoDownLoad(chkAutoDownLoad), m_report(report), m_pages(pages)
{
    ListSearch->setModel(m_model);
    m_empty = EmptyListText::Of(ListSearch);
    FEditPart->installEventFilter(this);
    connect(PButtonSearch, &QPushButton::clicked, this, &SearchController::SearchCommand);
    connect(ListSearch, &QAbstractItemView::doubleClicked, this, [this] { ListSearch_DblClick(); });
}

bool SearchController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEditPart) {
        if (event->type() == QEvent::FocusIn)
            FEditPart_GotFocus();
        else if (event->type() == QEvent::KeyPress)
            FEditPart_KeyPress(static_cast<QKeyEvent *>(event)->key());
    }
    return QObject::eventFilter(watched, event);
}

void SearchController::SearchCommand()
{
    // The button's enabled state is the busy flag: it also stops Enter during a search.
    if (!PButtonSearch->isEnabled() || m_stopped)
        return;
    if (FEditPart->text().size() < MinSearchLength) {
        MsgBoxEx(tr("型号名称必须大于2个字符！"), MsgBox::Notice);
        return;
    }
    // Without a site every search would come back empty: the setting is offered once, and
    // until a site is set up the list says so instead of searching.
    if (!AppConfig::Current().SiteSetUp()) {
        if (!std::exchange(m_siteOffered, true) && SetUpSite
            && MsgBoxEx(tr("还没有设置数据手册网站，搜索无法进行。现在设置吗？"), MsgBox::YesNoQuestion) == MsgBox::Yes)
            SetUpSite();
        if (!AppConfig::Current().SiteSetUp()) {
            m_pages.SelectPage(Page::Search);
            m_model->Clear();
            m_empty->SetText(tr("没有设置数据手册网站：在 Option 页点击“Datasheet site...”。"));
            return;
        }
    }
    // Focus out and back, so the part box selects its text and the next keys replace it.
    PButtonSearch->setFocus(Qt::OtherFocusReason);
    FEditPart->setFocus(Qt::OtherFocusReason);
    if (!FEditPart->hasFocus())
        FEditPart_GotFocus(); // an inactive window gets no focus event
    PButtonSearch->setEnabled(false);
    m_cancelled = false;
    m_report.AddReport(ReportLines::Search(FEditPart->text()));
    m_pages.SelectPage(Page::Search);
    m_empty->SetText(QString());
    m_model->Clear();
    QCoreApplication::processEvents();

    const QString url = SearchPageUrl(FEditPart->text());
    // The window takes input while the page comes, so Escape can end a slow one; what else may
    // happen meanwhile may also happen between the rows below.
    const PageRequest::Answer fetched =
        FetchPage(url, DefaultPageIdleMs, DefaultPageLimitBytes, DefaultPageDeadlineMs, FetchInput::Allowed);
    if (m_stopped)
        return; // closed during the fetch: no rows, no download
    // A page cut short by Escape is not read: its last row could carry half a link.
    ResultParser parser(m_cancelled ? QString() : fetched.Text);
    qsizetype start = 0;
    while (!m_stopped && !m_cancelled) {
        const std::optional<SearchRow> row = parser.ParseNextRow(start, &start);
        if (!row)
            break;
        m_model->AppendRow(*row);
        // The list fills visibly, and the window answers between rows (a close among them).
        QCoreApplication::processEvents();
    }
    if (m_stopped)
        return; // the window is closing: nothing more is reported or started

    // A failed fetch says why, in the report and where the rows would be: an empty list must
    // not read as "no such part".
    const bool failed = !m_cancelled && !fetched.Failure.isEmpty();
    const QString reason = failed ? FailureWithHost(fetched.Failure, url) : QString();
    QString result = QString::number(m_model->rowCount());
    if (failed)
        result += QStringLiteral(" (%1)").arg(reason);
    m_report.AddReport(ReportLines::Result(result));
    if (m_cancelled)
        m_empty->SetText(QString());
    else if (!failed)
        m_empty->SetText(tr("没有与 %1 匹配的型号").arg(FEditPart->text()));
    else if (fetched.Status >= 400)
        m_empty->SetText(tr("数据手册网站返回了错误：%1").arg(reason));
    else
        m_empty->SetText(tr("无法连接数据手册网站：%1").arg(reason));
    if (m_model->rowCount() > 0) {
        ListSearch->setCurrentIndex(m_model->index(0, 0));
        if (ChkAutoDownLoad->checkState() == Qt::Checked && m_download && !m_cancelled)
            m_download->PButtonDownLoad_Click();
    }
    PButtonSearch->setEnabled(true);
}

void SearchController::FEditPart_GotFocus() { FEditPart->selectAll(); }

void SearchController::FEditPart_KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        SearchCommand();
    else if (key == Qt::Key_Escape)
        CancelSearch();
}

void SearchController::CancelSearch()
{
    if (PButtonSearch->isEnabled() || m_cancelled)
        return; // no search running
    m_cancelled = true;
    AbortPageFetches();
}

void SearchController::ListSearch_DblClick()
{
    if (m_download)
        m_download->PButtonDownLoad_Click();
}

QList<QPersistentModelIndex> SearchController::SelectedSearchRows() const
{
    QModelIndexList selected = ListSearch->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<QPersistentModelIndex> rows;
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows << QPersistentModelIndex(index);
    return rows;
}

void SearchController::ShowSearchRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex status = m_model->index(row, SearchResultsModel::ColumnStatus);
    ListSearch->selectionModel()->select(status, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ListSearch->scrollTo(status);
}

QString SearchController::LinkOf(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_model->RowAt(row).Url : QString();
}
