#include "batchsummary.h"

#include "services/csvtext.h"
#include "services/filewrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BatchSummary {
namespace {
constexpr qsizetype WidestColumn = 48;

QStringList cells(const BatchItem &item) { return {item.Name, MatchText(item), StateText(item), DetailText(item)}; }

QString stateKey(BatchState state)
{
    switch (state) {
    case BatchState::Waiting: return QStringLiteral("waiting");
    case BatchState::Searching: return QStringLiteral("searching");
    case BatchState::Downloading: return QStringLiteral("downloading");
    case BatchState::Saved: return QStringLiteral("saved");
    case BatchState::Copied: return QStringLiteral("copied");
    case BatchState::AlreadyHave: return QStringLiteral("already have");
    case BatchState::NotFound: return QStringLiteral("not found");
    case BatchState::Failed: return QStringLiteral("failed");
    case BatchState::Skipped: return QStringLiteral("skipped");
    case BatchState::Cancelled: return QStringLiteral("cancelled");
    }
    return {};
}
} // namespace

QString StateText(const BatchItem &item) { return stateKey(item.State); }

QString MatchText(const BatchItem &item)
{
    switch (item.Match) {
    case MatchKind::Exact: return item.PartNo;
    case MatchKind::Nearest: return item.PartNo + QStringLiteral(" (nearest)");
    case MatchKind::None: break;
    }
    return {};
}

QString DetailText(const BatchItem &item)
{
    QStringList notes;
    for (const QString &note : {item.Reason, item.Note})
        if (!note.isEmpty())
            notes << note;
    if (item.File.isEmpty())
        return notes.join(QStringLiteral("; "));
    return notes.isEmpty() ? item.File : item.File + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
}

QStringList Headers()
{
    return {QStringLiteral("Name"), QStringLiteral("Match"), QStringLiteral("State"), QStringLiteral("File or reason")};
}

Counts Count(const QList<BatchItem> &items)
{
    Counts c;
    for (const BatchItem &item : items) {
        ++c.Total;
        switch (item.State) {
        case BatchState::Saved:
            ++c.Saved;
            c.Nearest += item.Match == MatchKind::Nearest ? 1 : 0;
            break;
        case BatchState::Copied: ++c.Copied; break;
        case BatchState::AlreadyHave: ++c.AlreadyHave; break;
        case BatchState::NotFound: ++c.NotFound; break;
        case BatchState::Failed: ++c.Failed; break;
        case BatchState::Skipped: ++c.Skipped; break;
        default: ++c.Cancelled; break; // not ended: the batch was stopped
        }
    }
    return c;
}

QString CountsLine(const Counts &c)
{
    QStringList parts;
    parts << (c.Nearest > 0 ? QStringLiteral("%1 saved (%2 nearest)").arg(c.Saved).arg(c.Nearest)
                            : QStringLiteral("%1 saved").arg(c.Saved));
    const std::pair<int, const char *> rest[] = {{c.Copied, "copied from another folder"},
                                                 {c.AlreadyHave, "already there"}, {c.NotFound, "not found"},
                                                 {c.Failed, "failed"},            {c.Skipped, "skipped"},
                                                 {c.Cancelled, "cancelled"}};
    for (const auto &[n, what] : rest)
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    return QStringLiteral("%1 of %2 part names: %3").arg(c.Saved + c.Copied + c.AlreadyHave).arg(c.Total).arg(parts.join(QStringLiteral(", ")));
}

int ExitStatus(const QList<BatchItem> &items)
{
    for (const BatchItem &item : items) {
        if (item.State == BatchState::Skipped || item.State == BatchState::AlreadyHave || item.State == BatchState::Copied)
            continue;
        if (item.State != BatchState::Saved || !item.Reason.isEmpty())
            return 1;
    }
    return 0;
}

QString Table(const QList<BatchItem> &items)
{
    const QStringList headers = Headers();
    QList<qsizetype> widths;
    for (const QString &h : headers)
        widths << h.size();
    for (const BatchItem &item : items) {
        const QStringList row = cells(item);
        for (int c = 0; c < row.size() - 1; ++c)
            widths[c] = std::min(WidestColumn, std::max(widths[c], row.at(c).size()));
    }
    QString out;
    auto line = [&](const QStringList &row) {
        for (int c = 0; c < row.size(); ++c) {
            if (c + 1 < row.size())
                out += row.at(c).leftJustified(widths[c]) + QStringLiteral("  ");
            else
                out += row.at(c);
        }
        out += QLatin1Char('\n');
    };
    line(headers);
    for (const BatchItem &item : items)
        line(cells(item));
    return out;
}

QByteArray Csv(const QList<BatchItem> &items)
{
    QString text = CsvText::Record(Headers());
    for (const BatchItem &item : items)
        text += CsvText::Record(cells(item));
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QByteArray Json(const QList<BatchItem> &items, const QString &saveFolder, bool cancelled, const QString &inputError)
{
    const Counts c = Count(items);
    const QJsonObject counts{{QStringLiteral("total"), c.Total},       {QStringLiteral("saved"), c.Saved},
                             {QStringLiteral("nearest"), c.Nearest},   {QStringLiteral("alreadyHave"), c.AlreadyHave},
                             {QStringLiteral("copied"), c.Copied},
                             {QStringLiteral("notFound"), c.NotFound}, {QStringLiteral("failed"), c.Failed},
                             {QStringLiteral("skipped"), c.Skipped},   {QStringLiteral("cancelled"), c.Cancelled}};
    QJsonObject head{{QStringLiteral("saveFolder"), saveFolder},
                     {QStringLiteral("cancelled"), cancelled},
                     {QStringLiteral("exitStatus"), !inputError.isEmpty() ? 2 : cancelled ? 130 : ExitStatus(items)},
                     {QStringLiteral("counts"), counts}};
    if (!inputError.isEmpty())
        head.insert(QStringLiteral("error"), inputError);
    // One part object at a time: a document of 100,000 parts built whole costs several times
    // the text it becomes.
    QByteArray out = QJsonDocument(head).toJson(QJsonDocument::Compact);
    out.chop(1); // the closing brace, after the parts
    out += ",\n\"parts\": [";
    const char *separator = "\n  ";
    for (const BatchItem &item : items) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), item.Name);
        o.insert(QStringLiteral("state"), StateText(item));
        o.insert(QStringLiteral("match"), item.Match == MatchKind::None ? QJsonValue() : QJsonValue(item.PartNo));
        o.insert(QStringLiteral("nearest"), item.Match == MatchKind::Nearest);
        o.insert(QStringLiteral("pageUrl"), item.PageUrl.isEmpty() ? QJsonValue() : QJsonValue(item.PageUrl));
        o.insert(QStringLiteral("file"), item.File.isEmpty() ? QJsonValue() : QJsonValue(item.File));
        o.insert(QStringLiteral("reason"), item.Reason.isEmpty() ? QJsonValue() : QJsonValue(item.Reason));
        if (!item.Note.isEmpty())
            o.insert(QStringLiteral("note"), item.Note);
        out += separator;
        out += QJsonDocument(o).toJson(QJsonDocument::Compact);
        separator = ",\n  ";
    }
    out += "\n]}\n";
    return out;
}

Outcome<void> WriteReport(const QString &path, const QList<BatchItem> &items, const QString &saveFolder, bool cancelled,
                          const QString &inputError)
{
    const QByteArray bytes = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
        ? Json(items, saveFolder, cancelled, inputError)
        : Csv(items);
    return WriteOutputFile(path, bytes);
}

} // namespace BatchSummary
