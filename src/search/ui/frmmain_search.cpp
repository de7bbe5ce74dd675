#include "shell/ui/frmmain.h"

#include "search/resultparser.h"
#include "services/appconfig.h"
#include "services/pagefetcher.h"
#include "services/ui/msgboxex.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

void frmMain::SearchCommand()
{
    // The button's enabled state is the busy flag: it also stops Enter during a search.
    if (!PButtonSearch->isEnabled())
        return;
    if (FEditPart->text().size() < 3) {
        MsgBoxEx(QStringLiteral("型号名称必须大于2个字符！"), 64);
        return;
    }
    // Focus out and back, so the part box selects its text and the next keys replace it.
    PButtonSearch->setFocus(Qt::OtherFocusReason);
    FEditPart->setFocus(Qt::OtherFocusReason);
    if (!FEditPart->hasFocus())
        FEditPart_GotFocus(); // an inactive window gets no focus event
    PButtonSearch->setEnabled(false);
    AddReport(QStringLiteral(" Search: "), FEditPart->text());
    SelectPage(PageSearch);
    ListSearch->clear();
    QCoreApplication::processEvents();

    const QString url = AppConfig::Current().SearchHostBase + QStringLiteral("/view.jsp?Searchword=")
        + QueryValue(FEditPart->text());
    const QString page = GetUrlStr(url);
    if (Ended())
        return; // closed during the fetch: no rows, no download
    ResultParser parser(page);
    qsizetype start = 0;
    while (std::optional<SearchRow> row = parser.ParseNextRow(start, &start)) {
        auto *item = new QTreeWidgetItem(ListSearch);
        item->setText(0, QString::number(row->Number) + QLatin1Char('*'));
        item->setText(1, row->PartNo);
        item->setText(2, row->Description);
        item->setText(3, row->Url);
        // The list fills visibly, and the window answers between rows.
        QCoreApplication::processEvents();
        if (Ended())
            break;
    }

    AddReport(QStringLiteral(" Result: "), QString::number(ListSearch->topLevelItemCount()));
    if (ListSearch->topLevelItemCount() > 0) {
        ListSearch->setCurrentItem(ListSearch->topLevelItem(0));
        if (OptionOn(ChkAutoDownLoad) && !Ended())
            PButtonDownLoad_Click();
    }
    PButtonSearch->setEnabled(true);
}

void frmMain::FEditPart_GotFocus() { FEditPart->selectAll(); }

void frmMain::FEditPart_KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        SearchCommand();
}

void frmMain::ListSearch_DblClick() { PButtonDownLoad_Click(); }
