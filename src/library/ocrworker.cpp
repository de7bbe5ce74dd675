#include "ocrworker.h"

#include "extractprotocol.h"
#include "extractworker.h"
#include "librarytext.h"
#include "services/pdflibrary.h"
#include "services/regularfile.h"
#include "services/workerpipe.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>

#ifdef VELLUMAR_OCR
#include <tesseract/baseapi.h>
#endif

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#endif

namespace OcrWorker {

QByteArray Request(const QString &path, int page) { return WorkerPipe::Request(QString::number(page) + u'\t' + path); }

std::optional<std::pair<QString, int>> ParseRequest(const QString &request)
{
    const qsizetype tab = request.indexOf(u'\t');
    bool ok = false;
    const int page = tab > 0 ? request.left(tab).toInt(&ok) : 0;
    if (!ok || page < 1)
        return std::nullopt;
    return std::pair{request.mid(tab + 1), page};
}

bool Available()
{
#ifdef VELLUMAR_OCR
    return true;
#else
    return false;
#endif
}

namespace {
void quiet(const QString &, const QVariant &) {}

bool send(const QByteArray &frame)
{
    return std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout) == size_t(frame.size());
}

bool answer(ExtractProtocol::FileState state) { return send(ExtractProtocol::EncodeDone(state, 1)); }

// The page in grey, at Dpi or less for a huge page; null when it cannot be rendered.
QImage render(const QString &path, int number, int *dpi)
{
    const RegularFileHandle file(path);
    if (!file.IsOpen())
        return {};
    const QMutexLocker locker(&PdfLibraryLock());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.LibraryPath());
    if (!document || document->isLocked() || number > document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(number - 1);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    const double inches2 = points.width() * points.height() / (72.0 * 72.0);
    if (!(inches2 > 0))
        return {};
    *dpi = int(std::min<double>(Dpi, std::sqrt(MaxPixels / inches2)));
    if (*dpi < 10)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const QImage image = page->renderToImage(*dpi, *dpi);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

#ifdef VELLUMAR_OCR
class Reader {
public:
    ~Reader()
    {
        if (m_ready)
            m_api.End();
    }
    // Nothing when Tesseract's English data cannot be loaded.
    std::optional<QString> Read(const QImage &grey, int dpi)
    {
        if (!m_tried) {
            m_tried = true;
            m_ready = m_api.Init(nullptr, "eng") == 0;
            if (m_ready)
                m_api.SetPageSegMode(tesseract::PSM_AUTO);
        }
        if (!m_ready)
            return std::nullopt;
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        m_api.SetSourceResolution(dpi);
        const std::unique_ptr<char[]> text(m_api.GetUTF8Text());
        m_api.Clear();
        return text ? QString::fromUtf8(text.get()) : QString();
    }

private:
    tesseract::TessBaseAPI m_api;
    bool m_tried = false;
    bool m_ready = false;
};
#else
class Reader {
public:
    std::optional<QString> Read(const QImage &, int) { return std::nullopt; }
};
#endif

bool read(Reader &reader, const QString &request)
{
    const auto asked = ParseRequest(request);
    if (!asked)
        return answer(ExtractProtocol::FileState::Unreadable);
    const auto &[path, number] = *asked;
    int dpi = Dpi;
    const QImage grey = render(path, number, &dpi);
    if (const QString hangOn = qEnvironmentVariable(HangOnVariable);
        !hangOn.isEmpty() && path.section(QLatin1Char('/'), -1).contains(hangOn)) {
        for (;;)
            QThread::sleep(60);
    }
    if (grey.isNull())
        return answer(ExtractProtocol::FileState::Unreadable);
    const std::optional<QString> text = reader.Read(grey, dpi);
    if (!text)
        return answer(ExtractProtocol::FileState::Unreadable);
    const QString kept = LibraryText::PageText(text->left(ExtractWorker::MaxFileText));
    if (kept.trimmed().isEmpty())
        return answer(ExtractProtocol::FileState::NoText);
    return send(ExtractProtocol::EncodePage(number, kept)) && answer(ExtractProtocol::FileState::Text);
}

void lowestPriority()
{
#ifdef Q_OS_LINUX
    // Idle scheduling where the kernel has it; the nice value stands in elsewhere.
    setpriority(PRIO_PROCESS, 0, 19);
    const sched_param idle{0};
    sched_setscheduler(0, SCHED_IDLE, &idle);
#endif
}
} // namespace

int Run()
{
    lowestPriority();
    Poppler::setDebugErrorFunction(quiet, QVariant());
    Reader reader;
    return WorkerPipe::Serve([&reader](const QString &request) { return read(reader, request); });
}

} // namespace OcrWorker
