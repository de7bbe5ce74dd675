#pragma once
// What the columns and fields of a parts list mean: which holds the manufacturer's part
// number, which a value, which marks a part not fitted; and which values are no part number.
#include <QString>
#include <QStringList>

namespace PartFields {

// The rank of a header or field name as a source of part numbers, lower is better.
enum class Kind {
    PartNumber = 0,  // the manufacturer's part number: MPN, Mfr. #, manf#, P/N, MPN1, ...
    PlainNumber = 1, // Part Number, PartNumber, Part No: often a company's own stock number
    Part = 2,        // Part
    Value = 3,       // Value, Comment, Designation: only when asked for
    NotFitted = 4,   // DNP, DNF, Do not place: marked when not fitted
    Fitted = 5,      // Fitted, Populate: marked when fitted
    Other = 6,
};
Kind KindOf(const QString &name);

// Header text with runs of blanks (line breaks too) made one blank, trimmed.
QString Collapsed(const QString &header);

// A cell of a not-fitted column (`Kind::NotFitted` or `Kind::Fitted`) that marks its row not
// fitted; and a part-number or value cell that says so itself ("DNP", "DNF", "NF").
bool MarksNotFitted(Kind column, const QString &cell);
bool SaysNotFitted(const QString &cell);

// A resistor's, capacitor's or inductor's value ("10k", "4K7", "100nF_0402_16V", "150Ω", "1M")
// rather than a part number.
bool IsPassiveValue(const QString &value);
// A reference whose symbol is no part with a datasheet of its own: passives, connectors, test
// points, mounting holes, jumpers, switches, power and flag symbols.
bool IsGenericReference(const QString &reference);

// The part numbers of one cell: "A;B" gives two, KiCost's "6: 08-50-0114" (a count before a
// colon) the number alone.
QStringList SplitCell(const QString &cell);

} // namespace PartFields
