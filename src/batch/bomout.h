#pragma once
#include "batchengine.h"
#include "partslist.h"
#include "services/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace BomOut {

// The table's headers, rows and cells as they were, with "Datasheet file" and "Datasheet state"
// added: the file saved or found for the row's parts (several joined by "; ") and their states.
// CSV as the report writes it (formula cells made inert, CR LF, UTF-8 with a byte-order mark).
QByteArray Csv(const PartsTable &table, const QList<BatchItem> &items);

// Written as a report is (WriteOutputFile).
Outcome<void> Write(const QString &path, const PartsTable &table, const QList<BatchItem> &items);

} // namespace BomOut
