#pragma once
// KiCad's files (schematics, netlists, projects' boards) are S-expressions: lists in parentheses of
// bare words, numbers and quoted strings. This holds one file's tree in a flat array, so that a
// large schematic costs one allocation per few thousand nodes, and keeps where each node is in
// the file (its line and bytes), for messages and for changing a value in place.
#include "services/outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace KiCad {

class SExpr {
public:
    static constexpr int MaxDepth = 256;
    static constexpr qsizetype MaxNodes = qsizetype(4) << 20;
    static constexpr qsizetype MaxBytes = qsizetype(1) << 30;

    // UTF-8 text; fails on an unclosed list or string, a stray ")", nesting deeper than MaxDepth,
    // more than MaxNodes nodes or more than MaxBytes. `label` names the file in messages.
    static Outcome<SExpr> Parse(QByteArray text, const QString &label);

    // Every accessor takes -1 (what a missing child gives) and answers as for nothing there.
    int Root() const { return m_nodes.empty() ? -1 : 0; } // the first top-level node
    bool IsList(int n) const { return n >= 0 && m_nodes[size_t(n)].list; }
    int First(int n) const { return n < 0 ? -1 : m_nodes[size_t(n)].first; } // first child, or -1
    int Next(int n) const { return n < 0 ? -1 : m_nodes[size_t(n)].next; }   // next sibling, or -1
    // The head word of a list ("symbol" of `(symbol ...)`), empty for an atom or `()`.
    QByteArrayView Head(int n) const;
    // The n-th item after a list's head (0: the first argument), or -1.
    int Arg(int list, int index) const;
    // The first child list whose head is `head`, or -1.
    int Child(int list, QByteArrayView head) const;
    // An atom's text, a quoted string's escapes resolved; a list's is empty.
    QString Text(int n) const;
    // The text of a list's first argument: `(ref "U1")` gives U1.
    QString ArgText(int list, int index = 0) const
    {
        const int a = Arg(list, index);
        return a < 0 ? QString() : Text(a);
    }
    qint64 Line(int n) const { return n < 0 ? 0 : m_nodes[size_t(n)].line; }
    // Where a node's text is in the file, its quotes included.
    qsizetype Offset(int n) const { return n < 0 ? -1 : m_nodes[size_t(n)].start; }
    qsizetype Length(int n) const { return n < 0 ? 0 : m_nodes[size_t(n)].length; }
    const QByteArray &Bytes() const { return m_text; }

private:
    struct Node { // 24 bytes: files are far below 2 GB (the readers take 64 MB at most)
        qint32 start = 0;
        qint32 length = 0;
        int first = -1;
        int next = -1;
        int line = 0;
        bool list = false;
        bool quoted = false;
    };
    QByteArray m_text;
    std::vector<Node> m_nodes;
};

// What a file's first word makes it, without reading it all: "(kicad_sch", "(export"...
QByteArray FirstListHead(QByteArrayView text);

} // namespace KiCad
