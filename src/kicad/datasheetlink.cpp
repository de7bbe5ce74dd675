#include "datasheetlink.h"

#include "kicadproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
constexpr qint64 PdfHeaderWindow = 1024; // readers accept "%PDF-" a little after the start

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Stat first: a FIFO named in a schematic must not block the batch.
bool isPdfFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(PdfHeaderWindow).contains("%PDF-");
}

DatasheetLink web(const QStringList &candidates)
{
    DatasheetLink link;
    for (const QString &candidate : candidates) {
        const QUrl url(candidate, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty())
            link.Urls << url.toString(QUrl::FullyEncoded);
    }
    if (link.Urls.isEmpty()) {
        link.Type = DatasheetLink::Kind::Refused;
        link.Reason = QStringLiteral("not a usable web address");
    } else {
        link.Type = DatasheetLink::Kind::Web;
    }
    return link;
}
} // namespace

namespace DatasheetLinks {

bool IsEmpty(const QString &value)
{
    const QString v = value.trimmed();
    return v.isEmpty() || v == QLatin1String("~");
}

DatasheetLink Classify(const QString &value, const KicadProject &project)
{
    DatasheetLink link;
    if (IsEmpty(value))
        return link;
    const QString text = project.Expand(value.trimmed());
    if (hasControlCharacters(text)) {
        link.Type = DatasheetLink::Kind::Refused;
        link.Reason = QStringLiteral("control characters in the link");
        return link;
    }
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(text);
    // One letter before the colon is a Windows drive, not a scheme.
    if (m.hasMatch() && m.capturedLength(1) > 1) {
        const QString name = m.captured(1).toLower();
        if (name == QLatin1String("http") || name == QLatin1String("https"))
            return web({text});
        link.Type = DatasheetLink::Kind::Refused;
        link.Reason = QStringLiteral("a %1: link is not opened").arg(name);
        return link;
    }
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return web({QStringLiteral("https://") + text, QStringLiteral("http://") + text});
    link.Path = QDir::cleanPath(QDir(project.Folder).absoluteFilePath(text));
    if (isPdfFile(link.Path)) {
        link.Type = DatasheetLink::Kind::LocalPdf;
        return link;
    }
    link.Type = DatasheetLink::Kind::Local;
    link.Reason = QFileInfo::exists(link.Path) ? QStringLiteral("the linked file is no PDF")
                                               : QStringLiteral("the linked file is missing");
    return link;
}

} // namespace DatasheetLinks
