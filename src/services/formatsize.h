#pragma once
#include <QString>
#include <cstdint>

// The size text every list, report line and history record shows: 512Byte, 210.55KB, 1.00MB.
// Uses the default QLocale's decimal separator.
QString FormatSize(std::int32_t bytes);

// For file lengths beyond 32 bits: clamped into the signed 32-bit range first.
QString FormatFileSize(qint64 bytes);
