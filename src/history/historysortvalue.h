#pragma once
#include "history/momentformat.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

// The values sorting by value compares; std::nullopt for a text that names none.
namespace HistorySortValue {
// The general date texts of the current locale (with or without the time) and the
// year-month-day form of older history files ("2011-8-17 15:04:05").
std::optional<QDateTime> Moment(const QString &text);
// The same, with the locale's formats looked up once (for reading many texts).
class MomentReader {
public:
    MomentReader();
    std::optional<QDateTime> operator()(const QString &text) const;
    // The moment as milliseconds of the local calendar since a fixed day: for comparing.
    std::optional<qint64> Milliseconds(const QString &text) const;

private:
    std::optional<std::pair<QDate, QTime>> read(const QString &text) const;

    QLocale m_locale;
    QString m_dateFormat;
    QString m_dateTimeFormat;
    bool m_twoDigitYear;
    // Both formats read by hand when they can be.
    std::optional<MomentFormat> m_fastDate;
    std::optional<MomentFormat> m_fastDateTime;
};
// Size texts as the size text helper writes them: "512Byte", "210.55KB", "1.00MB" (the current
// locale's decimal point, or a dot).
std::optional<double> Bytes(const QString &text);
} // namespace HistorySortValue
