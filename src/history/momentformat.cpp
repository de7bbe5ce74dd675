/*
 * Turns a date or time format into a list of tokens once, then reads texts by walking that list
 * with a single cursor. Compile gives up on a format it cannot express, so Read meets just the
 * fields it has a case for. In Read each token either moves the cursor past what it matched or
 * rejects the text, and the collected numbers are checked as a real date and time at the end. The
 * locale's month names and AM/PM texts are copied during Compile, so Read needs no locale.
 */
#include "momentformat.h"

#include <algorithm>

namespace {
// The run of `c` starting at `at` in `format`.
qsizetype runLength(const QString &format, qsizetype at)
{
    qsizetype n = 1;
    while (at + n < format.size() && format[at + n] == format[at])
        ++n;
    return n;
}

// The decimal digit at `at` (some scripts' digits lie beyond the basic plane) and its length.
int digitAt(QStringView text, qsizetype at, qsizetype *units)
{
    *units = 1;
    // A digit outside the basic plane takes two UTF-16 units, so the caller must advance by
    // `units`, not by one. The size test comes first because a lone high surrogate may end the
    // text.
    if (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::digitValue(QChar::surrogateToUcs4(text[at], text[at + 1]));
    }
    return text[at].digitValue();
}

// Decimal digits of any script, as the locale writes them: `width` of them, or one or two
// for width 1. -1 when there are none.
int readNumber(QStringView text, qsizetype *at, int width)
{
    // Width 1 reads "7" as 7 and "17" as 17, while width 2 rejects "7" and takes just "20" from
    // "2011", leaving the rest for the next token.
    const int most = width == 1 ? 2 : width;
    int value = 0;
    int digits = 0;
    qsizetype units = 0;
    int digit = 0;
    // The size is tested before digitAt indexes the text, and a non-digit gives -1, which ends the
    // run without being consumed.
    while (digits < most && *at < text.size() && (digit = digitAt(text, *at, &units)) >= 0) {
        value = value * 10 + digit;
        *at += units;
        ++digits;
    }
    // `at` may already have moved when this fails, so a caller has to drop the whole text, as Read
    // does.
    if (digits == 0 || (width != 1 && digits != width))
        return -1;
    return value;
}
} // namespace

