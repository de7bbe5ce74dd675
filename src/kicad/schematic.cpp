#include "schematic.h"

#include "sexpr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace KiCad {
namespace {
constexpr int MaxFiles = 1000;

QString tr(const char *text) { return QCoreApplication::translate("KiCad", text); }

Property propertyOf(const SExpr &e, int list)
{
    // (property "Name" "Value" (at ...) ...)
    Property p;
    p.Name = e.ArgText(list, 0);
    p.Line = e.Line(list);
    if (const int value = e.Arg(list, 1); value >= 0 && !e.IsList(value)) {
        p.Value = e.Text(value);
        p.ValueOffset = e.Offset(value);
        p.ValueLength = e.Length(value);
    }
    return p;
}

bool yes(const SExpr &e, int list) { return list >= 0 && e.ArgText(list) == QLatin1String("yes"); }

// The placed symbols and the sheets of one `.kicad_sch` file; its library copies
// (`lib_symbols`) are no parts.
void readSchematicFile(const SExpr &e, const QString &file, Design *design, QList<Sheet> *sheets)
{
    const int root = e.Root();
    if (design->Version.isEmpty())
        design->Version = e.ArgText(e.Child(root, "version"));
    for (int n = e.First(root); n >= 0; n = e.Next(n)) {
        if (!e.IsList(n))
            continue;
        const QByteArrayView head = e.Head(n);
        if (head == "symbol") {
            Symbol s;
            s.File = file;
            s.Line = e.Line(n);
            s.LibId = e.ArgText(e.Child(n, "lib_id"));
            for (int c = e.First(n); c >= 0; c = e.Next(c)) {
                if (!e.IsList(c))
                    continue;
                const QByteArrayView h = e.Head(c);
                if (h == "property")
                    s.Properties << propertyOf(e, c);
                else if (h == "in_bom")
                    s.InBom = yes(e, c);
                else if (h == "on_board")
                    s.OnBoard = yes(e, c);
                else if (h == "dnp")
                    s.Dnp = yes(e, c);
            }
            if (const Property *r = s.Find(u"Reference"))
                s.Reference = r->Value;
            if (const Property *v = s.Find(u"Value"))
                s.Value = v->Value;
            design->Symbols << std::move(s);
        } else if (head == "sheet") {
            Sheet sheet;
            sheet.Parent = file;
            sheet.Line = e.Line(n);
            for (int c = e.First(n); c >= 0; c = e.Next(c)) {
                if (!e.IsList(c) || e.Head(c) != "property")
                    continue;
                const Property p = propertyOf(e, c);
                // KiCad 6 writes "Sheet name" and "Sheet file", 7 and later "Sheetname" and "Sheetfile".
                const QString key = p.Name.toLower().remove(QLatin1Char(' '));
                if (key == QLatin1String("sheetname"))
                    sheet.Name = p.Value;
                else if (key == QLatin1String("sheetfile"))
                    sheet.FileName = p.Value;
            }
            if (!sheet.FileName.isEmpty())
                *sheets << sheet;
        }
    }
}

// (export (components (comp (ref "U1") (value "LM317") (fields (field (name "MPN") "LM317T"))
//   (property (name "dnp")) ...)))
void readNetlist(const SExpr &e, const QString &file, Design *design)
{
    const int root = e.Root();
    design->Version = e.ArgText(e.Child(root, "version"));
    const int components = e.Child(root, "components");
    if (components < 0)
        return;
    for (int comp = e.First(components); comp >= 0; comp = e.Next(comp)) {
        if (!e.IsList(comp) || e.Head(comp) != "comp")
            continue;
        Symbol s;
        s.File = file;
        s.Line = e.Line(comp);
        s.Reference = e.ArgText(e.Child(comp, "ref"));
        s.Value = e.ArgText(e.Child(comp, "value"));
        s.Properties << Property{QStringLiteral("Reference"), s.Reference, s.Line}
                     << Property{QStringLiteral("Value"), s.Value, s.Line};
        if (const int ds = e.Child(comp, "datasheet"); ds >= 0)
            s.Properties << Property{QStringLiteral("Datasheet"), e.ArgText(ds), e.Line(ds)};
        if (const int lib = e.Child(comp, "libsource"); lib >= 0)
            s.LibId = e.ArgText(e.Child(lib, "lib")) + QLatin1Char(':') + e.ArgText(e.Child(lib, "part"));
        if (const int fields = e.Child(comp, "fields"); fields >= 0) {
            for (int f = e.First(fields); f >= 0; f = e.Next(f)) {
                if (!e.IsList(f) || e.Head(f) != "field")
                    continue;
                // (field (name "MPN") "LM317T"): the text follows the name.
                Property p{e.ArgText(e.Child(f, "name")), {}, e.Line(f)};
                for (int a = e.Arg(f, 0); a >= 0; a = e.Next(a))
                    if (!e.IsList(a)) {
                        p.Value = e.Text(a);
                        p.ValueOffset = e.Offset(a);
                        p.ValueLength = e.Length(a);
                    }
                s.Properties << p;
            }
        }
        for (int c = e.First(comp); c >= 0; c = e.Next(c)) {
            if (!e.IsList(c) || e.Head(c) != "property")
                continue;
            const QString name = e.ArgText(e.Child(c, "name")).toLower();
            if (name == QLatin1String("dnp"))
                s.Dnp = true;
            else if (name == QLatin1String("exclude_from_bom"))
                s.InBom = false;
        }
        design->Symbols << std::move(s);
    }
}

// A KiCad 5 `"quoted"` text at `i` (backslash escapes), and where it ends.
QString legacyQuoted(const QByteArray &line, qsizetype *i)
{
    QByteArray out;
    qsizetype j = *i + 1;
    for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '\\' && j + 1 < line.size())
            ++j;
        out += line[j];
    }
    *i = j + 1;
    return QString::fromUtf8(out);
}

