#pragma once
#include "history/historyfile.h"

#include <QAnyStringView>
#include <QString>

#include <memory>
#include <vector>

// A history record's five texts packed into bytes: a header (flags, then the field ends, 16 bits
// each unless a field ends beyond that, then 32), then the characters, one byte each when every
// character fits (the common case), else UTF-16. Five QStrings would cost five headers and
// allocations per record. PackedRecord reads such bytes where they lie; it does not own them.
class PackedRecord {
public:
    static constexpr int kFields = 5;

    explicit PackedRecord(const char *bytes) : m_bytes(bytes) {}

    QAnyStringView Field(int field) const;
    // True when the characters are stored as UTF-16, false when as one byte each (Latin-1).
    bool Wide() const;
    QString Text(int field) const { return Field(field).toString(); }
    HistoryRecord Unpacked() const;

private:
    const char *m_bytes;
};

// Records packed one after another in one heap block of exactly their size: a batch of a load
// costs one allocation, not one per record (with malloc's own bytes on each).
struct PackedRecords {
    PackedRecords() = default;
    explicit PackedRecords(const HistoryRecord *first, size_t count);
    explicit PackedRecords(const std::vector<HistoryRecord> &records) : PackedRecords(records.data(), records.size()) {}

    size_t size() const { return starts.size(); }
    PackedRecord operator[](size_t i) const { return PackedRecord(starts[i]); }

    std::unique_ptr<char[]> block;
    std::vector<const char *> starts; // where each record begins in `block`
};