std::optional<MomentFormat> MomentFormat::Compile(const QString &format, const QLocale &locale)
{
    MomentFormat compiled;
    // Neighbouring literal pieces are joined, so a comma and the space after it become one token
    // and one comparison in Read.
    const auto literal = [&compiled](const QString &text) {
        if (!compiled.m_tokens.empty() && compiled.m_tokens.back().field == Field::Literal)
            compiled.m_tokens.back().literal += text;
        else
            compiled.m_tokens.push_back({Field::Literal, 0, text});
    };
    for (qsizetype at = 0; at < format.size();) {
        const QChar c = format[at];
        const qsizetype n = runLength(format, at);
        if (c == QLatin1Char('\'')) {
            if (n >= 2 && n % 2 == 0) { // '' is one quote
                literal(QString(n / 2, QLatin1Char('\'')));
                at += n;
                continue;
            }
            // An opening quote with no partner makes the format unreadable here.
            const qsizetype close = format.indexOf(QLatin1Char('\''), at + 1);
            if (close < 0)
                return std::nullopt;
            literal(format.mid(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal(QString(c));
            ++at;
            continue;
        }
        // A letter outside Latin-1 becomes 0, matches no case below and so refuses the format,
        // unless it stood inside quotes.
        const char l = c.toLatin1();
        if (l == 'd' && n <= 2)
            compiled.m_tokens.push_back({Field::Day, int(n), {}});
        else if (l == 'M' && n <= 2)
            compiled.m_tokens.push_back({Field::Month, int(n), {}});
        else if (l == 'M' && n <= 4)
            compiled.m_tokens.push_back({Field::MonthName, int(n), {}});
        else if (l == 'y' && n == 2)
            compiled.m_tokens.push_back({Field::Year2, 2, {}});
        else if (l == 'y' && n == 4)
            compiled.m_tokens.push_back({Field::Year4, 4, {}});
        else if ((l == 'h' || l == 'H') && n <= 2)
            compiled.m_tokens.push_back({l == 'h' ? Field::Hour12 : Field::Hour24, int(n), {}});
        else if (l == 'm' && n <= 2)
            compiled.m_tokens.push_back({Field::Minute, int(n), {}});
        else if (l == 's' && n <= 2)
            compiled.m_tokens.push_back({Field::Second, int(n), {}});
        else if ((l == 'A' || l == 'a') && n == 1 && at + 1 < format.size() && format[at + 1].toLower() == QLatin1Char('p'))
            compiled.m_tokens.push_back({Field::AmPm, 2, {}});
        else if ((l == 'A' || l == 'a') && n == 1)
            compiled.m_tokens.push_back({Field::AmPm, 1, {}});
        else
            return std::nullopt; // day names, zones, milliseconds...: left to QLocale
        // AM/PM moves on by its token width because "AP" is two different letters, each a run of
        // one; the other fields are a run of one letter, n long.
        at += compiled.m_tokens.back().field == Field::AmPm ? compiled.m_tokens.back().width : n;
    }
    // "h" counts to twelve only in a format with the AM/PM text, wherever that stands.
    auto &tokens = compiled.m_tokens;
    if (std::none_of(tokens.begin(), tokens.end(), [](const Token &t) { return t.field == Field::AmPm; }))
        for (Token &token : tokens)
            if (token.field == Field::Hour12)
                token.field = Field::Hour24;
    // Twelve short names come first, then twelve long ones; Read relies on this order to get the
    // month from the index, so index 13 is the long name of month 2.
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
        for (int month = 1; month <= 12; ++month)
            compiled.m_monthNames << locale.monthName(month, type);
    compiled.m_am = locale.amText();
    compiled.m_pm = locale.pmText();
    return compiled;
}

std::optional<std::pair<QDate, QTime>> MomentFormat::Read(QStringView text) const
{
    // A time field the format lacks stays 0, so a text with just a date reads as midnight.
    int day = -1, month = -1, year = -1, hour = 0, minute = 0, second = 0;
    bool hasDate = false;
    int pm = -1; // -1 no AM/PM text, 0 AM, 1 PM
    qsizetype at = 0;
    for (const Token &token : m_tokens) {
        // Cases that consume their own text use `continue`; those that `break` have set a target
        // for the number read below.
        int *target = nullptr;
        switch (token.field) {
        case Field::Literal:
            if (!text.mid(at).startsWith(token.literal))
                return std::nullopt;
            at += token.literal.size();
            continue;
        case Field::MonthName: {
            qsizetype best = 0;
            // The longest matching name wins: for "March" the short "Mar" matches too, and
            // stopping there would leave "ch" to fail the next token. An empty name is never
            // longer than `best`, so it cannot match.
            for (qsizetype i = 0; i < m_monthNames.size(); ++i)
                if (m_monthNames[i].size() > best && text.mid(at).startsWith(m_monthNames[i])) {
                    best = m_monthNames[i].size();
                    month = int(i % 12) + 1;
                }
            if (best == 0)
                return std::nullopt;
            at += best;
            hasDate = true;
            continue;
        }
        case Field::AmPm:
            // An empty AM or PM text would match anywhere, so it is passed over.
            if (!m_am.isEmpty() && text.mid(at).startsWith(m_am, Qt::CaseInsensitive)) {
                pm = 0;
                at += m_am.size();
            } else if (!m_pm.isEmpty() && text.mid(at).startsWith(m_pm, Qt::CaseInsensitive)) {
                pm = 1;
                at += m_pm.size();
            } else {
                return std::nullopt;
            }
            continue;
        case Field::Day: target = &day; hasDate = true; break;
        case Field::Month: target = &month; hasDate = true; break;
        case Field::Year2:
        case Field::Year4: target = &year; hasDate = true; break;
        case Field::Hour12:
        case Field::Hour24: target = &hour; break;
        case Field::Minute: target = &minute; break;
        case Field::Second: target = &second; break;
        }
        *target = readNumber(text, &at, token.width);
        if (*target < 0)
            return std::nullopt;
        // 24 becomes 2024. This comes after the negative check, which would otherwise miss a
        // failed read.
        if (token.field == Field::Year2)
            year += 2000;
    }
    // Text left over after the last token means the format was not followed wholly.
    if (at != text.size())
        return std::nullopt;
    const bool twelve = std::any_of(m_tokens.begin(), m_tokens.end(), [](const Token &t) { return t.field == Field::Hour12; });
    if (twelve) {
        if (pm < 0 || hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the PM half is added: 12 AM gives 0, 12 PM gives 12
        // and 3 PM gives 15.
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    const QDate date = hasDate ? QDate(year, month, day) : QDate::currentDate();
    const QTime time(hour, minute, second);
    // The digit reader lets through values such as day 31 in February or minute 75; they are
    // turned down here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair(date, time);
}
