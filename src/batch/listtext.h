#pragma once
// Reading a parts-list file as text: which encoding it is in, and its lines one at a time.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace PartsListReader::detail {

constexpr qint64 ChunkBytes = 256 * 1024;
constexpr qint64 SniffBytes = 64 * 1024;

enum class Encoding { Utf8, Utf16LE, Utf16BE, CodePage, Binary };

// A byte-order mark decides; otherwise a file whose bytes are all valid UTF-8 is UTF-8 and
// anything else is in the program's code page. NUL bytes or many control characters near the
// start mean it is no text at all. Reads the whole file once, piece by piece.
Encoding detectEncoding(QIODevice *device, qint64 *bomBytes);

struct Line {
    QString text;
    qint64 number = 0; // 1-based
    bool tooLong = false;
};

// The device's text, one line at a time (LF, CR LF or a lone CR), decoded piece by piece so
// that memory stays bounded whatever the file's size.
class LineSource {
public:
    LineSource(QIODevice *device, Encoding encoding, qint64 skip);
    // The next line, false at the end. A line beyond MaxLineChars comes as `tooLong`, empty.
    bool Next(Line *line);

private:
    qsizetype lineEnd();
    void take(qsizetype end, Line *line);
    bool fill();

    QIODevice *m_device;
    std::unique_ptr<QStringDecoder> m_decoder;
    bool m_codePage = false;
    QByteArray m_carry;
    QString m_pending;
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0; // no line ends between m_pos and here
    qint64 m_lineNumber = 0;
    bool m_skipping = false;
};

} // namespace PartsListReader::detail
