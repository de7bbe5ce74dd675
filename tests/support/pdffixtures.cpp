#include "pdffixtures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QSaveFile>

namespace PdfFixtures {

bool DrawPdf(const QString &path, qsizetype pages, const std::function<void(QPainter &, const QRect &, qsizetype)> &draw)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(36, 36, 36, 36));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QRect area(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size());
    for (qsizetype i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        draw(painter, area, i);
    }
    return painter.end();
}

bool WriteTextPdf(const QString &path, const QStringList &pages, int pointSize)
{
    return DrawPdf(path, pages.size(), [&](QPainter &painter, const QRect &area, qsizetype i) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, pages[i]);
    });
}

bool WriteImagePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    painter.drawImage(QPoint(20, 20), picture);
    return painter.end();
}

bool WriteScannedPdf(const QString &path, const QStringList &pages, const QPageSize &size, int points)
{
    QPdfWriter writer(path);
    constexpr int dpi = 300;
    writer.setResolution(dpi);
    writer.setPageSize(size);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QSize pixels = writer.pageLayout().fullRectPixels(dpi).size();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        QImage picture(pixels, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter text(&picture);
        text.setPen(Qt::black);
        text.setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        text.drawText(picture.rect().adjusted(90, 90, -90, -90), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, pages[i]);
        text.end();
        painter.drawImage(QRect(QPoint(0, 0), pixels), picture.convertToFormat(QImage::Format_Grayscale8));
    }
    return painter.end();
}

QByteArray DamageImage(QByteArray pdf, int nth)
{
    qsizetype at = 0;
    for (int i = 0; i < nth; ++i) {
        at = pdf.indexOf("/Subtype /Image", at);
        if (at < 0)
            return {};
        at += 1;
    }
    const qsizetype begin = pdf.indexOf("stream", at);
    const qsizetype end = begin < 0 ? -1 : pdf.indexOf("endstream", begin);
    if (end < 0 || end - begin < 64)
        return {};
    // From its first bytes: a compressed picture decodes nothing after the junk.
    const qsizetype from = begin + qsizetype(sizeof("stream\n")) + 8;
    for (qsizetype i = from; i < end - 8; ++i)
        pdf[i] = char(0xA5 ^ (i & 0x3F));
    return pdf;
}

QByteArray Assemble(const QList<QByteArray> &objects, const QByteArray &trailerExtra)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra + " >>\n"
        + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray LockedPdfBytes()
{
    // The /Encrypt check strings are arbitrary.
    const QByteArray o(64, 'a');
    const QByteArray u(64, 'b');
    return Assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                     "<< /Length 8 >>\nstream\n\x13\x37\x42\x99\x01\x02\x03\x04\nendstream",
                     "<< /Filter /Standard /V 1 /R 2 /O <" + o + "> /U <" + u + "> /P -4 >>"},
                    "/Encrypt 5 0 R /ID [<0123456789abcdef0123456789abcdef><0123456789abcdef0123456789abcdef>]");
}

QByteArray QpdfEncrypted(const QByteArray &plain, const QString &userPassword, const QStringList &options)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("plain.pdf"));
    const QString out = dir.filePath(QStringLiteral("locked.pdf"));
    if (!WriteBytes(in, plain))
        return {};
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-secret"),
                                                   QStringLiteral("256")}
                                           + options + QStringList{QStringLiteral("--"), in, out});
    if (!qpdf.waitForFinished(30000) || qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray NoPagesPdfBytes()
{
    return Assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, {});
}

QByteArray ManyPagesPdfBytes(int pages)
{
    // 1 catalog, 2 page tree, 3 font, then a page and its content for each page.
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int i = 0; i < pages; ++i) {
        const QByteArray content = "BT /F1 12 Tf 40 100 Td (sheetpage " + QByteArray::number(i + 1) + ") Tj ET";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return Assemble(objects, {});
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace PdfFixtures
