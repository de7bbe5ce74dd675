#include "kicadproject.h"

#include "services/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
const QString ProExt = QStringLiteral(".kicad_pro");
const QString LegacyProExt = QStringLiteral(".pro");
const QString SchExt = QStringLiteral(".kicad_sch");
const QString LegacySchExt = QStringLiteral(".sch");

bool endsWith(const QString &path, const QString &ext) { return path.endsWith(ext, Qt::CaseInsensitive); }

QString withoutExtension(const QString &path, const QString &ext) { return path.left(path.size() - ext.size()); }

// The root schematic beside a project file: the new format first, a KiCad 5 sheet otherwise.
QString rootBeside(const QString &base)
{
    for (const QString &ext : {SchExt, LegacySchExt})
        if (QFileInfo(base + ext).isFile())
            return base + ext;
    return {};
}

Outcome<QHash<QString, QString>> readTextVariables(const QString &projectFile)
{
    if (const Outcome<void> regular = IsRegularFileOrMissing(projectFile); !regular)
        return Outcome<QHash<QString, QString>>::Fail(regular.reason());
    QFile file(projectFile);
    if (file.size() > KicadProjectReader::MaxProjectBytes)
        return Outcome<QHash<QString, QString>>::Fail(QStringLiteral("%1: too large for a project file").arg(projectFile));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QHash<QString, QString>>::Fail(QStringLiteral("%1: %2").arg(projectFile, file.errorString()));
    QHash<QString, QString> variables;
    if (endsWith(projectFile, LegacyProExt))
        return variables; // KiCad 5 projects had no text variables
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Outcome<QHash<QString, QString>>::Fail(
            QStringLiteral("%1: not a KiCad project file (%2 at byte %3)")
                .arg(projectFile, doc.isNull() ? error.errorString() : QStringLiteral("no object"))
                .arg(error.offset));
    const QJsonObject vars = doc.object().value(QStringLiteral("text_variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        if (it.value().isString())
            variables.insert(it.key(), it.value().toString());
    return variables;
}

Outcome<KicadProject> fromProjectFile(const QString &projectFile, const QString &root)
{
    KicadProject project;
    project.ProjectFile = QFileInfo(projectFile).absoluteFilePath();
    project.Folder = QFileInfo(project.ProjectFile).absolutePath();
    project.RootSchematic = QFileInfo(root).absoluteFilePath();
    Outcome<QHash<QString, QString>> variables = readTextVariables(project.ProjectFile);
    if (!variables)
        return Outcome<KicadProject>::Fail(variables.reason());
    project.TextVariables = *std::move(variables);
    return project;
}

Outcome<KicadProject> fromFolder(const QString &folder)
{
    const QDir dir(folder);
    QStringList projects = dir.entryList({QStringLiteral("*") + ProExt}, QDir::Files, QDir::Name);
    if (projects.isEmpty())
        projects = dir.entryList({QStringLiteral("*") + LegacyProExt}, QDir::Files, QDir::Name);
    if (projects.isEmpty())
        return Outcome<KicadProject>::Fail(QStringLiteral("%1: no KiCad project in this folder").arg(folder));
    QString chosen = projects.first();
    if (projects.size() > 1) {
        const QString named = dir.dirName();
        chosen.clear();
        for (const QString &p : projects)
            if (QFileInfo(p).completeBaseName() == named)
                chosen = p;
        if (chosen.isEmpty())
            return Outcome<KicadProject>::Fail(QStringLiteral("%1: several projects (%2): name the .kicad_pro")
                                                   .arg(folder, projects.join(QStringLiteral(", "))));
    }
    return KicadProjectReader::Open(dir.filePath(chosen));
}
} // namespace

QString KicadProject::DatasheetFolder() const { return Folder + QStringLiteral("/datasheets"); }

QString KicadProject::Expand(const QString &text) const
{
    static const QRegularExpression variable(QStringLiteral("\\$\\{([^{}]+)\\}"));
    QString out = text;
    // A value may use variables itself; a few rounds resolve every sensible nesting and end a loop.
    for (int round = 0; round < 8 && out.contains(QLatin1String("${")); ++round) {
        QString next;
        qsizetype at = 0;
        bool changed = false;
        for (auto it = variable.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            std::optional<QString> value;
            if (name == QLatin1String("KIPRJMOD") || name == QLatin1String("KICAD_PROJECT_DIR"))
                value = Folder;
            else if (const auto var = TextVariables.constFind(name); var != TextVariables.cend())
                value = *var;
            else if (Environment.contains(name))
                value = Environment.value(name);
            next += out.mid(at, m.capturedStart() - at);
            next += value ? *value : m.captured(0);
            changed = changed || value.has_value();
            at = m.capturedEnd();
        }
        next += out.mid(at);
        out = next;
        if (!changed)
            break;
    }
    return out;
}

namespace KicadProjectReader {

bool NamesProject(const QString &path)
{
    for (const QString &ext : {ProExt, LegacyProExt, SchExt, LegacySchExt})
        if (endsWith(path, ext))
            return true;
    return QFileInfo(path).isDir();
}

Outcome<KicadProject> Open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome<KicadProject>::Fail(QStringLiteral("%1: no such file or folder").arg(path));
    if (info.isDir())
        return fromFolder(info.absoluteFilePath());
    if (!info.isFile())
        return Outcome<KicadProject>::Fail(IsRegularFileOrMissing(path).reason());
    const QString absolute = info.absoluteFilePath();
    for (const QString &ext : {ProExt, LegacyProExt}) {
        if (!endsWith(absolute, ext))
            continue;
        const QString root = rootBeside(withoutExtension(absolute, ext));
        if (root.isEmpty())
            return Outcome<KicadProject>::Fail(
                QStringLiteral("%1: the project's root schematic %2 is missing")
                    .arg(path, QFileInfo(withoutExtension(absolute, ext)).fileName() + SchExt));
        return fromProjectFile(absolute, root);
    }
    for (const QString &ext : {SchExt, LegacySchExt}) {
        if (!endsWith(absolute, ext))
            continue;
        const QString base = withoutExtension(absolute, ext);
        for (const QString &proExt : {ProExt, LegacyProExt})
            if (QFileInfo(base + proExt).isFile())
                return fromProjectFile(base + proExt, absolute);
        KicadProject project;
        project.Folder = info.absolutePath();
        project.RootSchematic = absolute;
        return project;
    }
    return Outcome<KicadProject>::Fail(QStringLiteral("%1: not a KiCad project, folder or schematic").arg(path));
}

Outcome<QString> MakeDatasheetFolder(const KicadProject &project)
{
    const QString folder = project.DatasheetFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return Outcome<QString>::Fail(QStringLiteral("%1: cannot make the datasheets folder").arg(folder));
    return folder;
}

} // namespace KicadProjectReader
