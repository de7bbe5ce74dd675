// Finds the placed symbols' Datasheet fields in a schematic's bytes: only a scan of tokens and
// depth, enough to know where each value lies; the parts themselves are read by the list reader.
#include "schematiclinks.h"

#include <QList>

namespace SchematicLinks {
namespace {
struct Token {
    qint64 Offset = 0;
    qint64 Length = 0;
};

int lineAt(const QByteArray &bytes, qint64 offset, qint64 *from, int *line)
{
    for (; *from < offset; ++*from)
        if (bytes[*from] == '\n')
            ++*line;
    return *line;
}

QList<DatasheetSpan> locateSexpr(const QByteArray &bytes)
{
    QList<DatasheetSpan> spans;
    // Per open list: its head atom and what was seen of it so far.
    struct Open {
        QByteArray Head;
        int Items = 0;   // tokens after the head
        bool Datasheet = false; // (property "Datasheet" ...
        QString Key;     // (property KEY ...) inside a placed symbol
    };
    QList<Open> stack;
    qint64 counted = 0;
    int line = 1;
    int pendingSymbolStart = -1;
    QString reference;
    const qint64 n = bytes.size();
    for (qint64 i = 0; i < n;) {
        const char c = bytes[i];
        if (c == '(') {
            stack.append(Open{});
            ++i;
            continue;
        }
        if (c == ')') {
            if (!stack.isEmpty()) {
                const Open closed = stack.takeLast();
                // A placed symbol ended: its spans get the reference read inside it.
                if (closed.Head == "symbol" && stack.size() == 1 && pendingSymbolStart >= 0) {
                    for (qsizetype s = pendingSymbolStart; s < spans.size(); ++s)
                        spans[s].Reference = reference;
                    pendingSymbolStart = -1;
                }
            }
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        Token token{i, 0};
        if (c == '"') {
            qint64 j = i + 1;
            while (j < n && bytes[j] != '"')
                j += bytes[j] == '\\' ? 2 : 1;
            if (j >= n)
                break; // a string never closed: no value to replace
            token.Length = j + 1 - i;
        } else {
            qint64 j = i;
            while (j < n && bytes[j] != '(' && bytes[j] != ')' && bytes[j] != ' ' && bytes[j] != '\t' && bytes[j] != '\n'
                   && bytes[j] != '\r' && bytes[j] != '"')
                ++j;
            token.Length = j - i;
        }
        i = token.Offset + token.Length;
        if (stack.isEmpty())
            continue;
        Open &top = stack.last();
        if (top.Head.isEmpty() && top.Items == 0 && c != '"') {
            top.Head = bytes.mid(token.Offset, token.Length);
            if (top.Head == "symbol" && stack.size() == 2 && stack.first().Head == "kicad_sch") {
                pendingSymbolStart = int(spans.size());
                reference.clear();
            }
            continue;
        }
        ++top.Items;
        // (kicad_sch (symbol (property "Datasheet" VALUE ...))): a placed symbol's field.
        if (top.Head != "property" || stack.size() != 3 || stack.at(1).Head != "symbol" || stack.first().Head != "kicad_sch")
            continue;
        const QByteArrayView text(bytes.constData() + token.Offset, token.Length);
        if (top.Items == 1) {
            top.Key = Unquote(text);
        } else if (top.Items == 2) {
            if (top.Key == QLatin1String("Reference"))
                reference = Unquote(text);
            if (top.Key == QLatin1String("Datasheet"))
                spans.append({token.Offset, token.Length, lineAt(bytes, token.Offset, &counted, &line), Unquote(text), {}});
        }
    }
    return spans;
}

QList<DatasheetSpan> locateLegacy(const QByteArray &bytes)
{
    QList<DatasheetSpan> spans;
    bool inComponent = false;
    QString reference;
    int line = 0;
    for (qint64 at = 0; at < bytes.size();) {
        qint64 end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        ++line;
        const QByteArrayView text(bytes.constData() + at, end - at);
        if (text.startsWith("$Comp")) {
            inComponent = true;
            reference.clear();
        } else if (text.startsWith("$EndComp")) {
            inComponent = false;
        } else if (inComponent && (text.startsWith("F 0 ") || text.startsWith("F 3 "))) {
            const qint64 open = bytes.indexOf('"', at + 4);
            qint64 close = open + 1;
            while (open >= 0 && close < end && bytes[close] != '"')
                close += bytes[close] == '\\' ? 2 : 1;
            if (open >= 0 && open < end && close < end) {
                const QByteArrayView quoted(bytes.constData() + open, close + 1 - open);
                if (text.startsWith("F 0 "))
                    reference = Unquote(quoted);
                else
                    spans.append({open, close + 1 - open, line, Unquote(quoted), reference});
            }
        }
        at = end + 1;
    }
    return spans;
}
} // namespace

QList<DatasheetSpan> LocateDatasheets(const QByteArray &bytes, bool legacy)
{
    return legacy ? locateLegacy(bytes) : locateSexpr(bytes);
}

} // namespace SchematicLinks
