#include "pdflibrary.h"

// Process-wide: see services/processwide.h.
QMutex &PdfLibraryLock()
{
    static QMutex lock;
    return lock;
}