// EESchema Schematic File Version 4: $Comp blocks with an "L lib:name REF" line and
// `F n "text" ... ["name"]` fields (0 reference, 1 value, 2 footprint, 3 datasheet); $Sheet
// blocks with `F1 "file.sch"`.
void readLegacy(const QByteArray &bytes, const QString &file, Design *design, QList<Sheet> *sheets)
{
    static const char *fixed[] = {"Reference", "Value", "Footprint", "Datasheet"};
    std::optional<Symbol> comp;
    std::optional<Sheet> sheet;
    qint64 number = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype lineStart = start;
        start = end + 1;
        ++number;
        if (number == 1 && design->Version.isEmpty())
            design->Version = QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1));
        if (line.startsWith("$Comp")) {
            comp = Symbol{};
            comp->File = file;
            comp->Line = number;
        } else if (line.startsWith("$EndComp") && comp) {
            if (const Property *v = comp->Find(u"Value"))
                comp->Value = v->Value;
            if (comp->Reference.startsWith(QLatin1Char('#')))
                comp->InBom = false;
            design->Symbols << *std::move(comp);
            comp.reset();
        } else if (comp && line.startsWith("L ")) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 3) {
                comp->LibId = QString::fromUtf8(words.at(1));
                comp->Reference = QString::fromUtf8(words.at(2));
            }
        } else if (comp && line.startsWith("F ")) {
            const QList<QByteArray> words = line.split(' ');
            qsizetype quote = line.indexOf('"');
            if (words.size() < 3 || quote < 0)
                continue;
            const int index = words.at(1).toInt();
            Property p;
            p.Line = number;
            p.ValueOffset = lineStart + quote;
            p.Value = legacyQuoted(line, &quote);
            p.ValueLength = lineStart + quote - p.ValueOffset;
            if (index < 4) {
                p.Name = QLatin1String(fixed[index]);
            } else if (const qsizetype name = line.indexOf('"', quote); name >= 0) {
                qsizetype at = name;
                p.Name = legacyQuoted(line, &at);
            }
            if (index == 0 && comp->Reference.isEmpty())
                comp->Reference = p.Value;
            comp->Properties << p;
        } else if (line.startsWith("$Sheet")) {
            sheet = Sheet{};
            sheet->Parent = file;
            sheet->Line = number;
        } else if (line.startsWith("$EndSheet") && sheet) {
            if (!sheet->FileName.isEmpty())
                *sheets << *sheet;
            sheet.reset();
        } else if (sheet && (line.startsWith("F0 ") || line.startsWith("F1 "))) {
            qsizetype quote = line.indexOf('"');
            if (quote < 0)
                continue;
            (line.startsWith("F0") ? sheet->Name : sheet->FileName) = legacyQuoted(line, &quote);
        }
    }
}

