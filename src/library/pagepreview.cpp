#include "pagepreview.h"

#include "library/extractworker.h"
#include "library/librarysnippet.h"
#include "library/librarytext.h"
#include "services/pdflibrary.h"
#include "services/regularfile.h"

#include <QBuffer>
#include <QPainter>

#include <poppler-qt6.h>

#include <cstdio>

#include <memory>

namespace {
// Marks the words of the page the query finds, from the page's own text boxes.
void markWords(QImage &image, const Poppler::Page &page, double scale, const QString &query)
{
    const LibraryWordMatcher matcher(LibraryQuery::Parse(query).Include);
    if (matcher.IsEmpty())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply); // the text stays readable
    const QColor mark(255, 226, 64);
    for (const std::unique_ptr<Poppler::TextBox> &box : page.textList()) {
        // A box is a word as the PDF spaced it: "regulator," still holds the word.
        const QString text = LibraryText::IndexForm(box->text());
        bool found = false;
        for (const LibraryText::Token &t : LibraryText::Tokens(text))
            found = found || matcher.Key(QStringView(text).sliced(t.Begin, t.End - t.Begin)) >= 0;
        if (found) {
            const QRectF r = box->boundingBox();
            painter.fillRect(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).adjusted(-1, -1, 1, 1),
                             mark);
        }
    }
}
} // namespace

QImage RenderPdfPage(const QString &path, int pageNumber, int width, const QString &query)
{
    if (width < 1 || pageNumber < 1)
        return {};
    const RegularFileHandle file(path); // never a device or a pipe, also through a link
    if (!file.IsOpen())
        return {};
    const QMutexLocker locker(&PdfLibraryLock());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.LibraryPath());
    if (!document || document->isLocked() || pageNumber > document->numPages())
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(pageNumber - 1);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0)
        return {};
    const double dpi = 72.0 * width / points.width();
    // A page far taller than wide (a strip) is drawn from its top only: the whole would be an
    // image of gigabytes.
    QImage image = points.height() * dpi / 72.0 > MaxPreviewHeight ? page->renderToImage(dpi, dpi, 0, 0, width, MaxPreviewHeight)
                                                                    : page->renderToImage(dpi, dpi);
    if (!image.isNull() && !query.isEmpty())
        markWords(image, *page, dpi / 72.0, query);
    return image;
}

int RunPreviewWorker(int argc, char *argv[])
{
    if (argc != 5 && argc != 6)
        return 2;
    bool pageOk = false;
    bool widthOk = false;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int page = QByteArray(argv[3]).toInt(&pageOk);
    const int width = QByteArray(argv[4]).toInt(&widthOk);
    if (!pageOk || !widthOk || width > MaxPreviewHeight)
        return 2;
    ExtractWorker::HonourTestHooks(path);
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, {}); // a broken file is not news
    const QImage image = RenderPdfPage(path, page, width, argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString());
    if (image.isNull())
        return 1;
    QByteArray png;
    QBuffer buffer(&png);
    // Uncompressed: the pipe is quicker than the compression.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 100))
        return 1;
    return std::fwrite(png.constData(), 1, size_t(png.size()), stdout) == size_t(png.size()) && std::fflush(stdout) == 0 ? 0 : 1;
}
