// The duplicate check done the slow, obvious way, for the history model's checks to compare with.
#pragma once

#include "history/historymodel.h"

// The first row whose Name, Size, Path or URL is the text, or -1.
inline int ScanHistoryRows(const HistoryModel &model, const QString &text)
{
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = HistoryModel::ColumnName; c < HistoryModel::ColumnCount; ++c)
            if (model.Text(r, c) == text)
                return r;
    return -1;
}
