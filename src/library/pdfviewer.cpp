#include "pdfviewer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace PdfViewer {

namespace {
enum class Kind { Unknown, PageIndex, Okular, MuPdf, Zathura, QpdfView };

Kind kindOf(const QString &entry)
{
    const QString name = entry.toLower();
    // Atril and Xreader are descendants of Evince and kept its option.
    for (const char *viewer : {"evince", "atril", "xreader"})
        if (name.contains(QLatin1String(viewer)))
            return Kind::PageIndex;
    if (name.contains(QLatin1String("okular")))
        return Kind::Okular;
    if (name.contains(QLatin1String("mupdf")))
        return Kind::MuPdf;
    if (name.contains(QLatin1String("zathura")))
        return Kind::Zathura;
    if (name.contains(QLatin1String("qpdfview")))
        return Kind::QpdfView;
    return Kind::Unknown;
}
} // namespace

std::optional<Command> AtPage(const QString &entry, const QString &program, const QString &path, int page)
{
    if (program.isEmpty() || path.isEmpty() || page < 1)
        return std::nullopt;
    const QString number = QString::number(page);
    switch (kindOf(entry)) {
    case Kind::PageIndex:
        return Command{program, {QStringLiteral("--page-index=") + number, path}};
    case Kind::Okular:
        return Command{program, {QStringLiteral("--page"), number, path}};
    case Kind::MuPdf:
        return Command{program, {path, number}};
    case Kind::Zathura:
        return Command{program, {QStringLiteral("--page=") + number, path}};
    case Kind::QpdfView:
        // The page follows a '#': a path holding one would be cut there.
        if (path.contains(u'#'))
            return std::nullopt;
        return Command{program, {path + u'#' + number}};
    case Kind::Unknown:
        break;
    }
    return std::nullopt;
}

QString EntryProgram(const QString &entry)
{
    if (entry.isEmpty() || entry.contains(u'/') || !entry.endsWith(QLatin1String(".desktop")))
        return {};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    QFile desktop(file);
    if (file.isEmpty() || !desktop.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    while (!desktop.atEnd()) {
        const QString line = QString::fromUtf8(desktop.readLine(64 * 1024)).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            const QString first = line.mid(5).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
            const QString name = first.section(u'/', -1);
            if (name.isEmpty() || name == QLatin1String("env") || name == QLatin1String("flatpak") || name == QLatin1String("snap"))
                return {};
            return QStandardPaths::findExecutable(first.startsWith(u'/') ? first : name,
                                                  first.startsWith(u'/') ? QStringList{first.section(u'/', 0, -2)} : QStringList{});
        }
    }
    return {};
}

QString DefaultEntry(int timeoutMs)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    if (!query.waitForFinished(timeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 ? entry.section(u'\n', 0, 0) : QString();
}

} // namespace PdfViewer
