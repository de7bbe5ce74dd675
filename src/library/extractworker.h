#pragma once
#include <QString>

// The text extraction child: reads PDF paths, one per line (UTF-8, percent-encoded), from standard input and
// answers each with the frames of ExtractProtocol on standard output, until its input ends.
// It runs in its own process so that a PDF that crashes or hangs the PDF library costs only
// that process.
namespace ExtractWorker {

// For the tests: a worker crashes (or hangs) on a file whose name contains the text set in
// this variable.
constexpr const char *CrashOnVariable = "VELLUMAR_TEST_WORKER_CRASH_ON";
constexpr const char *HangOnVariable = "VELLUMAR_TEST_WORKER_HANG_ON";
// ... or writes bytes that are no frames, then hangs (the index worker only).
constexpr const char *GarbleOnVariable = "VELLUMAR_TEST_WORKER_GARBLE_ON";

// Text kept per file; the rest of a huge file is left out of the index.
constexpr qsizetype MaxFileText = 16 * 1024 * 1024;

int Run();

// Crashes or hangs when the file's name asks for it (the variables above); for every child
// that reads PDFs.
void HonourTestHooks(const QString &path);

} // namespace ExtractWorker
