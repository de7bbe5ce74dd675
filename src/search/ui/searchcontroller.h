#pragma once
#include "downloadcommand.h"
#include "searchselection.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>

class ActivityReport;
class PageSelector;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeView;
class EmptyListText;
class SearchResultsModel;

// The part box, the Search button and the Search page.
class SearchController : public QObject, public SearchSelection {
    Q_OBJECT
public:
    SearchController(QLineEdit *fEditPart, QPushButton *pButtonSearch, QTreeView *listSearch,
                     const QCheckBox *chkAutoDownLoad, ActivityReport &report, PageSelector &pages,
                     QObject *parent = nullptr);

    // Offers the datasheet site's setting (the window's "Datasheet site..."); true when it was
    // saved. Asked at the first search while no site is set up.
    std::function<bool()> SetUpSite;

    // Set once the dispatcher exists (it reads this controller's selection).
    void SetDownloadCommand(DownloadCommand *command) { m_download = command; }

    void SearchCommand();
    void FEditPart_GotFocus();
    void FEditPart_KeyPress(int key);
    void ListSearch_DblClick();
    // Ends a running search at its next row (the window closes or the program ends).
    void StopSearch() { m_stopped = true; }
    // Escape in the part box: ends the page fetch or the filling of the list; the rows found so
    // far stay, and the search finishes as usual (its result line, the button enabled again).
    void CancelSearch();

    QList<QPersistentModelIndex> SelectedSearchRows() const override;
    void ShowSearchRow(int row) override;
    QString LinkOf(int row) const override;

    SearchResultsModel &Model() const { return *m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *FEditPart;
    QPushButton *PButtonSearch;

    QTreeView *ListSearch;
    SearchResultsModel *m_model;
    EmptyListText *m_empty = nullptr; // why the list is empty after a search
    const QCheckBox *ChkAutoDownLoad;
    ActivityReport &m_report;
    PageSelector &m_pages;
    DownloadCommand *m_download = nullptr;
    bool m_stopped = false;
    bool m_cancelled = false; // by the user, for the search running now
    bool m_siteOffered = false;
};
