#include "packedrecord.h"

#include <algorithm>
#include <cstring>

namespace {
enum Flags : quint16 { WideChars = 1, LongEnds = 2 };
constexpr size_t kShortHeader = 2 + PackedRecord::kFields * 2;
constexpr size_t kLongHeader = 4 + PackedRecord::kFields * 4;

// One byte per character, except U+00B5: letter case folds it outside Latin-1, and the
// case-insensitive compare of two one-byte texts would not, so it would sort differently.
bool fitsOneByte(const QString &text)
{
    // No early exit: the loop vectorises, and most texts fit.
    const ushort *units = text.utf16();
    const qsizetype size = text.size();
    bool wide = false;
    for (qsizetype i = 0; i < size; ++i)
        wide |= (units[i] > 0xFF) | (units[i] == 0xB5);
    return !wide;
}

struct Shape {
    bool wide = false;
    size_t characters = 0;
    size_t header() const { return characters > 0xFFFF ? kLongHeader : kShortHeader; }
    size_t bytes() const { return (header() + characters * (wide ? 2 : 1) + 1) & ~size_t(1); }
};

Shape shapeOf(const HistoryRecord &record)
{
    Shape shape;
    for (const QString *field : {&record.Time, &record.Name, &record.Size, &record.Path, &record.Url}) {
        shape.wide = shape.wide || !fitsOneByte(*field);
        shape.characters += static_cast<size_t>(field->size());
    }
    return shape;
}

// Header fields are read by copy: a record's bytes need no alignment beyond two.
template <typename T> T readAt(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Writes the record at `to` (an even address with shape.bytes() free).
void pack(const HistoryRecord &record, const Shape &shape, char *to)
{
    const QString *fields[PackedRecord::kFields] = {&record.Time, &record.Name, &record.Size, &record.Path, &record.Url};
    const bool longEnds = shape.header() == kLongHeader;
    const quint16 flags = (shape.wide ? WideChars : 0) | (longEnds ? LongEnds : 0);
    std::memcpy(to, &flags, sizeof flags);
    char *out = to + shape.header();
    quint32 at = 0;
    for (int i = 0; i < PackedRecord::kFields; ++i) {
        const ushort *units = fields[i]->utf16();
        // (A local size: a store through char * could otherwise change the string's, and the
        // loop would not vectorise.)
        const auto size = static_cast<size_t>(fields[i]->size());
        if (shape.wide) {
            std::memcpy(out + size_t(at) * 2, units, size * 2);
        } else {
            char *chars = out + at;
            for (size_t k = 0; k < size; ++k)
                chars[k] = static_cast<char>(units[k]);
        }
        at += static_cast<quint32>(size);
        if (longEnds) {
            std::memcpy(to + 4 + i * 4, &at, 4);
        } else {
            const auto end = static_cast<quint16>(at);
            std::memcpy(to + 2 + i * 2, &end, 2);
        }
    }
}
} // namespace

bool PackedRecord::Wide() const { return readAt<quint16>(m_bytes) & WideChars; }

QAnyStringView PackedRecord::Field(int field) const
{
    const auto flags = readAt<quint16>(m_bytes);
    quint32 start = 0, end = 0;
    const char *chars = nullptr;
    if (flags & LongEnds) {
        start = field == 0 ? 0 : readAt<quint32>(m_bytes + 4 + (field - 1) * 4);
        end = readAt<quint32>(m_bytes + 4 + field * 4);
        chars = m_bytes + kLongHeader;
    } else {
        start = field == 0 ? 0 : readAt<quint16>(m_bytes + 2 + (field - 1) * 2);
        end = readAt<quint16>(m_bytes + 2 + field * 2);
        chars = m_bytes + kShortHeader;
    }
    if (flags & WideChars)
        return QStringView(reinterpret_cast<const char16_t *>(chars) + start, end - start);
    return QLatin1StringView(chars + start, end - start);
}

HistoryRecord PackedRecord::Unpacked() const { return {Text(0), Text(1), Text(2), Text(3), Text(4)}; }

PackedRecords::PackedRecords(const HistoryRecord *first, size_t count)
{
    std::vector<Shape> shapes;
    shapes.reserve(count);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        shapes.push_back(shapeOf(first[i]));
        total += shapes.back().bytes();
    }
    block.reset(new char[std::max<size_t>(total, 1)]);
    starts.reserve(count);
    char *at = block.get();
    for (size_t i = 0; i < count; ++i) {
        starts.push_back(at);
        pack(first[i], shapes[i], at);
        at += shapes[i].bytes();
    }
}
