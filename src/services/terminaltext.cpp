#include "terminaltext.h"

QString TerminalText(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n')
            continue;
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f))
            c = QLatin1Char('?');
    }
    return text;
}
