#pragma once
// Drives the parts-list summary dialog as a user would: reads its rows, saves its CSV with its
// button when a file is given, closes it.
#include "batch/ui/batchsummarydialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

struct SummarySeen {
    QList<QStringList> rows;
    bool seen = false;
};

// Call before the batch ends; the dialog is handled once it comes up.
inline void HandleSummary(SummarySeen *seen, const QString &csv)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, csv] {
        auto *dialog = qobject_cast<BatchSummaryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        const QTableWidget *table = dialog->Table();
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            seen->rows << cells;
        }
        if (!csv.isEmpty()) {
            dialog->ChooseCsvFile = [csv](const QString &) { return csv; };
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BatchSummarySave")), Qt::LeftButton);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("BatchSummaryClose")), Qt::LeftButton);
    });
    timer->start();
}
