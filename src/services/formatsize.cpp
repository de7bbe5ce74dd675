#include "formatsize.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

QString FormatSize(std::int32_t bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral("Byte");

    // Single precision on purpose: the thresholds apply to the float quotients.
    float value = static_cast<float>(bytes) / 1024.0f;
    QString unit = QStringLiteral("KB");
    if (value >= 1024.0f) {
        value = value / 1024.0f;
        unit = QStringLiteral("MB");
    }
    // Two decimals, halves away from zero; the float is widened exactly before rounding.
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    const qint64 whole = static_cast<qint64>(hundredths) / 100;
    const int fraction = static_cast<int>(static_cast<qint64>(hundredths) % 100);
    const QLocale locale;
    return QString::number(whole) + locale.decimalPoint()
        + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0')) + unit;
}

QString FormatFileSize(qint64 bytes)
{
    constexpr qint64 top = std::numeric_limits<std::int32_t>::max();
    constexpr qint64 bottom = std::numeric_limits<std::int32_t>::min();
    return FormatSize(static_cast<std::int32_t>(std::clamp(bytes, bottom, top)));
}
