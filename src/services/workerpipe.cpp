#include "workerpipe.h"

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace WorkerPipe {

QByteArray Request(const QString &path) { return path.toUtf8().toPercentEncoding() + '\n'; }

int Serve(const std::function<bool(const QString &path)> &answer)
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string line;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c != '\n') {
            line.push_back(char(c));
            continue;
        }
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(line.data(), qsizetype(line.size()))));
        line.clear();
        if (!answer(path) || std::fflush(stdout) != 0)
            return 1;
    }
    return 0;
}

} // namespace WorkerPipe
