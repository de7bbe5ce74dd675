#include "sexpr.h"

#include <QCoreApplication>

namespace KiCad {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool endsAtom(char c) { return isBlank(c) || c == '(' || c == ')' || c == '"'; }

QString fail(const QString &label, int line, const char *what)
{
    return QCoreApplication::translate("KiCad", "%1: not a readable KiCad file (line %2: %3)").arg(label).arg(line).arg(QLatin1String(what));
}
} // namespace

// One pass, no recursion: the open lists are a stack of node indexes.
Outcome<SExpr> SExpr::Parse(QByteArray text, const QString &label)
{
    if (text.size() > MaxBytes)
        return Outcome<SExpr>::Fail(fail(label, 0, "too large"));
    SExpr e;
    e.m_text = std::move(text);
    const char *data = e.m_text.constData();
    const qsizetype size = e.m_text.size();
    e.m_nodes.reserve(size_t(std::min<qsizetype>(size / 8 + 16, MaxNodes)));
    std::vector<int> open;   // lists not yet closed
    std::vector<int> last;   // the last child of each open list
    int line = 1;
    int lastTop = -1;
    auto add = [&](Node node) -> int {
        const int index = int(e.m_nodes.size());
        e.m_nodes.push_back(node);
        if (open.empty()) {
            if (lastTop >= 0)
                e.m_nodes[size_t(lastTop)].next = index;
            lastTop = index;
        } else if (last.back() < 0) {
            e.m_nodes[size_t(open.back())].first = index;
            last.back() = index;
        } else {
            e.m_nodes[size_t(last.back())].next = index;
            last.back() = index;
        }
        return index;
    };
    for (qsizetype i = 0; i < size;) {
        const char c = data[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (c == '(') {
            if (int(open.size()) >= MaxDepth)
                return Outcome<SExpr>::Fail(fail(label, line, "nested too deep"));
            if (qsizetype(e.m_nodes.size()) >= MaxNodes)
                return Outcome<SExpr>::Fail(fail(label, line, "too many items"));
            Node node;
            node.start = qint32(i);
            node.line = line;
            node.list = true;
            open.push_back(add(node));
            last.push_back(-1);
            ++i;
        } else if (c == ')') {
            if (open.empty())
                return Outcome<SExpr>::Fail(fail(label, line, "a \")\" closes nothing"));
            Node &node = e.m_nodes[size_t(open.back())];
            node.length = qint32(i + 1 - node.start);
            open.pop_back();
            last.pop_back();
            ++i;
        } else {
            if (qsizetype(e.m_nodes.size()) >= MaxNodes)
                return Outcome<SExpr>::Fail(fail(label, line, "too many items"));
            Node node;
            node.start = qint32(i);
            node.line = line;
            if (c == '"') {
                node.quoted = true;
                qsizetype j = i + 1;
                for (; j < size && data[j] != '"'; ++j) {
                    if (data[j] == '\\' && j + 1 < size)
                        ++j;
                    if (data[j] == '\n')
                        ++line;
                }
                if (j >= size)
                    return Outcome<SExpr>::Fail(fail(label, node.line, "a string is not closed"));
                i = j + 1;
            } else {
                while (i < size && !endsAtom(data[i]))
                    ++i;
            }
            node.length = qint32(i - node.start);
            add(node);
        }
    }
    if (!open.empty())
        return Outcome<SExpr>::Fail(fail(label, e.m_nodes[size_t(open.back())].line, "a list is not closed"));
    return e;
}

QByteArrayView SExpr::Head(int n) const
{
    if (n < 0)
        return {};
    const Node &node = m_nodes[size_t(n)];
    if (!node.list || node.first < 0)
        return {};
    const Node &head = m_nodes[size_t(node.first)];
    if (head.list || head.quoted)
        return {};
    return QByteArrayView(m_text.constData() + head.start, head.length);
}

int SExpr::Arg(int list, int index) const
{
    if (!IsList(list))
        return -1;
    int n = First(list);
    if (n < 0)
        return -1;
    for (n = Next(n); n >= 0 && index > 0; n = Next(n))
        --index;
    return n;
}

int SExpr::Child(int list, QByteArrayView head) const
{
    if (!IsList(list))
        return -1;
    for (int n = First(list); n >= 0; n = Next(n))
        if (IsList(n) && Head(n) == head)
            return n;
    return -1;
}

QString SExpr::Text(int n) const
{
    if (n < 0)
        return {};
    const Node &node = m_nodes[size_t(n)];
    if (node.list)
        return {};
    if (!node.quoted)
        return QString::fromUtf8(m_text.constData() + node.start, node.length);
    const QByteArrayView inner(m_text.constData() + node.start + 1, node.length - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    QByteArray out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\\' && i + 1 < inner.size()) {
            c = inner[++i];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == 'r')
                c = '\r';
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

QByteArray FirstListHead(QByteArrayView text)
{
    qsizetype i = 0;
    if (text.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '(')
        return {};
    ++i;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && !endsAtom(text[i]))
        ++i;
    return text.sliced(start, i - start).toByteArray();
}

} // namespace KiCad
