/*
 * Builds a read-only table and a line of counts from a list of batch items, and writes the same
 * items to a file on request. The constructor fills all widgets once, taking the texts from
 * BatchSummary. It also keeps its own copies of the items and folder, so a later save does not
 * depend on the caller's list. saveCsv() gets a path from ChooseCsvFile and hands it to
 * BatchSummary::WriteReport.
 */
#include "batchsummarydialog.h"

#include "batch/batchsummary.h"
#include "services/ui/msgboxex.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

BatchSummaryDialog::BatchSummaryDialog(const QList<BatchItem> &items, const QString &saveFolder, QWidget *parent)
    : QDialog(parent), m_items(items), m_folder(saveFolder), m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("BatchSummaryDialog"));
    setWindowTitle(tr("Parts list summary"));
    auto *counts = new QLabel(BatchSummary::CountsLine(BatchSummary::Count(items)), this);
    counts->setObjectName(QStringLiteral("BatchSummaryCounts"));

    m_table->setObjectName(QStringLiteral("BatchSummaryTable"));
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(BatchSummary::Headers());
    m_table->setRowCount(int(items.size()));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    for (int row = 0; row < items.size(); ++row) {
        const BatchItem &item = items.at(row);
        const QStringList cells{item.Name, BatchSummary::MatchText(item), BatchSummary::StateText(item),
                                BatchSummary::DetailText(item)};
        // The order of `cells` must match BatchSummary::Headers() and the column count of 4. The
        // table takes ownership of each cell item.
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Widths are measured from the cells, so this has to come after the rows are filled.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole neither accepts nor rejects, so the dialog stays open after a save; only Close
    // leads to reject().
    QPushButton *save = buttons->addButton(tr("Save as CSV..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("BatchSummarySave"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("BatchSummaryClose"));
    connect(save, &QPushButton::clicked, this, &BatchSummaryDialog::saveCsv);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(counts);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(760, 420);

    ChooseCsvFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save the summary"), suggested, tr("CSV files (*.csv)"));
    };
}

// An answer of "list.json" is written to "list.json.csv"; an empty one writes nothing.
void BatchSummaryDialog::saveCsv()
{
    QString path = ChooseCsvFile(QDir(m_folder).filePath(QStringLiteral("parts-summary.csv")));
    if (path.isEmpty())
        return;
    // The report writer picks JSON by the name; this button promises CSV.
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    if (const Outcome<void> written = BatchSummary::WriteReport(path, m_items, m_folder, false); !written)
        MsgBoxEx(written.reason(), MsgBox::Error);
}
