#include "pagepreview.h"

#include "library/extractworker.h"
#include "services/pdflibrary.h"
#include "services/regularfile.h"

#include <QBuffer>

#include <poppler-qt6.h>

#include <cstdio>

#include <memory>

QImage RenderPdfPage(const QString &path, int pageNumber, int width)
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
    if (points.height() * dpi / 72.0 > MaxPreviewHeight)
        return page->renderToImage(dpi, dpi, 0, 0, width, MaxPreviewHeight);
    return page->renderToImage(dpi, dpi);
}

int RunPreviewWorker(int argc, char *argv[])
{
    if (argc != 5)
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
    const QImage image = RenderPdfPage(path, page, width);
    if (image.isNull())
        return 1;
    // Encoded in memory first, so a failed encoding writes nothing to the pipe.
    QByteArray png;
    QBuffer buffer(&png);
    // Uncompressed: the pipe is quicker than the compression.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 100))
        return 1;
    // The flush brings out write errors that buffering would hide from fwrite's count.
    return std::fwrite(png.constData(), 1, size_t(png.size()), stdout) == size_t(png.size()) && std::fflush(stdout) == 0 ? 0 : 1;
}
