#pragma once
#include <QAnyStringView>
#include <QHash>

#include <vector>

// Which records hold a text: a hash of the text leads to a chain of record ids. Only hashes are
// kept, not the texts (the records hold those), so a caller confirms every candidate.
class TextIndex {
public:
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    static quint64 Hash(QAnyStringView text);

    void Add(quint64 hash, quint32 id);
    // Takes one entry of `id` off the text's chain.
    void Remove(quint64 hash, quint32 id);
    // The record stored as `from` is now `to`.
    void Rename(quint64 hash, quint32 from, quint32 to);
    void Clear();
    // Room for `entries` entries without growing (a load whose size is known ahead).
    void Reserve(qsizetype entries);

    template <typename Visit> void ForEach(quint64 hash, Visit visit) const
    {
        const auto head = m_heads.constFind(hash);
        for (quint32 n = head == m_heads.cend() ? kNone : *head; n != kNone; n = m_nodes[n].next)
            visit(m_nodes[n].id);
    }

private:
    struct Node {
        quint32 id;
        quint32 next;
    };
    QHash<quint64, quint32> m_heads;
    std::vector<Node> m_nodes;
    quint32 m_free = kNone; // chain of unused nodes
};
