#pragma once
#include <QObject>
#include <QString>

#include <optional>

class ActivityReport;
class PageSelector;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeView;
class SearchResultsModel;

// What the dispatcher reads of the search list: the selected row.
class SearchSelection {
public:
    struct Row {
        QString Link;        // the part page address (column URL)
        QString Description; // column "Electronics Description"
    };
    virtual std::optional<Row> SelectedSearchRow() const = 0;
    // The selected row has been handed to a download: its number loses the "*".
    virtual void MarkSelectedStarted() = 0;

protected:
    ~SearchSelection() = default;
};

// The download command as the search sees it (the DownLoad button's handler).
class DownloadCommand {
public:
    virtual void PButtonDownLoad_Click() = 0;

protected:
    ~DownloadCommand() = default;
};

// The part box, the Search button and the Search page.
class SearchController : public QObject, public SearchSelection {
    Q_OBJECT
public:
    SearchController(QLineEdit *fEditPart, QPushButton *pButtonSearch, QTreeView *listSearch,
                     const QCheckBox *chkAutoDownLoad, ActivityReport &report, PageSelector &pages,
                     QObject *parent = nullptr);

    // Set once the dispatcher exists (it reads this controller's selection).
    void SetDownloadCommand(DownloadCommand *command) { m_download = command; }

    void SearchCommand();
    void FEditPart_GotFocus();
    void FEditPart_KeyPress(int key);
    void ListSearch_DblClick();
    // Ends a running search at its next row (the window closes or the program ends).
    void StopSearch() { m_stopped = true; }

    std::optional<Row> SelectedSearchRow() const override;
    void MarkSelectedStarted() override;

    SearchResultsModel &Model() const { return *m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *FEditPart;
    QPushButton *PButtonSearch;
    int selectedRow() const; // -1 when none

    QTreeView *ListSearch;
    SearchResultsModel *m_model;
    const QCheckBox *ChkAutoDownLoad;
    ActivityReport &m_report;
    PageSelector &m_pages;
    DownloadCommand *m_download = nullptr;
    bool m_stopped = false;
};
