#include "pagepreview.h"

#include <poppler-qt6.h>

#include <memory>

QImage RenderPdfPage(const QString &path, int pageNumber, int width)
{
    if (width < 1 || pageNumber < 1)
        return {};
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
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
    return page->renderToImage(dpi, dpi);
}
