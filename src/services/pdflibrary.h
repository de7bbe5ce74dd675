#pragma once
#include <QMutex>

// Every call into the PDF library inside this process holds this lock: the library sets up its
// global tables on the first open document and tears them down with the last, and that is not
// safe from two threads at once. The program itself reads downloaded PDFs only in child
// processes; in-process calls are left to test programs and the children's own single thread.
QMutex &PdfLibraryLock();
