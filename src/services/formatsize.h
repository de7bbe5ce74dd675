#pragma once
#include <QString>
#include <cstdint>

// The size text every list, report line and history record shows: 512Byte, 210.55KB, 1.00MB.
// Uses the default QLocale's decimal separator.
QString FormatSize(std::int32_t bytes);

// The same text for a file's 64-bit length: 5 GiB is 5120.00MB (MB stays the largest unit).
QString FormatFileSize(qint64 bytes);
