#include "textindex.h"

#include <algorithm>
#include <array>

quint32 TextIndex::Hash(QAnyStringView text)
{
    // FNV-1a over the code units, whichever way the text is stored, folded to 32 bits.
    const quint64 h = text.visit([](auto view) {
        quint64 h = 14695981039346656037ull;
        for (auto c : view) {
            h ^= static_cast<quint64>(QChar(c).unicode());
            h *= 1099511628211ull;
        }
        return h;
    });
    return static_cast<quint32>(h ^ (h >> 32));
}

namespace {
// In place, by the hash's bytes from the top (a million records bring four million entries:
// about half the time of one comparison sort over the lot, and no second array). Each pass
// moves every entry of the range to its byte's bucket, carrying the one it displaces on.
void radixSort(TextIndex::Entry *first, TextIndex::Entry *last, int shift)
{
    const auto byHash = [](const TextIndex::Entry &a, const TextIndex::Entry &b) { return a.hash < b.hash; };
    if (last - first <= 512) {
        std::sort(first, last, byHash);
        return;
    }
    const auto digit = [shift](const TextIndex::Entry &e) { return (e.hash >> shift) & 0xFFu; };
    std::array<size_t, 257> start{};
    for (const TextIndex::Entry *e = first; e != last; ++e)
        ++start[digit(*e) + 1];
    for (size_t b = 0; b < 256; ++b)
        start[b + 1] += start[b];
    std::array<size_t, 256> next; // the first entry of each bucket not yet in place
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (unsigned b = 0; b < 256; ++b) {
        while (next[b] < start[b + 1]) {
            TextIndex::Entry carried = first[next[b]];
            for (unsigned to = digit(carried); to != b; to = digit(carried))
                std::swap(carried, first[next[to]++]);
            first[next[b]++] = carried;
        }
    }
    if (shift == 0)
        return;
    for (size_t b = 0; b < 256; ++b)
        radixSort(first + start[b], first + start[b + 1], shift - 8);
}
} // namespace

void TextIndex::Sort(std::vector<Entry> &entries) { radixSort(entries.data(), entries.data() + entries.size(), 24); }

void TextIndex::Adopt(std::vector<Entry> &&sorted)
{
    if (m_sorted.empty()) {
        m_sorted = std::move(sorted);
        return;
    }
    m_sorted.insert(m_sorted.end(), sorted.begin(), sorted.end());
    Sort(m_sorted);
}

std::vector<TextIndex::Entry>::const_iterator TextIndex::lowerBound(quint32 hash) const
{
    return std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), hash, [](const Entry &e, quint32 h) { return e.hash < h; });
}

TextIndex::Entry *TextIndex::sortedEntry(quint32 hash, quint32 id)
{
    for (auto it = m_sorted.begin() + (lowerBound(hash) - m_sorted.cbegin()); it != m_sorted.end() && it->hash == hash; ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

void TextIndex::Add(quint32 hash, quint32 id)
{
    quint32 node;
    if (m_free != kNone) {
        node = m_free;
        m_free = m_nodes[node].next;
    } else {
        node = static_cast<quint32>(m_nodes.size());
        m_nodes.push_back({});
    }
    auto head = m_heads.find(hash);
    if (head == m_heads.end())
        head = m_heads.insert(hash, kNone);
    m_nodes[node] = {id, *head};
    *head = node;
}

void TextIndex::Remove(quint32 hash, quint32 id)
{
    if (Entry *loaded = sortedEntry(hash, id)) {
        loaded->id = kNone;
        return;
    }
    const auto head = m_heads.find(hash);
    if (head == m_heads.end())
        return;
    quint32 *link = &*head;
    while (*link != kNone && m_nodes[*link].id != id)
        link = &m_nodes[*link].next;
    if (*link == kNone)
        return;
    const quint32 node = *link;
    *link = m_nodes[node].next;
    m_nodes[node] = {kNone, m_free};
    m_free = node;
    if (*head == kNone)
        m_heads.erase(head);
}

void TextIndex::Rename(quint32 hash, quint32 from, quint32 to)
{
    if (Entry *loaded = sortedEntry(hash, from)) {
        loaded->id = to;
        return;
    }
    const auto head = m_heads.constFind(hash);
    for (quint32 n = head == m_heads.cend() ? kNone : *head; n != kNone; n = m_nodes[n].next)
        if (m_nodes[n].id == from)
            m_nodes[n].id = to;
}

void TextIndex::Clear()
{
    m_sorted.clear();
    m_sorted.shrink_to_fit();
    m_heads.clear();
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_free = kNone;
}


void TextIndex::Reserve(qsizetype entries)
{
    m_heads.reserve(entries);
    m_nodes.reserve(static_cast<size_t>(entries));
}
