#pragma once
#include <QDateTime>
#include <QString>

// Times as the user's desktop shows them: the locale's long time format without a time-zone
// part, and the "general date" (short date, a space, long time; the date alone at midnight).
namespace TimeText {

QString LongTimeFormat();
QString TimeOfDay(const QTime &time);
QString GeneralDate(const QDateTime &dateTime);

} // namespace TimeText
