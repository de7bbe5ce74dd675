#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

// Reads back texts that QLocale::toString wrote with a date or time format, about a hundred
// times faster than QLocale::toDateTime (which builds a parser for every call). Covers the
// fields the locales' short dates and long times use: numbers of day, month, year, hour, minute
// and second, short and long month names, the AM/PM text and literal text. A format with any
// other field is not compiled, and the caller reads through QLocale instead.
class MomentFormat {
public:
    static std::optional<MomentFormat> Compile(const QString &format, const QLocale &locale);

    // The date (today's date for a time-only format) and time; std::nullopt when the text does
    // not follow the format wholly or names no valid date or time. A two-digit year is 20yy.
    std::optional<std::pair<QDate, QTime>> Read(QStringView text) const;

private:
    enum class Field { Literal, Day, Month, MonthName, Year2, Year4, Hour24, Hour12, Minute, Second, AmPm };
    struct Token {
        Field field;
        int width; // digits: 1 means one or two, otherwise exactly this many
        QString literal;
    };

    std::vector<Token> m_tokens;
    QStringList m_monthNames; // short and long, each with its month (index % 12 + 1)
    QString m_am;
    QString m_pm;
};
