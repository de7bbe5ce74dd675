#pragma once
#include "batch/batchengine.h"

#include <QDialog>

#include <functional>

class QTableWidget;

// The end of a batch: a table of name, match, state, file or reason, and a button that saves
// it as CSV.
class BatchSummaryDialog : public QDialog {
    Q_OBJECT
public:
    BatchSummaryDialog(const QList<BatchItem> &items, const QString &saveFolder, QWidget *parent = nullptr);

    QTableWidget *Table() const { return m_table; }
    // Asks where to save the CSV; empty when cancelled. Tests replace it.
    std::function<QString(const QString &suggested)> ChooseCsvFile;

private:
    void saveCsv();

    QList<BatchItem> m_items;
    QString m_folder;
    QTableWidget *m_table;
};
