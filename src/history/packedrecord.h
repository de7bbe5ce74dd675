#pragma once
#include "history/historyfile.h"

#include <QAnyStringView>
#include <QString>

#include <memory>

// The five texts of a history record in one heap block: the field ends, then the characters,
// one byte each when every character fits (the common case), else UTF-16. Five QStrings would
// cost five headers and allocations per record.
class PackedRecord {
public:
    static constexpr int kFields = 5;

    PackedRecord() = default;
    explicit PackedRecord(const HistoryRecord &record);

    QAnyStringView Field(int field) const;
    // True when the characters are stored as UTF-16, false when as one byte each (Latin-1).
    bool Wide() const { return header().wide != 0; }
    QString Text(int field) const { return Field(field).toString(); }
    HistoryRecord Unpacked() const;

private:
    struct Header {
        quint32 end[kFields];
        quint32 wide;
    };
    const Header &header() const { return *reinterpret_cast<const Header *>(m_block.get()); }
    const char *chars() const { return m_block.get() + sizeof(Header); }

    std::unique_ptr<char[]> m_block;
};
