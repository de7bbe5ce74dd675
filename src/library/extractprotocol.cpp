#include "extractprotocol.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace ExtractProtocol {

namespace {
void appendInt(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 intAt(const char *data) { return qFromBigEndian<quint32>(data); }

// Entries of pages (4 bytes), length (4) and form; false when they do not fill the frame.
bool readCounts(const char *p, quint32 size, QHash<QByteArray, qint64> &counts)
{
    quint32 at = 0;
    while (at < size) {
        if (size - at < 8)
            return false;
        const quint32 pages = intAt(p + at);
        const quint32 length = intAt(p + at + 4);
        if (pages > quint32(std::numeric_limits<qint32>::max()) || length == 0 || length > size - at - 8)
            return false;
        qint64 &sum = counts[QByteArray(p + at + 8, length)];
        sum = std::min<qint64>(sum + pages, std::numeric_limits<qint32>::max());
        at += 8 + length;
    }
    return true;
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    appendInt(out, quint32(payload.size()));
    out += payload;
    return out;
}
} // namespace

QByteArray EncodePage(int pageNumber, const QString &text)
{
    QByteArray payload(1, char(Frame::Page));
    appendInt(payload, quint32(pageNumber));
    // Cut at a character boundary, so that the frame always fits.
    QByteArray utf8 = text.toUtf8();
    const qsizetype room = MaxFrame - payload.size();
    if (utf8.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return framed(payload + utf8);
}

QByteArray EncodeSplit(int pageNumber, int textSize, const QByteArray &body, const QByteArray &forms)
{
    QByteArray payload(1, char(Frame::Split));
    appendInt(payload, quint32(pageNumber));
    appendInt(payload, quint32(textSize));
    appendInt(payload, quint32(body.size()));
    if (payload.size() + body.size() + forms.size() > MaxFrame)
        return {};
    return framed(payload + body + forms);
}

QByteArray EncodeCounts(const QHash<QByteArray, qint64> &formPages)
{
    QByteArray payload(1, char(Frame::Counts));
    for (auto it = formPages.cbegin(); it != formPages.cend(); ++it) {
        if (payload.size() + 8 + it.key().size() > MaxFrame)
            return {};
        appendInt(payload, quint32(std::clamp<qint64>(it.value(), 0, std::numeric_limits<qint32>::max())));
        appendInt(payload, quint32(it.key().size()));
        payload += it.key();
    }
    return framed(payload);
}

QByteArray EncodeDone(FileState state, int pageCount)
{
    QByteArray payload(1, char(Frame::Done));
    payload.append(char(state));
    appendInt(payload, quint32(pageCount));
    return framed(payload);
}

QByteArray EncodeScan(int pageNumber)
{
    QByteArray payload(1, char(Frame::Scan));
    appendInt(payload, quint32(pageNumber));
    return framed(payload);
}

bool Decode(QByteArray &buffer, QList<Frame> &frames)
{
    qsizetype at = 0;
    bool ok = true;
    while (buffer.size() - at >= 4) {
        const quint32 length = intAt(buffer.constData() + at);
        if (length < 1 || length > MaxFrame) {
            ok = false;
            break;
        }
        if (buffer.size() - at - 4 < qsizetype(length))
            break;
        const char *p = buffer.constData() + at + 4;
        Frame frame;
        frame.Type = Frame::Kind(quint8(p[0]));
        if (frame.Type == Frame::Page && length >= 5) {
            frame.PageNumber = int(intAt(p + 1));
            frame.Text = QString::fromUtf8(p + 5, length - 5);
        } else if (frame.Type == Frame::Split && length >= 13 && intAt(p + 9) <= length - 13) {
            frame.PageNumber = int(intAt(p + 1));
            frame.TextSize = int(intAt(p + 5));
            const quint32 body = intAt(p + 9);
            frame.Body = QByteArray(p + 13, body);
            frame.Forms = QByteArray(p + 13 + body, length - 13 - body);
        } else if (frame.Type == Frame::Counts) {
            if (!readCounts(p + 1, length - 1, frame.FormPages)) {
                ok = false;
                break;
            }
        } else if (frame.Type == Frame::Scan && length == 5) {
            frame.PageNumber = int(intAt(p + 1));
        } else if (frame.Type == Frame::Done && length == 6 && quint8(p[1]) <= quint8(FileState::Last)) {
            frame.State = FileState(quint8(p[1]));
            frame.PageCount = int(intAt(p + 2));
        } else {
            ok = false;
            break;
        }
        if (frame.PageNumber < 0 || frame.PageCount < 0 || frame.TextSize < 0) {
            ok = false;
            break;
        }
        frames.append(std::move(frame));
        at += 4 + length;
    }
    buffer.remove(0, at);
    return ok;
}

} // namespace ExtractProtocol
