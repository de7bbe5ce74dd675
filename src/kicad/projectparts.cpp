#include "projectparts.h"

#include "schematic.h"

#include "download/filenames.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectBatch {
namespace {
// Reads each file of the design once, keeping the schematics' bytes and times for the writer.
struct Recorder {
    QHash<QString, SchematicFile> *files;
    QStringList *order;

    Outcome<QByteArray> operator()(const QString &path) const
    {
        Outcome<SchematicFile> file = SchematicLinks::Read(path);
        if (!file)
            return Outcome<QByteArray>::Fail(file.reason());
        QByteArray bytes = file->Bytes;
        if (!files->contains(file->Path))
            *order << file->Path;
        files->insert(file->Path, *std::move(file));
        return bytes;
    }
};

Outcome<QByteArray> readProjectFile(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || f.size() > KicadProjectReader::MaxProjectBytes || !f.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::Fail(QStringLiteral("%1: cannot be read").arg(path));
    return f.readAll();
}

QString shown(const ProjectParts &parts, const QString &file)
{
    return QDir::toNativeSeparators(QDir(parts.Project.Folder).relativeFilePath(file));
}

bool replaces(const QString &value, const LinkRule &rule)
{
    if (DatasheetLinks::IsEmpty(value))
        return true;
    const QString v = value.trimmed();
    return rule.Relink && (v.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                           || v.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
                           || v.startsWith(QLatin1String("www."), Qt::CaseInsensitive));
}

QList<FileLinks> plan(const ProjectParts &parts, const LinkRule &rule, const std::function<QString(const QString &)> &fileOf)
{
    QHash<QString, QList<LinkChange>> changes;
    for (const ProjectSymbol &symbol : parts.Symbols) {
        if (symbol.Span < 0 || symbol.Names.isEmpty())
            continue;
        const SchematicFile &file = parts.Files[symbol.File];
        if (!replaces(file.Datasheets.at(symbol.Span).Value, rule))
            continue;
        // A symbol of several part numbers ("A;B") links the first that has a file.
        for (const QString &name : symbol.Names) {
            if (const QString saved = fileOf(name); !saved.isEmpty()) {
                changes[symbol.File].append({symbol.Span, LinkValue(parts.Project, saved)});
                break;
            }
        }
    }
    QList<FileLinks> plans;
    for (const QString &path : parts.FileOrder)
        if (const auto it = changes.constFind(path); it != changes.cend())
            plans.append({path, *it, false, {}, {}});
    return plans;
}
} // namespace

Outcome<ProjectParts> Read(const QString &path, const ListOptions &options, bool useLinks)
{
    Outcome<KicadProject> project = KicadProjectReader::Open(path);
    if (!project)
        return Outcome<ProjectParts>::Fail(project.reason());
    ProjectParts parts;
    parts.Project = *std::move(project);
    const Recorder record{&parts.Files, &parts.FileOrder};
    Outcome<QByteArray> root = record(parts.Project.RootSchematic);
    if (!root)
        return Outcome<ProjectParts>::Fail(root.reason());
    // The project file is read by the design's reader as well; only schematics are kept.
    const auto read = [&record](const QString &file) {
        return file.endsWith(QLatin1String(".kicad_pro"), Qt::CaseInsensitive) ? readProjectFile(file) : record(file);
    };
    Outcome<KiCad::Design> design = KiCad::ReadDesign(*std::move(root), parts.Project.RootSchematic, read);
    if (!design)
        return Outcome<ProjectParts>::Fail(design.reason());
    QList<QStringList> perSymbol;
    Outcome<PartsList> list = PartsListReader::FromDesign(*design, QFileInfo(parts.Project.RootSchematic).fileName(), options, &perSymbol);
    if (!list)
        return Outcome<ProjectParts>::Fail(list.reason());
    parts.List = *std::move(list);

    for (qsizetype i = 0; i < design->Symbols.size(); ++i) {
        const KiCad::Symbol &s = design->Symbols.at(i);
        ProjectSymbol symbol;
        symbol.File = QFileInfo(s.File).absoluteFilePath();
        symbol.Reference = s.Reference;
        symbol.Names = perSymbol.value(i);
        symbol.NotFitted = !s.InBom || s.Dnp;
        for (const KiCad::Property &p : s.Properties)
            symbol.Fields.append({p.Name, p.Value});
        const KiCad::Property *datasheet = s.Datasheet();
        const auto file = parts.Files.find(symbol.File);
        if (datasheet && datasheet->ValueOffset >= 0 && file != parts.Files.end()) {
            symbol.Span = int(file->Datasheets.size());
            file->Datasheets.append({datasheet->ValueOffset, datasheet->ValueLength, int(datasheet->Line), datasheet->Value, s.Reference});
            if (useLinks)
                symbol.Link = DatasheetLinks::Classify(datasheet->Value, parts.Project);
        }
        for (const QString &name : std::as_const(symbol.Names)) {
            if (symbol.Link.Type == DatasheetLink::Kind::LocalPdf && !parts.LocalFiles.contains(name))
                parts.LocalFiles.insert(name, symbol.Link.Path);
            else if (symbol.Link.Type == DatasheetLink::Kind::Web && !parts.Links.contains(name))
                parts.Links.insert(name, symbol.Link.Urls);
        }
        parts.Symbols.append(symbol);
    }
    return parts;
}

