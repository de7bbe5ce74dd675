#pragma once
#include <QString>
#include <cstdint>

// The size text every list, report line and history record shows: 512Byte, 210.55KB, 1.00MB.
// Uses the default QLocale's decimal separator.
QString FormatSize(std::int32_t bytes);

// The same text for a file's 64-bit length: 5 GiB is 5120.00MB (MB stays the largest unit).
QString FormatFileSize(qint64 bytes);

// A size text as the lists show it in the user's language ("1013 bytes", "210.55 KB" in
// English); the text itself, as records and the report keep it, is the built-in one.
QString ShownSize(const QString &sizeText);
