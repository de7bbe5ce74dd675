#include "listtext.h"

#include "partslist.h"

#include "services/codepage.h"

namespace PartsListReader::detail {

// A byte-order mark decides; otherwise a file whose bytes are all valid UTF-8 is UTF-8 and
// anything else is in the program's code page. NUL bytes or many control characters near the
// start mean it is no text at all. Reads the whole file once, piece by piece.
Encoding detectEncoding(QIODevice *device, qint64 *bomBytes)
{
    *bomBytes = 0;
    device->seek(0);
    const QByteArray head = device->peek(4);
    if (head.startsWith("\xEF\xBB\xBF")) {
        *bomBytes = 3;
        return Encoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        *bomBytes = 2;
        return Encoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        *bomBytes = 2;
        return Encoding::Utf16BE;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    qint64 seen = 0;
    qint64 controls = 0;
    bool valid = true;
    while (!device->atEnd()) {
        const QByteArray chunk = device->read(ChunkBytes);
        if (chunk.isEmpty())
            break;
        if (seen < SniffBytes) {
            const qsizetype sniff = std::min<qsizetype>(chunk.size(), SniffBytes - seen);
            for (qsizetype i = 0; i < sniff; ++i) {
                const uchar b = uchar(chunk[i]);
                if (b == 0)
                    return Encoding::Binary;
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1a)
                    ++controls;
            }
            // Text has hardly any control characters; more than one in a hundred is data.
            if (controls * 100 > seen + sniff)
                return Encoding::Binary;
        }
        seen += chunk.size();
        if (valid) {
            const QString discarded = utf8.decode(chunk); // decoding happens on conversion
            valid = !utf8.hasError();
        }
        if (!valid && seen >= SniffBytes)
            break; // decided: the rest only matters for the binary test, done above
    }
    if (valid) {
        const QString discarded = utf8.decode(QByteArrayView()); // a sequence cut off at the end
        valid = !utf8.hasError();
    }
    return valid ? Encoding::Utf8 : Encoding::CodePage;
}


LineSource::LineSource(QIODevice *device, Encoding encoding, qint64 skip) : m_device(device)
{
    m_device->seek(skip);
    switch (encoding) {
    case Encoding::Utf16LE: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16LE); break;
    case Encoding::Utf16BE: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16BE); break;
    case Encoding::CodePage: m_codePage = true; break;
    default: m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf8); break;
    }
}

bool LineSource::Next(Line *line)
{
    for (;;) {
        const qsizetype end = lineEnd();
        if (end >= 0) {
            take(end, line);
            return true;
        }
        if (m_pending.size() - m_pos > MaxLineChars) {
            // Keep nothing of a line this long; its end is looked for in what follows.
            m_pending.clear();
            m_pos = 0;
            m_scanned = 0;
            m_skipping = true;
        }
        if (!fill()) {
            if (m_pos >= m_pending.size() && !m_skipping)
                return false;
            take(m_pending.size(), line);
            return true;
        }
    }
}

qsizetype LineSource::lineEnd()
{
    // From where the last look stopped: a line that spans many pieces is scanned once, not
    // from its start again at every piece.
    const QStringView pending(m_pending);
    const qsizetype from = std::max(m_pos, m_scanned);
    const qsizetype lf = pending.indexOf(u'\n', from);
    const qsizetype stop = lf < 0 ? pending.size() : lf;
    const qsizetype cr = pending.sliced(from, stop - from).indexOf(u'\r');
    // A lone CR ends a line too, but only once the next character is known.
    if (cr >= 0 && from + cr + 1 < pending.size())
        return from + cr;
    if (lf >= 0)
        return lf;
    m_scanned = cr >= 0 ? from + cr : pending.size(); // a CR at the very end is looked at again
    return -1;
}

void LineSource::take(qsizetype end, Line *line)
{
    line->number = ++m_lineNumber;
    line->tooLong = m_skipping || end - m_pos > MaxLineChars;
    line->text = line->tooLong ? QString() : m_pending.mid(m_pos, end - m_pos);
    if (line->text.endsWith(QLatin1Char('\r')))
        line->text.chop(1);
    m_skipping = false;
    qsizetype next = end + 1;
    if (end < m_pending.size() && m_pending.at(end) == QLatin1Char('\r') && next < m_pending.size()
        && m_pending.at(next) == QLatin1Char('\n'))
        ++next;
    m_pos = std::min(next, m_pending.size());
    if (m_pos > ChunkBytes) {
        m_pending.remove(0, m_pos);
        m_pos = 0;
        m_scanned = 0;
    }
}

bool LineSource::fill()
{
    if (m_device->atEnd())
        return false;
    const QByteArray bytes = m_device->read(ChunkBytes);
    if (bytes.isEmpty())
        return false;
    // A code page such as GBK keeps no state across pieces here: a character cut in two at a
    // piece boundary is held back and joined to the next piece.
    if (m_codePage) {
        QByteArray joined = m_carry + bytes;
        m_carry.clear();
        if (!m_device->atEnd()) {
            const qsizetype cut = joined.lastIndexOf('\n');
            if (cut >= 0) {
                m_carry = joined.mid(cut + 1);
                joined.truncate(cut + 1);
            }
        }
        m_pending += CodePage::Decode(joined);
    } else {
        m_pending += m_decoder->decode(bytes);
    }
    if (m_device->atEnd() && m_codePage && !m_carry.isEmpty()) {
        m_pending += CodePage::Decode(m_carry);
        m_carry.clear();
    }
    return true;
}

} // namespace PartsListReader::detail
