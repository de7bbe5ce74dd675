#include "pdflibrary.h"

QMutex &PdfLibraryLock()
{
    static QMutex lock;
    return lock;
}
