#pragma once
#include <QImage>
#include <QString>

// One page of a PDF drawn `width` pixels wide (the height follows the page's shape); a null
// image when the file or page cannot be read.
// At most MaxPreviewHeight pixels of it are drawn, from the top. The words `query` finds (as
// the library finds them) are marked on the page.
QImage RenderPdfPage(const QString &path, int pageNumber, int width, const QString &query = {});
constexpr int MaxPreviewHeight = 16384;

// vellumar --preview-worker PATH PAGE WIDTH [QUERY]: draws the page and writes it to standard output as
// PNG. Exit status 0 when drawn, 1 when it cannot be, 2 for wrong arguments.
int RunPreviewWorker(int argc, char *argv[]);
