#include "historysortvalue.h"

#include "services/timetext.h"

#include <QLocale>

namespace HistorySortValue {

namespace {
// Digits only, at least one; -1 otherwise.
int number(QStringView text)
{
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "2011-8-17" and "2011-8-17 15:04:05" (one or two digits for month, day and hour), as older
// history files hold them; read by hand, since a format parse per row makes a sort slow.
std::optional<std::pair<QDate, QTime>> yearFirst(QStringView text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QList<QStringView> date = text.left(blank).split(QLatin1Char('-'));
    if (date.size() != 3 || date[0].size() != 4)
        return std::nullopt;
    const QDate day(number(date[0]), number(date[1]), number(date[2]));
    if (!day.isValid())
        return std::nullopt;
    if (blank < 0)
        return std::pair(day, QTime(0, 0));
    const QList<QStringView> clock = text.mid(blank + 1).split(QLatin1Char(':'));
    if (clock.size() != 3 || clock[1].size() != 2 || clock[2].size() != 2)
        return std::nullopt;
    const QTime time(number(clock[0]), number(clock[1]), number(clock[2]));
    if (!time.isValid())
        return std::nullopt;
    return std::pair(day, time);
}
} // namespace

MomentReader::MomentReader()
    : m_dateFormat(m_locale.dateFormat(QLocale::ShortFormat)),
      m_dateTimeFormat(m_dateFormat + QLatin1Char(' ') + TimeText::LongTimeFormat()),
      m_twoDigitYear(!m_dateFormat.contains(QLatin1StringView("yyyy"))),
      m_fastDate(MomentFormat::Compile(m_dateFormat, m_locale)),
      m_fastDateTime(MomentFormat::Compile(m_dateTimeFormat, m_locale))
{
    if (!m_fastDate || !m_fastDateTime)
        m_fastDate.reset(), m_fastDateTime.reset();
}

// Date and time apart: a QDateTime of local time costs a time-zone lookup, too slow per row.
std::optional<std::pair<QDate, QTime>> MomentReader::read(const QString &text) const
{
    if (auto moment = yearFirst(text))
        return moment;
    // The general date the program writes: the short date, then the long time unless midnight.
    if (m_fastDateTime) {
        if (auto moment = m_fastDateTime->Read(text))
            return moment;
        return m_fastDate->Read(text);
    }
    QDateTime moment = m_locale.toDateTime(text, m_dateTimeFormat);
    if (!moment.isValid())
        moment = QDateTime(m_locale.toDate(text, m_dateFormat), QTime(0, 0));
    if (!moment.isValid())
        return std::nullopt;
    QDate day = moment.date();
    // A two-digit year reads as 19yy; every history was written after 2000.
    if (m_twoDigitYear && day.year() < 2000)
        day = day.addYears(100);
    return std::pair(day, moment.time());
}

std::optional<QDateTime> MomentReader::operator()(const QString &text) const
{
    const auto moment = read(text);
    return moment ? std::optional(QDateTime(moment->first, moment->second)) : std::nullopt;
}

std::optional<qint64> MomentReader::Milliseconds(const QString &text) const
{
    const auto moment = read(text);
    if (!moment)
        return std::nullopt;
    return moment->first.toJulianDay() * 86400000 + moment->second.msecsSinceStartOfDay();
}

std::optional<QDateTime> Moment(const QString &text) { return MomentReader()(text); }

std::optional<double> Bytes(const QString &text)
{
    static const struct {
        QLatin1StringView unit;
        double scale;
        bool fraction;
    } units[] = {{QLatin1StringView("Byte"), 1, false},
                 {QLatin1StringView("KB"), 1024, true},
                 {QLatin1StringView("MB"), 1024 * 1024, true}};
    for (const auto &unit : units) {
        if (!text.endsWith(unit.unit))
            continue;
        QStringView digits = QStringView(text).chopped(unit.unit.size());
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative)
            digits = digits.mid(1);
        double value = 0;
        if (unit.fraction) {
            // Whole part, the decimal point, two digits.
            if (digits.size() < 4)
                return std::nullopt;
            const QChar point = digits[digits.size() - 3];
            if (point != QLatin1Char('.') && QString(point) != QLocale().decimalPoint())
                return std::nullopt;
            const int whole = number(digits.chopped(3));
            const int hundredths = number(digits.right(2));
            if (whole < 0 || hundredths < 0)
                return std::nullopt;
            value = whole + hundredths / 100.0;
        } else {
            const int whole = number(digits);
            if (whole < 0)
                return std::nullopt;
            value = whole;
        }
        return (negative ? -value : value) * unit.scale;
    }
    return std::nullopt;
}

} // namespace HistorySortValue
