#include "searchcontroller.h"

#include "search/resultparser.h"
#include "services/appconfig.h"
#include "services/pagefetcher.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

SearchController::SearchController(QLineEdit *fEditPart, QPushButton *pButtonSearch, QTreeWidget *listSearch,
                                   const QCheckBox *chkAutoDownLoad, ActivityReport &report, PageSelector &pages,
                                   QObject *parent)
    : QObject(parent), FEditPart(fEditPart), PButtonSearch(pButtonSearch), ListSearch(listSearch),
      ChkAutoDownLoad(chkAutoDownLoad), m_report(report), m_pages(pages)
{
    FEditPart->installEventFilter(this);
    connect(PButtonSearch, &QPushButton::clicked, this, &SearchController::SearchCommand);
    connect(ListSearch, &QTreeWidget::itemDoubleClicked, this, [this] { ListSearch_DblClick(); });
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
    if (FEditPart->text().size() < 3) {
        MsgBoxEx(QStringLiteral("型号名称必须大于2个字符！"), MsgBox::Notice);
        return;
    }
    // Focus out and back, so the part box selects its text and the next keys replace it.
    PButtonSearch->setFocus(Qt::OtherFocusReason);
    FEditPart->setFocus(Qt::OtherFocusReason);
    if (!FEditPart->hasFocus())
        FEditPart_GotFocus(); // an inactive window gets no focus event
    PButtonSearch->setEnabled(false);
    m_report.AddReport(QStringLiteral(" Search: "), FEditPart->text());
    m_pages.SelectPage(Page::Search);
    ListSearch->clear();
    QCoreApplication::processEvents();

    const QString url = AppConfig::Current().SearchHostBase + QStringLiteral("/view.jsp?Searchword=")
        + QueryValue(FEditPart->text());
    ResultParser parser(GetUrlStr(url));
    qsizetype start = 0;
    while (!m_stopped) {
        const std::optional<SearchRow> row = parser.ParseNextRow(start, &start);
        if (!row)
            break;
        auto *item = new QTreeWidgetItem(ListSearch);
        item->setText(0, QString::number(row->Number) + QLatin1Char('*'));
        item->setText(1, row->PartNo);
        item->setText(2, row->Description);
        item->setText(3, row->Url);
        // The list fills visibly, and the window answers between rows (a close among them).
        QCoreApplication::processEvents();
    }
    if (m_stopped)
        return; // the window is closing: nothing more is reported or started

    m_report.AddReport(QStringLiteral(" Result: "), QString::number(ListSearch->topLevelItemCount()));
    if (ListSearch->topLevelItemCount() > 0) {
        ListSearch->setCurrentItem(ListSearch->topLevelItem(0));
        if (ChkAutoDownLoad->checkState() == Qt::Checked && m_download)
            m_download->PButtonDownLoad_Click();
    }
    PButtonSearch->setEnabled(true);
}

void SearchController::FEditPart_GotFocus() { FEditPart->selectAll(); }

void SearchController::FEditPart_KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        SearchCommand();
}

void SearchController::ListSearch_DblClick()
{
    if (m_download)
        m_download->PButtonDownLoad_Click();
}

std::optional<SearchSelection::Row> SearchController::SelectedSearchRow() const
{
    const QList<QTreeWidgetItem *> selected = ListSearch->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return Row{selected.first()->text(3), selected.first()->text(2)};
}

void SearchController::MarkSelectedStarted()
{
    const QList<QTreeWidgetItem *> selected = ListSearch->selectedItems();
    if (selected.isEmpty())
        return;
    QString number = selected.first()->text(0);
    if (number.endsWith(QLatin1Char('*'))) {
        number.chop(1);
        selected.first()->setText(0, number);
    }
}
