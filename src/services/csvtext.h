#pragma once
#include <QString>
#include <QStringList>

// Cells of the CSV files the program writes (reports, parts lists with their datasheets).
// A cell that a spreadsheet would take for a formula (=, +, -, @, a tab or a carriage return
// first) gets a leading apostrophe: a part list from elsewhere must not run as a formula when the
// user opens what we wrote. Then RFC 4180 quoting where the cell needs it.
namespace CsvText {

QString Cell(const QString &text);
// One record: the cells joined with commas, ended by CR LF.
QString Record(const QStringList &cells);

} // namespace CsvText
