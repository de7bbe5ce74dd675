#pragma once
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// The OCR child: reads requests for one page of a PDF each from standard input, renders the page
// in grey and reads it with Tesseract, and answers with ExtractProtocol frames: the page's text
// when any (a page frame), then a done frame (Text, NoText, or Unreadable when the page cannot be
// rendered). The same program and limits as the text extraction child, at the lowest priority, so
// that reading scans never slows the desktop or the indexing of text.
namespace OcrWorker {

// The argument after "--index-worker" that makes the child read scans.
constexpr const char *Argument = "--ocr";
// For the tests: the child hangs while reading a page of a file whose name contains this text.
constexpr const char *HangOnVariable = "VELLUMAR_TEST_OCR_HANG_ON";

// Rendering resolution: enough for the small print of datasheets; a huge page is read at less,
// so that its picture stays under MaxPixels.
constexpr int Dpi = 300;
constexpr double MaxPixels = 50e6;

QByteArray Request(const QString &path, int page);
std::optional<std::pair<QString, int>> ParseRequest(const QString &request);

// Whether this build reads scans at all (Tesseract was found when it was built).
bool Available();

int Run();

} // namespace OcrWorker
