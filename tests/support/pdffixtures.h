#pragma once
#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// PDFs for the library tests, written by the tests themselves.
namespace PdfFixtures {

// `pages` A4 pages at 72 dpi with half-inch margins, each drawn by `draw` (the painter, the
// area inside the margins, the page's index); true when the file was written.
bool DrawPdf(const QString &path, qsizetype pages, const std::function<void(QPainter &, const QRect &, qsizetype)> &draw);

// One page per text, the text set in lines on an A4 page in `pointSize` type; true when the
// file was written.
bool WriteTextPdf(const QString &path, const QStringList &pages, int pointSize = 11);

// A PDF whose only page holds a picture and no text.
bool WriteImagePdf(const QString &path);

// A scan: one page per text (A6 unless told), each only a picture of its text in black letters
// of `points` at 300 dpi, with no text layer; true when the file was written.
bool WriteScannedPdf(const QString &path, const QStringList &pages, const QPageSize &size = QPageSize(QPageSize::A6),
                     int points = 14);
// `pdf` with the data of its `nth` picture (from 1) overwritten with junk in the middle, its
// length kept: a page whose image is damaged. Empty when there is no such picture.
QByteArray DamageImage(QByteArray pdf, int nth);

// A PDF that asks for a password nobody knows (a standard security handler whose check values
// fit no password), so a reader sees it as locked.
QByteArray LockedPdfBytes();

// `plain` encrypted by qpdf (a real encrypted file, as datasheet sites serve them), with
// `userPassword` to open it ("": opens without one) and an owner password; `options` are more
// qpdf options for the encryption (e.g. "--cleartext-metadata"). Empty when qpdf fails or is
// missing (scripts/setup-deps installs it).
QByteArray QpdfEncrypted(const QByteArray &plain, const QString &userPassword, const QStringList &options = {});

// A well-formed PDF whose page tree is empty: /Kids [] /Count 0.
QByteArray NoPagesPdfBytes();

// A PDF of `pages` pages, laid out by hand (fast at any size); page N says "sheetpage N" in a
// standard font.
QByteArray ManyPagesPdfBytes(int pages);

// A PDF of these objects, numbered from 1 in order (the first is the catalogue), with their
// cross-reference table; `trailerExtra` goes into the trailer.
QByteArray Assemble(const QList<QByteArray> &objects, const QByteArray &trailerExtra = {});

bool WriteBytes(const QString &path, const QByteArray &bytes);

} // namespace PdfFixtures
