#pragma once
#include "download/pdfchecker.h"

// A test program is no check child itself: the built program checks the PDFs its downloads
// fetch, in child processes, as it does for the real program.
#ifdef VELLUMAR_PROGRAM
inline const bool TestProgramChecksWithVellumar = (PdfChecker::SetWorkerProgram(QStringLiteral(VELLUMAR_PROGRAM)), true);
#endif
