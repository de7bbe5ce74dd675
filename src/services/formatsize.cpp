#include "formatsize.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <limits>

QString FormatSize(std::int32_t bytes) { return FormatFileSize(bytes); }

QString FormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral("Byte");

    double value;
    QString unit = QStringLiteral("MB");
    if (bytes <= std::numeric_limits<std::int32_t>::max()) {
        // Single precision on purpose: the thresholds apply to the float quotients.
        float quotient = static_cast<float>(bytes) / 1024.0f;
        if (quotient >= 1024.0f)
            quotient = quotient / 1024.0f;
        else
            unit = QStringLiteral("KB");
        value = quotient; // widened exactly
    } else {
        // 2 GiB and more: always MB, where a float would lose the hundredths.
        value = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    // Two decimals, halves away from zero.
    const double hundredths = std::round(value * 100.0);
    const qint64 whole = static_cast<qint64>(hundredths) / 100;
    const int fraction = static_cast<int>(static_cast<qint64>(hundredths) % 100);
    const QLocale locale;
    return QString::number(whole) + locale.decimalPoint()
        + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0')) + unit;
}


QString ShownSize(const QString &sizeText)
{
    static const char *const units[][2] = {{"Byte", QT_TRANSLATE_NOOP("FormatSize", "%1Byte")},
                                           {"KB", QT_TRANSLATE_NOOP("FormatSize", "%1KB")},
                                           {"MB", QT_TRANSLATE_NOOP("FormatSize", "%1MB")}};
    for (const auto &[unit, shown] : units) {
        if (!sizeText.endsWith(QLatin1String(unit)))
            continue;
        const QString number = sizeText.chopped(qsizetype(qstrlen(unit)));
        if (number.isEmpty() || !number.front().isDigit() || !number.back().isDigit())
            return sizeText; // not a text FormatSize made
        return QCoreApplication::translate("FormatSize", shown).arg(number);
    }
    return sizeText;
}
