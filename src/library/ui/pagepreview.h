#pragma once
#include <QImage>
#include <QString>

// One page of a PDF drawn `width` pixels wide (the height follows the page's shape); a null
// image when the file or page cannot be read.
QImage RenderPdfPage(const QString &path, int pageNumber, int width);