// The text variables of the project file beside the root schematic, if there is one.
void readVariables(const QString &root, const FileReader &read, Design *design)
{
    const QFileInfo info(root);
    const QString project = info.dir().filePath(info.completeBaseName() + QStringLiteral(".kicad_pro"));
    if (!QFileInfo(project).isFile())
        return;
    const Outcome<QByteArray> bytes = read(project);
    if (!bytes)
        return;
    const QJsonObject vars = QJsonDocument::fromJson(*bytes).object().value(QLatin1String("text_variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        design->Variables.insert(it.key(), it.value().toString());
}

Outcome<void> readOne(QByteArray bytes, const QString &file, Kind kind, Design *design, QList<Sheet> *sheets)
{
    if (kind == Kind::LegacySchematic) {
        readLegacy(bytes, file, design, sheets);
        return {};
    }
    Outcome<SExpr> tree = SExpr::Parse(std::move(bytes), QFileInfo(file).fileName());
    if (!tree)
        return Outcome<void>::Fail(tree.reason());
    if (kind == Kind::Netlist)
        readNetlist(*tree, file, design);
    else
        readSchematicFile(*tree, file, design, sheets);
    return {};
}

} // namespace

const Property *Symbol::Find(QStringView name) const
{
    for (const Property &p : Properties)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

std::optional<Kind> Recognise(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    if (head.startsWith("EESchema Schematic File"))
        return Kind::LegacySchematic;
    const QByteArray first = FirstListHead(head);
    if (first == "kicad_sch")
        return Kind::Schematic;
    if (first == "export")
        return Kind::Netlist;
    return std::nullopt;
}

Outcome<Design> ReadDesign(QByteArray bytes, const QString &path, const FileReader &read)
{
    const std::optional<Kind> kind = Recognise(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 256)));
    if (!kind || *kind == Kind::XmlNetlist)
        return Outcome<Design>::Fail(tr("%1: not a KiCad schematic or netlist").arg(path));
    Design design;
    design.Type = *kind;
    design.Files << path;
    QList<Sheet> pending;
    if (Outcome<void> first = readOne(std::move(bytes), path, *kind, &design, &pending); !first)
        return Outcome<Design>::Fail(first.reason());
    if (*kind != Kind::Netlist)
        readVariables(path, read, &design);
    // Sheets breadth first; a file named by several sheets (a reused block) is read once.
    QSet<QString> seen{QFileInfo(path).absoluteFilePath()};
    for (qsizetype i = 0; i < pending.size(); ++i) {
        Sheet sheet = pending.at(i);
        sheet.Path = QDir::cleanPath(QFileInfo(sheet.Parent).absoluteDir().filePath(QDir::fromNativeSeparators(sheet.FileName)));
        const bool again = seen.contains(sheet.Path);
        if (!again && seen.size() >= MaxFiles) {
            sheet.Missing = true;
            design.Notes << tr("sheet %1: not read, more than %2 files").arg(sheet.FileName).arg(MaxFiles);
        } else if (!again) {
            seen.insert(sheet.Path);
            Outcome<QByteArray> sheetBytes = read(sheet.Path);
            std::optional<Kind> sheetKind = sheetBytes ? Recognise(QByteArrayView(*sheetBytes).first(std::min<qsizetype>(sheetBytes->size(), 256))) : std::nullopt;
            if (!sheetBytes) {
                sheet.Missing = true;
                design.Notes << tr("sheet \"%1\" (%2): %3").arg(sheet.Name, sheet.FileName, sheetBytes.reason());
            } else if (!sheetKind || *sheetKind == Kind::Netlist) {
                sheet.Missing = true;
                design.Notes << tr("sheet \"%1\" (%2): not a KiCad schematic").arg(sheet.Name, sheet.FileName);
            } else if (Outcome<void> r = readOne(*std::move(sheetBytes), sheet.Path, *sheetKind, &design, &pending); !r) {
                sheet.Missing = true;
                design.Notes << r.reason();
            } else {
                design.Files << sheet.Path;
            }
        }
        design.Sheets << sheet;
    }
    return design;
}

} // namespace KiCad
