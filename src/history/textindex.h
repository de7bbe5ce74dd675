#pragma once
#include <QAnyStringView>
#include <QHash>

#include <vector>

// Which records hold a text: a hash of the text leads to record ids. Only hashes are kept, not
// the texts (the records hold those), so a caller confirms every candidate; a 32-bit hash then
// costs a rare extra look, and keeps a million records' entries at 32 MB. What a load brings
// is handed over once as a sorted array (8 bytes an entry, looked up by halving); what comes
// later goes into chains under a hash table.
class TextIndex {
public:
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    struct Entry {
        quint32 hash;
        quint32 id;
    };

    static quint32 Hash(QAnyStringView text);
    // Orders entries as Adopt() takes them.
    static void Sort(std::vector<Entry> &entries);
    // Takes sorted entries as they are (added to what is there).
    void Adopt(std::vector<Entry> &&sorted);

    void Add(quint32 hash, quint32 id);
    // Takes one entry of `id` off the text's chain.
    void Remove(quint32 hash, quint32 id);
    // The record stored as `from` is now `to`.
    void Rename(quint32 hash, quint32 from, quint32 to);
    void Clear();
    // Room for `entries` entries without growing (a load whose size is known ahead).
    void Reserve(qsizetype entries);

    template <typename Visit> void ForEach(quint32 hash, Visit visit) const
    {
        for (auto it = lowerBound(hash); it != m_sorted.cend() && it->hash == hash; ++it)
            if (it->id != kNone)
                visit(it->id);
        const auto head = m_heads.constFind(hash);
        for (quint32 n = head == m_heads.cend() ? kNone : *head; n != kNone; n = m_nodes[n].next)
            visit(m_nodes[n].id);
    }

private:
    std::vector<Entry>::const_iterator lowerBound(quint32 hash) const;
    // The loaded entry (hash, id), or nothing.
    Entry *sortedEntry(quint32 hash, quint32 id);

    std::vector<Entry> m_sorted; // ids of removed records are kNone
    struct Node {
        quint32 id;
        quint32 next;
    };
    QHash<quint32, quint32> m_heads;
    std::vector<Node> m_nodes;
    quint32 m_free = kNone; // chain of unused nodes
};
