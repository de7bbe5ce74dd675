#pragma once
#include <QList>
#include <QString>

#include <optional>

// One result of the datasheet site's result page.
struct SearchRow {
    qint32 Number = 0;
    QString PartNo;
    QString Description;
    QString Url;

    bool operator==(const SearchRow &) const = default;
};

// Reads result rows out of a result page by fixed, case-sensitive markers, one block at a time.
// Positions are 0-based indices into the page. Each find runs to the end of the page; the last
// answer of every marker is kept, so a marker that is missing (or far away) is looked for once
// and not again for every row: a whole page parses in linear time, hostile pages included.
class ResultParser {
public:
    explicit ResultParser(const QString &page);

    // The row whose block starts at or after `start`, and in `*next` the position the next call
    // starts from (always beyond this row's marker). std::nullopt is the end answer: no further
    // row marker, or a block that cannot be completed (no "(" or ")", a number text that is not
    // a 32-bit number, no "http", no closing quote, no "<td>").
    std::optional<SearchRow> ParseNextRow(qsizetype start, qsizetype *next);

private:
    struct Marker {
        QString text;
        qsizetype from = -1;   // the last find started here ...
        qsizetype found = -1;  // ... and gave this (-1: none up to the end)
    };
    qsizetype find(Marker &marker, qsizetype from) const;

    QString m_page;
    Marker m_row, m_open, m_close, m_http, m_quote, m_endLink, m_gt, m_lt, m_cell, m_endCell;
};

// One call on a page of its own (no finds to reuse).
std::optional<SearchRow> ParseNextRow(const QString &page, qsizetype start, qsizetype *next);

// Every row of a page, in page order.
QList<SearchRow> ParseAllRows(const QString &page);

// The number text of a row as the site's numbers are read: the locale's number format, blanks
// around it allowed, a fraction rounded to the nearest integer with halves to even.
std::optional<qint32> RowNumber(const QString &text);
