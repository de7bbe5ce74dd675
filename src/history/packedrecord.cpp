#include "packedrecord.h"

#include <cstring>

namespace {
// One byte per character, except U+00B5: letter case folds it outside Latin-1, and the
// case-insensitive compare of two one-byte texts would not, so it would sort differently.
bool fitsOneByte(const QString &text)
{
    // No early exit: the loop vectorises, and most texts fit.
    const auto *units = text.utf16();
    bool wide = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        wide |= (units[i] > 0xFF) | (units[i] == 0xB5);
    return !wide;
}
} // namespace

PackedRecord::PackedRecord(const HistoryRecord &record)
{
    const QString *fields[kFields] = {&record.Time, &record.Name, &record.Size, &record.Path, &record.Url};
    bool wide = false;
    qsizetype length = 0;
    for (const QString *field : fields) {
        wide = wide || !fitsOneByte(*field);
        length += field->size();
    }
    const size_t unit = wide ? sizeof(char16_t) : 1;
    m_block.reset(new char[sizeof(Header) + static_cast<size_t>(length) * unit]);
    Header head{};
    head.wide = wide ? 1 : 0;
    char *out = m_block.get() + sizeof(Header);
    qsizetype at = 0;
    for (int i = 0; i < kFields; ++i) {
        const QString &field = *fields[i];
        if (wide) {
            std::memcpy(out + at * 2, field.utf16(), static_cast<size_t>(field.size()) * 2);
        } else {
            const auto *units = field.utf16();
            char *to = out + at;
            for (qsizetype k = 0; k < field.size(); ++k)
                to[k] = static_cast<char>(units[k]);
        }
        at += field.size();
        head.end[i] = static_cast<quint32>(at);
    }
    std::memcpy(m_block.get(), &head, sizeof(Header));
}

QAnyStringView PackedRecord::Field(int field) const
{
    const Header &head = header();
    const quint32 start = field == 0 ? 0 : head.end[field - 1];
    const qsizetype size = head.end[field] - start;
    if (head.wide)
        return QStringView(reinterpret_cast<const char16_t *>(chars()) + start, size);
    return QLatin1StringView(chars() + start, size);
}

HistoryRecord PackedRecord::Unpacked() const { return {Text(0), Text(1), Text(2), Text(3), Text(4)}; }