QString LinkValue(const KicadProject &project, const QString &file)
{
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString relative = QDir(project.Folder).relativeFilePath(absolute);
    if (!relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..") && !QDir::isAbsolutePath(relative))
        return QStringLiteral("${KIPRJMOD}/") + relative;
    return absolute;
}

QList<FileLinks> Plan(const ProjectParts &parts, const QList<BatchItem> &items, const LinkRule &rule)
{
    QHash<QString, QString> files;
    for (const BatchItem &item : items)
        if ((item.State == BatchState::Saved || item.State == BatchState::AlreadyHave) && !item.File.isEmpty())
            files.insert(item.Name.toCaseFolded(), item.File);
    return plan(parts, rule, [&files](const QString &name) { return files.value(name.toCaseFolded()); });
}

QList<FileLinks> PlanDry(const ProjectParts &parts, const LinkRule &rule)
{
    QHash<QString, QString> local;
    for (auto it = parts.LocalFiles.cbegin(); it != parts.LocalFiles.cend(); ++it)
        local.insert(it.key().toCaseFolded(), it.value());
    return plan(parts, rule, [&](const QString &name) {
        if (const QString had = local.value(name.toCaseFolded()); !had.isEmpty())
            return had;
        QString base = name;
        base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        const auto derived = FileNames::DerivedPdfName(QStringLiteral("/") + base + QStringLiteral(".pdf"));
        return derived ? FileNames::JoinPath(rule.SaveFolder, *derived) : QString();
    });
}

void Write(const ProjectParts &parts, QList<FileLinks> &plans)
{
    for (FileLinks &plan : plans) {
        const Outcome<QString> written = SchematicLinks::Write(parts.Files[plan.File], plan.Changes);
        plan.Written = written.ok();
        if (written)
            plan.Backup = *written;
        else
            plan.Reason = written.reason();
    }
}

QStringList ChangeLines(const ProjectParts &parts, const QList<FileLinks> &plans)
{
    QStringList lines;
    for (const FileLinks &plan : plans)
        for (const LinkChange &change : plan.Changes)
            lines << SchematicLinks::ChangeLine(parts.Files[plan.File], change, shown(parts, plan.File));
    return lines;
}

QStringList ResultLines(const ProjectParts &parts, const QList<FileLinks> &plans)
{
    QStringList lines;
    for (const FileLinks &plan : plans) {
        if (plan.Written)
            lines << QStringLiteral("%1: %2 datasheet links written (the old file kept as %3)")
                         .arg(shown(parts, plan.File))
                         .arg(plan.Changes.size())
                         .arg(QFileInfo(plan.Backup).fileName());
        else
            lines << QStringLiteral("%1: %2").arg(shown(parts, plan.File), plan.Reason);
    }
    return lines;
}

PartsTable Table(const ProjectParts &parts)
{
    // Columns: the sheet's file, then every property name in the order first met.
    PartsTable table;
    table.Headers = {QStringLiteral("Sheet")};
    QHash<QString, qsizetype> columns;
    for (const ProjectSymbol &symbol : parts.Symbols)
        for (const auto &[name, value] : symbol.Fields)
            if (!columns.contains(name)) {
                columns.insert(name, table.Headers.size());
                table.Headers << name;
            }
    for (const ProjectSymbol &symbol : parts.Symbols) {
        if (symbol.Reference.startsWith(QLatin1Char('#')))
            continue; // power symbols and flags are no parts
        QStringList row(table.Headers.size());
        row[0] = shown(parts, symbol.File);
        for (const auto &[name, value] : symbol.Fields)
            row[columns.value(name)] = value;
        table.Rows << row;
        table.Names << symbol.Names;
        table.Skipped << (symbol.Names.isEmpty() && symbol.NotFitted ? QStringLiteral("not fitted") : QString());
    }
    return table;
}

} // namespace ProjectBatch
