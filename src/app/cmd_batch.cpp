#include "commands.h"
#include "cmdsupport.h"
#include "commandline.h"

#include "batch/batchengine.h"
#include "batch/batchsummary.h"
#include "batch/partslist.h"
#include "download/downloadpool.h"
#include "kicad/projectparts.h"
#include "library/libraryfolders.h"
#include "library/libraryindex.h"
#include "search/resultparser.h"
#include "search/searchpage.h"
#include "services/appconfig.h"
#include "services/codepage.h"
#include "services/datapaths.h"
#include "services/filewrite.h"
#include "services/formatsize.h"
#include "services/pagefetcher.h"
#include "services/pagerequest.h"
#include "services/shellops.h"
#include "services/terminaltext.h"
#include "shell/settingsfile.h"
#include "shell/terminationwatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QNetworkAccessManager>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
enum Exit { AllThere = 0, SomeMissing = 1, BadInput = 2, Interrupted = 130 };

void print(FILE *stream, const QString &text) { CommandSupport::Print(stream, text); }

void complain(const char *command, const QString &message) { CommandSupport::Complain(command, message); }

// The progress bar's own terminal controls, the one output that may hold them.
void printControls(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QStringList commandArguments(int argc, char *argv[])
{
    // "vellumar fetch" as the program, then what follows the command's name.
    QStringList args{QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() + QLatin1Char(' ')
                     + QString::fromLocal8Bit(argv[1])};
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                       QStringLiteral("Use Config.ini, Set.ini and History.log in <dir>."),
                                       QStringLiteral("dir"));

// Data folder and configuration, as the window reads them. Problems with the data folder's files
// are told, not fatal; only a data folder that cannot be made is.
bool loadConfiguration(const char *command, const QCommandLineParser &parser)
{
    SetApplicationIdentity();
    if (const Outcome<QString> folder = CommandSupport::InitDataFolder(command, parser.value(dataDirOption)); !folder) {
        complain(command, folder.reason());
        return false;
    }
    QStringList problems = CommandSupport::DataFileProblems();
    Outcome<AppConfig::Loaded> loaded = AppConfig::Load(DataPaths::ConfigFile());
    AppConfig config = AppConfig::Defaults();
    if (loaded) {
        config = loaded->Config;
        problems += loaded->Problems;
    }
    AppConfig::SetCurrent(config);
    CodePage::Select(config.CodePage);
    for (const QString &problem : problems)
        complain(command, problem);
    return true;
}

// Parses; prints help or the parse error. Returns the exit status to end with, or -1 to go on.
int parse(const char *command, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(args)) {
        complain(command, parser.errorText() + QStringLiteral(" (see --help)"));
        return BadInput;
    }
    if (parser.isSet(help)) {
        // Qt names the executable alone in the usage line; the command belongs there too.
        print(stdout, CommandLine::WithUsageOf(parser.helpText(), QStringLiteral("vellumar ") + QLatin1String(command)));
        return AllThere;
    }
    if (parser.isSet(version)) {
        print(stdout, CommandLine::VersionText());
        return AllThere;
    }
    return -1;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// One line per part as it ends, and (on a terminal) a progress bar below them.
class FetchProgress {
public:
    FetchProgress(const BatchEngine &engine, const DownloadPool *pool)
        : m_engine(engine), m_pool(pool), m_bar(stderrIsTerminal())
    {
    }

    void Ended(int index)
    {
        const BatchItem &item = m_engine.Items().at(index);
        const QString match = BatchSummary::MatchText(item);
        QString line = QStringLiteral("[%1/%2] %3: %4").arg(m_engine.EndedCount()).arg(m_engine.Items().size())
                           .arg(item.Name, BatchSummary::StateText(item));
        if (!match.isEmpty() && match != item.Name)
            line += QStringLiteral(" as ") + match;
        if (const QString detail = BatchSummary::DetailText(item); !detail.isEmpty())
            line += QStringLiteral(" - ") + detail;
        clearBar();
        print(stderr, line + QLatin1Char('\n'));
        Draw();
    }

    void Draw()
    {
        if (!m_bar || !m_engine.IsRunning())
            return;
        const qsizetype all = std::max<qsizetype>(m_engine.Items().size(), 1);
        const int width = 30;
        const int filled = int(m_engine.EndedCount() * width / all);
        QString text = QStringLiteral("[%1%2] %3/%4").arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
                           .arg(m_engine.EndedCount()).arg(all);
        if (m_pool) {
            const DownloadTotals totals = m_pool->Totals();
            if (totals.Active > 0)
                text += QStringLiteral("  %1 downloading, %2").arg(totals.Active).arg(FormatFileSize(totals.Received));
        }
        printControls(QStringLiteral("\r\x1b[K") + TerminalText(text));
        m_drawn = true;
    }

    void Done() { clearBar(); }

private:
    void clearBar()
    {
        if (m_drawn)
            printControls(QStringLiteral("\r\x1b[K"));
        m_drawn = false;
    }

    const BatchEngine &m_engine;
    const DownloadPool *m_pool;
    bool m_bar;
    bool m_drawn = false;
};

struct FetchRequest {
    std::optional<PartsList> List;
    std::optional<ProjectParts> Project; // a KiCad project given instead of a list
    bool UseLinks = true;
    bool Link = false;
    LinkRule Links;
    QString BomOut;
    ListOptions Reading;
    bool DryRun = false;
    QString SaveFolder;
    QString Report;
    bool Again = false;
};

// Reads the command line into a request; on bad input returns the message.
QString prepareFetch(const QCommandLineParser &parser, const QCommandLineOption &list, const QCommandLineOption &saveDir,
                     FetchRequest *request)
{
    const QStringList parts = parser.positionalArguments();
    if (parser.isSet(list) && !parts.isEmpty())
        return QStringLiteral("give part names or --list FILE, not both");
    const bool project = !parser.isSet(list) && parts.size() == 1 && KicadProjectReader::NamesProject(parts.first())
        && QFileInfo::exists(parts.first());
    if (!project && request->Link)
        return QStringLiteral("--link and --relink need a KiCad project (its .kicad_pro, folder or root schematic)");
    if (!project && !request->BomOut.isEmpty() && !parser.isSet(list))
        return QStringLiteral("--bom-out needs a KiCad project or --list with a table (CSV, TSV)");
    request->Reading.KeepRows = !request->BomOut.isEmpty();
    if (project) {
        Outcome<ProjectParts> read = ProjectBatch::Read(parts.first(), request->Reading, request->UseLinks);
        if (!read)
            return read.reason();
        request->Project = *std::move(read);
        request->List = request->Project->List;
    } else if (parser.isSet(list)) {
        Outcome<PartsList> read = CommandSupport::ReadList(parser.value(list), request->Reading);
        if (!read)
            return read.reason();
        request->List = *std::move(read);
        if (!request->BomOut.isEmpty() && !request->List->Table)
            return QStringLiteral("--bom-out needs a KiCad project or a table (CSV, TSV); %1 is not one").arg(parser.value(list));
    } else if (parts.isEmpty()) {
        return QStringLiteral("no part names (give PART... or --list FILE; see --help)");
    } else {
        request->List = PartsListReader::FromText(parts.join(QLatin1Char('\n')));
        if (request->List->Names.isEmpty())
            return QStringLiteral("no part names of three characters or more");
    }
    // A project keeps its datasheets beside it unless told otherwise.
    request->SaveFolder = parser.isSet(saveDir) ? parser.value(saveDir)
        : request->Project                      ? request->Project->Project.DatasheetFolder()
                                                : WindowSaveFolder();
    request->Links.SaveFolder = QDir(request->SaveFolder).absolutePath();
    if (request->DryRun)
        return {};
    if (!QDir().mkpath(request->SaveFolder) || !ShellOps::FolderExists(request->SaveFolder))
        return QStringLiteral("%1: cannot use this folder to save into").arg(request->SaveFolder);
    request->SaveFolder = QDir(request->SaveFolder).absolutePath();
    return {};
}

// Every name of the list and what a run would do with it, in list order of each kind.
QString dryRunText(const PartsList &list, const ProjectParts *project = nullptr)
{
    QString out;
    for (const QString &name : list.Names) {
        if (project && project->LocalFiles.contains(name))
            out += QStringLiteral("%1\talready have (linked: %2)\n").arg(name, project->LocalFiles.value(name));
        else if (project && project->Links.contains(name))
            out += QStringLiteral("%1\tfetch its link %2, else search\n").arg(name, project->Links.value(name).join(QStringLiteral(", ")));
        else
            out += QStringLiteral("%1\tsearch\n").arg(name);
    }
    for (const SkippedName &skipped : list.Skipped)
        out += QStringLiteral("%1\tskipped (%2)\n").arg(skipped.Name, skipped.Why);
    for (const QString &name : list.TooShort)
        out += QStringLiteral("%1\tskipped (shorter than %2 characters)\n").arg(name).arg(MinSearchLength);
    return out;
}

// False when a report was asked for and could not be written (the reason told).
bool writeReport(const QString &path, const QList<BatchItem> &items, const QString &folder, bool cancelled,
                 const QString &inputError = {})
{
    if (path.isEmpty())
        return true;
    if (const Outcome<void> written = BatchSummary::WriteReport(path, items, folder, cancelled, inputError); !written) {
        complain("fetch", written.reason());
        return false;
    }
    return true;
}

int runBatch(QCoreApplication &app, const FetchRequest &request)
{
    DownloadPool pool;
    BatchEngine engine(&pool);
    FetchProgress progress(engine, &pool);
    QObject::connect(&engine, &BatchEngine::ItemEnded, &app, [&progress](int index) { progress.Ended(index); });
    QObject::connect(&pool, &DownloadPool::TotalsChanged, &app, [&progress] { progress.Draw(); });

    // Ctrl+C (and SIGTERM, SIGHUP): stop cleanly and still tell what was done.
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &engine, &BatchEngine::Cancel);
    QObject::connect(&engine, &BatchEngine::Finished, &app, [&app] { app.quit(); });

    BatchEngine::Options options;
    options.SaveFolder = request.SaveFolder;
    options.Again = request.Again;
    options.HistoryPath = DataPaths::HistoryFile();
    if (request.Project) {
        options.Links = request.Project->Links;
        options.LocalFiles = request.Project->LocalFiles;
    }
    // The library holds a project's datasheet folder from its first batch on (`vellumar find`
    // and the Library page search it too).
    if (request.Project && !IsSameFile(request.SaveFolder, WindowSaveFolder()))
        if (const Outcome<void> added = LibraryFolders::Add(LibraryDatabaseFile(), request.SaveFolder); !added)
            complain("fetch", QStringLiteral("the library will not hold %1: %2").arg(request.SaveFolder, added.reason()));
    engine.Start(*request.List, options);
    for (int i = 0; i < engine.Items().size(); ++i)
        if (engine.Items().at(i).Ended())
            progress.Ended(i); // skipped names, told first
    app.exec();
    progress.Done();

    const QList<BatchItem> &items = engine.Items();
    print(stdout, BatchSummary::Table(items));
    print(stderr, BatchSummary::CountsLine(BatchSummary::Count(items)) + QLatin1Char('\n'));
    // A report asked for and missing is a failure whatever the parts did: a script reads it next.
    bool reported = writeReport(request.Report, items, request.SaveFolder, engine.WasCancelled());
    bool linked = true;
    if (!request.BomOut.isEmpty()) {
        const PartsTable table = request.Project ? ProjectBatch::Table(*request.Project) : *request.List->Table;
        if (const Outcome<void> written = BomOut::Write(request.BomOut, table, items); !written) {
            complain("fetch", written.reason());
            reported = false;
        }
    }
    if (request.Project) {
        // Links only after a whole run: a stopped one leaves the schematics as they were.
        if (request.Link && !engine.WasCancelled()) {
            QList<FileLinks> plans = ProjectBatch::Plan(*request.Project, items, request.Links);
            ProjectBatch::Write(*request.Project, plans);
            for (const QString &line : ProjectBatch::ResultLines(*request.Project, plans))
                print(stderr, line + QLatin1Char('\n'));
            if (plans.isEmpty())
                print(stderr, QStringLiteral("no datasheet links to write\n"));
            linked = std::all_of(plans.cbegin(), plans.cend(), [](const FileLinks &p) { return p.Written; });
        }
    }
    if (engine.WasCancelled())
        return Interrupted;
    if (!reported)
        return BadInput;
    return linked ? BatchSummary::ExitStatus(items) : SomeMissing;
}
} // namespace

int RunFetchCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fetches the datasheet of every part name given, or of every part of a parts list.\n"
        "\n"
        "Each name is searched (four at a time); the result whose part number equals the name\n"
        "(ignoring case) is fetched, otherwise the first that starts with it, marked \"nearest\".\n"
        "A match whose page is in History.log, or whose file is in the save folder, counts as\n"
        "\"already have\" and is not fetched again unless --again is given. Saved files are\n"
        "recorded in History.log as the window records them.\n"
        "\n"
        "Parts lists, told apart by their content: KiCad schematics (.kicad_sch of KiCad 6 to 8 with\n"
        "their hierarchical sheets, KiCad 5 .sch), KiCad netlists (S-expression or XML) and XML BOMs;\n"
        "CSV, TSV or semicolon tables whose header (in the first 30 rows) names a part-number column;\n"
        "plain text, one name per line (blank lines and lines starting with # are skipped).\n"
        "A manufacturer part number column or field (MPN, Manufacturer Part Number, Mfr. #, manf#,\n"
        "P/N, ...) is taken before a plain Part Number; values (Value, Comment) only with --values,\n"
        "except that a schematic symbol without a part number is searched by its value when it is no\n"
        "resistor, capacitor, connector or the like. Parts marked not fitted (DNP) are skipped.\n"
        "Before anything is fetched, one line on standard error says what was read. Text that is not\n"
        "UTF-8 is read in the code page of Config.ini. Names shorter than 3 characters are skipped.\n"
        "\n"
        "A line per part goes to standard error as it ends; the summary table (name, match,\n"
        "state, file or reason) goes to standard output.\n"
        "\n"
        "Exit status: 0 every part saved or already there; 1 some not found, failed or not\n"
        "recorded; 2 bad input (no such file, no part column, no part names, bad option);\n"
        "130 stopped by Ctrl+C or SIGTERM (running downloads are cancelled, the summary is printed\n"
        "and the report written)."));
    parser.addOption(dataDirOption);
    const QCommandLineOption saveDir(QStringLiteral("save-dir"),
                                     QStringLiteral("Save into <dir> (default: the window's save folder from "
                                                    "Set.ini, else the Desktop)."),
                                     QStringLiteral("dir"));
    const QCommandLineOption again(QStringLiteral("again"),
                                   QStringLiteral("Fetch also what the history or the save folder already holds."));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Write the summary to <file>: JSON when it ends in .json, "
                                                   "else CSV. Written whatever the exit status."),
                                    QStringLiteral("file"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Read the part names from <file> (- for standard input)."),
                                  QStringLiteral("file"));
    const QCommandLineOption column(QStringLiteral("column"),
                                    QStringLiteral("Take the part names from the column (or schematic field) headed <name> "
                                                   "instead of the one chosen by its header."),
                                    QStringLiteral("name"));
    const QCommandLineOption values(QStringLiteral("values"),
                                    QStringLiteral("Where a part has no part number, search its value (Value, Comment) too."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Read the list and print every name with what would be done with it "
                                                   "(search, or skipped and why); fetch nothing."));
    parser.addOption(saveDir);
    parser.addOption(again);
    parser.addOption(report);
    parser.addOption(list);
    parser.addOption(column);
    parser.addOption(values);
    parser.addOption(dryRun);
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("KiCad project: write each saved or found datasheet into the Datasheet field "
                                                 "of its symbols whose field is empty or ~ (${KIPRJMOD}/datasheets/<file>); "
                                                 "the old schematic is kept as NAME.vellumar-bak. With --dry-run, print "
                                                 "each change as file:line: old -> new."));
    const QCommandLineOption relink(QStringLiteral("relink"),
                                    QStringLiteral("With --link, replace web addresses in Datasheet fields too."));
    const QCommandLineOption noLinks(QStringLiteral("no-links"),
                                     QStringLiteral("KiCad project: do not fetch the symbols' own Datasheet links; search "
                                                    "every part on the site."));
    const QCommandLineOption bomOut(QStringLiteral("bom-out"),
                                    QStringLiteral("Write the parts list as read (a KiCad project: one row per symbol with every "
                                                   "field; a table: every row and column) with the columns Datasheet file and "
                                                   "Datasheet state added, to <file> (CSV)."),
                                    QStringLiteral("file"));
    parser.addOption(link);
    parser.addOption(relink);
    parser.addOption(noLinks);
    parser.addOption(bomOut);
    parser.addPositionalArgument(QStringLiteral("PART"),
                                 QStringLiteral("Part names to fetch, or one KiCad project (its .kicad_pro, its folder or its "
                                                "root schematic): its whole sheet hierarchy, each symbol's own web link "
                                                "fetched first, saved into <project>/datasheets unless --save-dir."),
                                 QStringLiteral("[PART...|PROJECT]"));
    const QStringList args = commandArguments(argc, argv);
    // The report must never take the list's place: refused before the list is even read.
    const auto reportIsTheList = [&] {
        return parser.isSet(report) && parser.isSet(list) && !CommandSupport::IsStandardInput(parser.value(list))
            && IsSameFile(parser.value(report), parser.value(list));
    };
    const auto bomIsTheList = [&] {
        return parser.isSet(bomOut) && parser.isSet(list) && !CommandSupport::IsStandardInput(parser.value(list))
            && IsSameFile(parser.value(bomOut), parser.value(list));
    };
    if (const int status = parse("fetch", parser, args); status >= 0) {
        if (status == BadInput && parser.isSet(report) && !reportIsTheList())
            writeReport(parser.value(report), {}, {}, false, parser.errorText());
        return status;
    }
    if (reportIsTheList()) {
        complain("fetch", QStringLiteral("%1: the report would overwrite the parts list").arg(parser.value(report)));
        return BadInput;
    }
    if (bomIsTheList()) {
        complain("fetch", QStringLiteral("%1: the BOM written would overwrite the parts list").arg(parser.value(bomOut)));
        return BadInput;
    }
    if (!loadConfiguration("fetch", parser))
        return BadInput;

    FetchRequest request;
    request.Report = parser.value(report);
    request.Again = parser.isSet(again);
    request.DryRun = parser.isSet(dryRun);
    request.Reading = {parser.value(column), parser.isSet(values)};
    request.Link = parser.isSet(link) || parser.isSet(relink);
    request.Links.Relink = parser.isSet(relink);
    request.UseLinks = !parser.isSet(noLinks);
    request.BomOut = parser.value(bomOut);
    if (const QString error = prepareFetch(parser, list, saveDir, &request); !error.isEmpty()) {
        complain("fetch", error);
        writeReport(request.Report, {}, request.SaveFolder, false, error);
        return BadInput;
    }
    // What was read, before anything is fetched: the user sees a wrong column at once.
    const QString label = request.Project ? QFileInfo(request.Project->Project.RootSchematic).fileName() : parser.value(list);
    if (parser.isSet(list) || request.Project)
        print(stderr, request.List->Summary(label) + QLatin1Char('\n'));
    for (const QString &note : std::as_const(request.List->Notes))
        complain("fetch", QStringLiteral("%1: %2").arg(label, note));
    if (request.DryRun) {
        print(stdout, dryRunText(*request.List, request.Project ? &*request.Project : nullptr));
        if (request.Project && request.Link)
            for (const QString &line : ProjectBatch::ChangeLines(*request.Project, ProjectBatch::PlanDry(*request.Project, request.Links)))
                print(stdout, line + QLatin1Char('\n'));
        return AllThere;
    }

    return runBatch(app, request);
}

int RunSearchCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Searches the datasheet site for PART and prints each result as one tab-separated line:\n"
        "number, part number, description, link.\n"
        "\n"
        "Exit status: 0 results printed; 1 no results or the site failed (the reason on standard\n"
        "error); 2 bad input (a name shorter than 3 characters, a bad option)."));
    parser.addOption(dataDirOption);
    parser.addPositionalArgument(QStringLiteral("PART"), QStringLiteral("The part name, as typed in the window."));
    if (const int status = parse("search", parser, commandArguments(argc, argv)); status >= 0)
        return status;
    const QStringList parts = parser.positionalArguments();
    if (parts.size() != 1) {
        complain("search", QStringLiteral("give exactly one part name (see --help)"));
        return BadInput;
    }
    if (parts.first().size() < MinSearchLength) {
        complain("search", QStringLiteral("a part name must be longer than 2 characters"));
        return BadInput;
    }
    if (!loadConfiguration("search", parser))
        return BadInput;

    QNetworkAccessManager network;
    PageRequest request(&network, SearchPageUrl(parts.first()));
    QObject::connect(&request, &PageRequest::Finished, &app, &QCoreApplication::quit);
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &app, [&app] { app.exit(Interrupted); });
    if (const int status = app.exec(); status != 0)
        return status;
    const PageRequest::Answer &outcome = request.Result();
    if (!outcome.Failure.isEmpty()) {
        complain("search", QStringLiteral("the site failed: ") + outcome.Failure);
        return SomeMissing;
    }
    const QList<SearchRow> rows = ParseAllRows(outcome.Text);
    auto cell = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')); };
    QString out;
    for (const SearchRow &row : rows)
        out += QStringLiteral("%1\t%2\t%3\t%4\n").arg(row.Number).arg(cell(row.PartNo), cell(row.Description), cell(row.Url));
    print(stdout, out);
    if (rows.isEmpty()) {
        complain("search", QStringLiteral("no results for %1").arg(parts.first()));
        return SomeMissing;
    }
    return AllThere;
}
