#include "resultparser.h"

#include <QLocale>

#include <cmath>
#include <limits>

ResultParser::ResultParser(const QString &page)
    : m_page(page),
      m_row{QStringLiteral("\"my")},
      m_open{QStringLiteral("(")},
      m_close{QStringLiteral(")")},
      m_http{QStringLiteral("http")},
      m_quote{QStringLiteral("\"")},
      m_endLink{QStringLiteral("</a>")},
      m_gt{QStringLiteral(">")},
      m_lt{QStringLiteral("<")},
      m_cell{QStringLiteral("<td>")},
      m_endCell{QStringLiteral("</td>")}
{
}

qsizetype ResultParser::find(Marker &marker, qsizetype from) const
{
    // Nothing of the marker lies in [marker.from, marker.found), so any start in that range
    // gives the same answer; a miss up to the end stays a miss for every later start.
    if (marker.from >= 0 && from >= marker.from && (marker.found < 0 || from <= marker.found))
        return marker.found;
    marker.from = from;
    marker.found = from < m_page.size() ? m_page.indexOf(marker.text, from, Qt::CaseSensitive) : -1;
    return marker.found;
}

std::optional<SearchRow> ResultParser::ParseNextRow(qsizetype start, qsizetype *next)
{
    if (start < 0)
        start = 0;
    const qsizetype m = find(m_row, start);
    if (m < 0)
        return std::nullopt;
    const qsizetype p1 = find(m_open, m);
    if (p1 < 0)
        return std::nullopt;
    const qsizetype p2 = find(m_close, p1);
    if (p2 < 0)
        return std::nullopt;
    const std::optional<qint32> number = RowNumber(m_page.mid(p1 + 1, p2 - p1 - 1));
    if (!number)
        return std::nullopt;
    const qsizetype h = find(m_http, p2);
    if (h < 0)
        return std::nullopt;
    const qsizetype q = find(m_quote, h);
    if (q < 0)
        return std::nullopt;

    SearchRow row;
    row.Number = *number;
    row.Url = m_page.mid(h, q - h);

    // The link's visible text: every piece between a ">" and the next "<" before "</a>".
    // The "<" of "</a>" (or of "</td>" below) ends the last piece, so a "<" is always found.
    qsizetype c = q;
    const qsizetype e = find(m_endLink, q);
    if (e >= 0) {
        for (;;) {
            const qsizetype g = find(m_gt, c);
            if (g < 0 || g >= e)
                break;
            const qsizetype l = find(m_lt, g + 1);
            if (l < 0)
                break;
            row.PartNo += m_page.mid(g + 1, l - g - 1);
            c = l;
        }
    }

    // The description cell, the same way from its "<td>" to its "</td>".
    const qsizetype d = find(m_cell, c);
    if (d < 0)
        return std::nullopt;
    const qsizetype e2 = find(m_endCell, d);
    QString description;
    if (e2 >= 0) {
        qsizetype cursor = d;
        for (;;) {
            const qsizetype g = find(m_gt, cursor);
            if (g < 0 || g >= e2)
                break;
            const qsizetype l = find(m_lt, g + 1);
            if (l < 0)
                break;
            description += m_page.mid(g + 1, l - g - 1);
            cursor = c = l;
        }
    }
    // Only spaces go; tabs and line breaks stay.
    qsizetype first = 0;
    qsizetype last = description.size();
    while (first < last && description.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && description.at(last - 1) == QLatin1Char(' '))
        --last;
    row.Description = description.mid(first, last - first);

    if (next)
        *next = c;
    return row;
}

std::optional<SearchRow> ParseNextRow(const QString &page, qsizetype start, qsizetype *next)
{
    ResultParser parser(page);
    return parser.ParseNextRow(start, next);
}

QList<SearchRow> ParseAllRows(const QString &page)
{
    QList<SearchRow> rows;
    ResultParser parser(page);
    qsizetype start = 0;
    while (std::optional<SearchRow> row = parser.ParseNextRow(start, &start))
        rows.append(std::move(*row));
    return rows;
}

std::optional<qint32> RowNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The default floating-point rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(rounded);
}
