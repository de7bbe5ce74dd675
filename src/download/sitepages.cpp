#include "sitepages.h"

#include <QRegularExpression>

namespace SitePages {
namespace {
template <typename T>
Outcome<T> missing(const char *text)
{
    return Outcome<T>::Fail(QString::fromLatin1(text));
}
} // namespace

Outcome<PartPage> ReadPartPage(const QString &page, const QString &hostMarker)
{
    if (hostMarker.isEmpty())
        return missing<PartPage>("no PDF link on the part page");
    const qsizetype p = page.indexOf(hostMarker);
    if (p < 0)
        return missing<PartPage>("no PDF link on the part page");
    const qsizetype q = page.indexOf(QLatin1Char('"'), p + 1);
    if (q < 0)
        return missing<PartPage>("PDF link on the part page not closed");
    const qsizetype a = page.indexOf(QLatin1String("File Size"), q);
    if (a < 0)
        return missing<PartPage>("no file size on the part page");
    const qsizetype gt = page.indexOf(QLatin1String("\">"), a);
    if (gt < 0)
        return missing<PartPage>("file size on the part page not found after its label");
    const qsizetype b = gt + 2;
    const qsizetype e = page.indexOf(QLatin1Char('<'), b);
    if (e < 0)
        return missing<PartPage>("file size on the part page not closed");
    PartPage result;
    result.HostPageUrl = QStringLiteral("http://") + page.mid(p, q - p);
    // The limit applies to the size as shown: blanks the page pads it with do not count. The
    // size is only shown, so one still too long is left empty and the file is fetched anyway.
    QString size;
    for (const QChar c : QStringView(page).mid(b, e - b)) {
        if (c == QLatin1Char(' '))
            continue;
        if (size.size() == MaxSizeText) {
            size.clear();
            break;
        }
        size += c;
    }
    result.FileSize = size;
    return result;
}

Outcome<QString> ReadPdfLink(const QString &page, const QString &pdfHostBase)
{
    const qsizetype p = page.indexOf(QLatin1String("\"/data"));
    if (p < 0)
        return missing<QString>("no PDF file link on the PDF host page");
    const qsizetype q = page.indexOf(QLatin1Char('"'), p + 1);
    if (q < 0)
        return missing<QString>("PDF file link on the PDF host page not closed");
    // Leaves out both quotes: with the opening one at 10 and the closing one at 22, the 11
    // characters from 11 on are taken.
    return pdfHostBase + page.mid(p + 1, q - p - 1);
}

qint64 StatedSizeBytes(const QString &size)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*(Byte|Bytes|B|KB|MB|GB)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(size);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const double value = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return -1;
    const QString unit = m.captured(2).toUpper();
    // Byte, Bytes and B keep this factor.
    double factor = 1;
    if (unit == QLatin1String("KB"))
        factor = 1024.0;
    else if (unit == QLatin1String("MB"))
        factor = 1024.0 * 1024;
    else if (unit == QLatin1String("GB"))
        factor = 1024.0 * 1024 * 1024;
    const double bytes = value * factor;
    // Rounds to the nearest byte: "1,2 MB" is 1258291.2 and gives 1258291. The bound lies below
    // the largest qint64, so the conversion cannot overflow.
    return bytes < 9e18 ? qint64(bytes + 0.5) : -1;
}

} // namespace SitePages
