/*
 * Declares the link between the selected search row and the pool's tasks. It works on objects
 * handed to the constructor and owns none of them, so those it keeps must outlive it.
 */
#pragma once
#include "search/ui/searchcontroller.h"

#include <QObject>

class ActivityReport;
class DownloadPool;
class HistoryRows;
class PageSelector;
class QLineEdit;
class QPushButton;

// The DownLoad button: turns the selected search row into a download on the pool.
class DownloadDispatcher : public QObject, public DownloadCommand {
    Q_OBJECT
public:
    DownloadDispatcher(QPushButton *pButtonDownLoad, const QLineEdit *fEditPath, SearchSelection &search,
                       HistoryRows &history, DownloadPool &pool, ActivityReport &report, PageSelector &pages,
                       QObject *parent = nullptr);

    void PButtonDownLoad_Click() override;

private:
    // Read again at each attempt, so an edited folder applies to the next download.
    const QLineEdit *FEditPath;
    SearchSelection &m_search;
    HistoryRows &m_history;
    DownloadPool &m_pool;
    ActivityReport &m_report;
    PageSelector &m_pages;
};
