#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// What an extraction worker sends back on its standard output, per file asked for (one path
// per line on its standard input): zero or more page frames, then one done frame. Each frame is
// a 4-byte big-endian length, then a kind byte and its fields. A page without a text layer is
// named in a scan frame: it is left for OCR once the folder's text is in.
namespace ExtractProtocol {

enum class FileState : quint8 {
    Text = 0,       // indexed with its text
    NoText = 1,     // image-only or empty: indexed as having no text
    Unreadable = 2, // not a PDF, damaged beyond reading, or it crashed or hung the reader
    Locked = 3,     // needs a password to open: no text can be read, the file is marked so
    Last = Locked,
};

struct Frame {
    // A Split page is made ready for the index by the worker (IndexPage); a Page carries text.
    // Counts, after a file's Split pages: pages per form over them, summed by the worker.
    enum Kind : quint8 { Page = 1, Done = 2, Split = 3, Counts = 4, Scan = 5 };
    Kind Type = Done;
    int PageNumber = 0;   // Page, Split, Scan: counts from 1
    QString Text;         // Page: index-form text
    QByteArray Body;      // Split: the text compressed
    QByteArray Forms;     // Split: its words as the index takes them
    int TextSize = 0;     // Split: characters of the text
    QHash<QByteArray, qint64> FormPages; // Counts
    FileState State = FileState::Unreadable; // Done
    int PageCount = 0;    // Done
};

constexpr qsizetype MaxFrame = 8 * 1024 * 1024;

QByteArray EncodePage(int pageNumber, const QString &text);
// Null when the page does not fit in a frame.
QByteArray EncodeSplit(int pageNumber, int textSize, const QByteArray &body, const QByteArray &forms);
// Null when the counts do not fit in a frame: the indexer then counts itself.
QByteArray EncodeCounts(const QHash<QByteArray, qint64> &formPages);
QByteArray EncodeDone(FileState state, int pageCount);
QByteArray EncodeScan(int pageNumber);

// Takes every complete frame off the front of `buffer` into `frames`. False when the stream is
// not made of frames (too long, unknown kind, wrong size): the sender is not to be trusted.
bool Decode(QByteArray &buffer, QList<Frame> &frames);

} // namespace ExtractProtocol
