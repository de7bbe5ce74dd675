#include "schematiclinks.h"

#include "services/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace SchematicLinks {
namespace {
const QString ChangedText = QStringLiteral("changed since it was read: not written");

QString printable(const QByteArray &quoted)
{
    QString out;
    for (const QChar c : QString::fromUtf8(quoted)) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
} // namespace

QByteArray Quote(const QString &value)
{
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + '"';
}

QString Unquote(QByteArrayView quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"')
        return QString::fromUtf8(quoted); // an atom written without quotes
    QByteArray out;
    const qsizetype end = quoted.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 1 < end) {
            c = quoted[++i];
            switch (c) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            default: break; // \" \\ and anything else: the character itself
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

Outcome<SchematicFile> Read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome<SchematicFile>::Fail(QStringLiteral("%1: no such file").arg(path));
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return Outcome<SchematicFile>::Fail(regular.reason());
    if (info.size() > MaxSchematicBytes)
        return Outcome<SchematicFile>::Fail(QStringLiteral("%1: too large for a schematic").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Outcome<SchematicFile>::Fail(QStringLiteral("%1: %2").arg(path, f.errorString()));
    SchematicFile file;
    file.Path = info.absoluteFilePath();
    file.Modified = info.lastModified();
    file.Bytes = f.readAll();
    file.Legacy = file.Bytes.startsWith("EESchema Schematic File");
    if (!file.Legacy && !file.Bytes.trimmed().startsWith("(kicad_sch"))
        return Outcome<SchematicFile>::Fail(QStringLiteral("%1: not a KiCad schematic").arg(path));
    return file;
}

QByteArray Apply(const SchematicFile &file, const QList<LinkChange> &changes)
{
    QList<LinkChange> sorted = changes;
    std::sort(sorted.begin(), sorted.end(), [&file](const LinkChange &a, const LinkChange &b) {
        return file.Datasheets.at(a.Span).Offset > file.Datasheets.at(b.Span).Offset;
    });
    QByteArray bytes = file.Bytes;
    int last = -1;
    for (const LinkChange &change : std::as_const(sorted)) {
        if (change.Span == last)
            continue; // one value per field
        last = change.Span;
        const DatasheetSpan &span = file.Datasheets.at(change.Span);
        bytes.replace(span.Offset, span.Length, Quote(change.Value));
    }
    return bytes;
}

QString LockFilePath(const QString &path)
{
    const QFileInfo info(path);
    return info.absoluteDir().filePath(QLatin1Char('~') + info.fileName() + QStringLiteral(".lck"));
}

QString FreeBackupPath(const QString &path)
{
    const QString base = path + QStringLiteral(".vellumar-bak");
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

Outcome<QString> Write(const SchematicFile &file, const QList<LinkChange> &changes)
{
    const QString &path = file.Path;
    if (QFileInfo::exists(LockFilePath(path)))
        return Outcome<QString>::Fail(QStringLiteral("open in the schematic editor (%1 beside it): not written")
                                          .arg(QFileInfo(LockFilePath(path)).fileName()));
    const QFileInfo now(path);
    if (!now.isFile() || now.size() != file.Bytes.size() || now.lastModified() != file.Modified)
        return Outcome<QString>::Fail(ChangedText);
    {
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly))
            return Outcome<QString>::Fail(QStringLiteral("%1: not written").arg(current.errorString()));
        if (current.readAll() != file.Bytes)
            return Outcome<QString>::Fail(ChangedText);
    }
    if (!now.isWritable())
        return Outcome<QString>::Fail(QStringLiteral("read-only: not written"));

    const QByteArray bytes = Apply(file, changes);
    // The old file first, whole, under a name no earlier backup has: only then is it replaced.
    const QString backup = FreeBackupPath(path);
    {
        QSaveFile copy(backup);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || copy.write(file.Bytes) != file.Bytes.size()
            || !copy.commit())
            return Outcome<QString>::Fail(QStringLiteral("no backup (%1): not written").arg(copy.errorString()));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size() || !out.commit())
        return Outcome<QString>::Fail(QStringLiteral("%1: not written, the file is as it was").arg(out.errorString()));
    return backup;
}

QString ChangeLine(const SchematicFile &file, const LinkChange &change, const QString &shownPath)
{
    const DatasheetSpan &span = file.Datasheets.at(change.Span);
    return QStringLiteral("%1:%2: %3 -> %4")
        .arg(shownPath)
        .arg(span.Line)
        .arg(printable(file.Bytes.mid(span.Offset, span.Length)), printable(Quote(change.Value)));
}

} // namespace SchematicLinks
