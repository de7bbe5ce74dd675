// The frames a worker sends, on arbitrary bytes split at arbitrary points (the first byte sets
// the piece size): read piece by piece they give the same frames as read at once, up to the
// first thing that is not a frame, and a frame read back encodes to the same bytes.
#include "library/extractprotocol.h"

#include <cstddef>
#include <cstdint>

using namespace ExtractProtocol;

namespace {
QByteArray encoded(const Frame &frame)
{
    switch (frame.Type) {
    case Frame::Page:
        return EncodePage(frame.PageNumber, frame.Text);
    case Frame::Split:
        return EncodeSplit(frame.PageNumber, frame.TextSize, frame.Body, frame.Forms);
    case Frame::Counts:
        return EncodeCounts(frame.FormPages);
    case Frame::Scan: return EncodeScan(frame.PageNumber);
    case Frame::Done:
        break;
    }
    return EncodeDone(frame.State, frame.PageCount);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QByteArray whole = stream;
    QList<Frame> once;
    const bool wholeOk = Decode(whole, once);

    QByteArray buffer;
    QList<Frame> pieces;
    bool piecesOk = true;
    for (qsizetype at = 0; at < stream.size() && piecesOk; at += piece) {
        buffer += stream.mid(at, piece);
        piecesOk = Decode(buffer, pieces);
    }
    if (wholeOk != piecesOk || once.size() != pieces.size())
        __builtin_trap();
    for (qsizetype i = 0; i < once.size(); ++i) {
        if (encoded(once[i]) != encoded(pieces[i]))
            __builtin_trap();
        // Text that was valid UTF-8 comes back as the same bytes.
        QByteArray again = encoded(once[i]);
        QList<Frame> back;
        if (!Decode(again, back) || back.size() != 1 || back[0].Type != once[i].Type || back[0].PageNumber != once[i].PageNumber
            || back[0].Text != once[i].Text || back[0].Body != once[i].Body || back[0].Forms != once[i].Forms
            || back[0].FormPages != once[i].FormPages || !again.isEmpty())
            __builtin_trap();
    }
    return 0;
}
