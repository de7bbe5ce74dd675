#include "timetext.h"

#include <QLocale>

namespace TimeText {

QString LongTimeFormat()
{
    // Drop the zone letters ("t", "tt", ...) and the blank in front of them.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

QString TimeOfDay(const QTime &time) { return QLocale().toString(time, LongTimeFormat()); }

QString GeneralDate(const QDateTime &dateTime)
{
    const QString date = QLocale().toString(dateTime.date(), QLocale::ShortFormat);
    // Midnight is the whole second 00:00:00; the milliseconds are not shown, so they do not count.
    const QTime t = dateTime.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date;
    return date + QLatin1Char(' ') + TimeOfDay(dateTime.time());
}

} // namespace TimeText
