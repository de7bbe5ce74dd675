#include "cmdsupport.h"
#include "commandline.h"
#include "commands.h"
#include "download/pdfchecker.h"
#include "kicad/kicadproject.h"
#include "library/libraryrank.h"
#include "download/partfile.h"
#include "services/appconfig.h"
#include "services/busprobe.h"
#include "services/codepage.h"
#include "services/datapaths.h"
#include "services/translations.h"
#include "services/ui/appstyle.h"
#include "services/ui/desktopopener.h"
#include "services/ui/msgboxex.h"
#include "shell/settingsfile.h"
#include "shell/terminationwatcher.h"
#include "batch/ui/batchcontroller.h"
#include "shell/windowstate.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/sitedialog.h"
#include "shell/ui/tabcontrol.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <string_view>

namespace {
// Renders each of the five pages to <dir>/page-<index>.png, for looking at the window
// without a display.
void saveScreenshots(frmMain &window, const QString &dir)
{
    // The pages show the lists as loaded.
    while (!window.LoadDone())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QDir().mkpath(dir);
    const char *names[] = {"search", "download", "history", "report", "option", "library"};
    for (int i = 0; i < window.TControlShow->Count(); ++i) {
        window.SelectPage(i);
        QApplication::processEvents();
        window.grab().save(QDir(dir).filePath(QStringLiteral("page-%1-%2.png").arg(i).arg(QLatin1String(names[i]))));
    }
    // The datasheet site's dialog, as the Option page opens it.
    SiteDialog site(DataPaths::ConfigFile(), QStringLiteral("LM317"), &window);
    site.show();
    QApplication::processEvents();
    site.grab().save(QDir(dir).filePath(QStringLiteral("dialog-site.png")));
    site.hide();
}

// Empty: the size the window opened with.
bool sizeForScreenshots(frmMain &window, const QString &size)
{
    if (size.isEmpty())
        return true;
    if (size == QLatin1String("maximized")) {
        window.showMaximized();
    } else {
        const QStringList parts = size.split(QLatin1Char('x'));
        bool okWidth = false, okHeight = false;
        const int width = parts.value(0).toInt(&okWidth), height = parts.value(1).toInt(&okHeight);
        if (parts.size() != 2 || !okWidth || !okHeight || width <= 0 || height <= 0)
            return false;
        window.resize(width, height);
    }
    // The new size reaches the layout through the event loop.
    QApplication::processEvents();
    return true;
}
} // namespace

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vellumar"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.0.%3")
                                                .arg(VELLUMAR_VERSION_MAJOR)
                                                .arg(VELLUMAR_VERSION_MINOR)
                                                .arg(VELLUMAR_VERSION_REVISION));
}

namespace {
// Qt's own options of a window program (QGuiApplication and QApplication take them from argv):
// accepted here so the window's parser, which runs before them, does not refuse them.
void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
                             "stylesheet", "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon",
                             "icon", "session", "name"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "nograb", "dograb", "widgetcount"}) {
        QCommandLineOption option{QString::fromLatin1(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString windowDescription()
{
    QString text = QStringLiteral(
        "Finds and fetches component datasheets. Without a command, opens the window; with FILE (a parts\n"
        "list or a KiCad project), the window asks whether to fetch its parts, as for a file dropped on it.\n"
        "\n"
        "Commands (\"vellumar COMMAND --help\" tells more; options may stand before or after the command):");
    for (const CommandLine::Command &command : CommandLine::Commands())
        text += QStringLiteral("\n  %1  %2").arg(QString::fromLatin1(command.Name).leftJustified(7), QLatin1String(command.Summary));
    return text;
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    LibraryRank::ConfigureSqlite(); // before any connection
    // Downloaded PDFs are checked by this program in child processes, never in this one.
    PdfChecker::UseThisProgram();
    if (argc > 1) {
        const std::string_view first(argv[1]);
        if (first == "--index-worker")
            return RunIndexWorker(argc, argv);
        if (first == "--preview-worker")
            return RunPreviewCommand(argc, argv);
        if (first == "--check-worker")
            return RunCheckWorker(argc, argv);
    }
    // A window-less command, wherever it stands among the options: it never touches the display.
    if (const int at = CommandLine::FirstWordAt(argc, argv); at > 0) {
        if (const CommandLine::Command *command = CommandLine::FindCommand(QString::fromLocal8Bit(argv[at]))) {
            QList<char *> args = CommandLine::CommandFirst(argc, argv, at);
            return command->Run(int(args.size()) - 1, args.data());
        }
    }

    // The window's options are read before the window's application exists, so --help, --version
    // and every mistake are answered without a display.
    SetApplicationIdentity();
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // Qt's -platform and kin
    parser.setApplicationDescription(windowDescription());
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep Set.ini, History.log and Config.ini in <dir>."),
                                     QStringLiteral("dir"));
    const QCommandLineOption screenshots(QStringLiteral("screenshot"),
                                         QStringLiteral("Render each page to <dir>/page-N-NAME.png and quit."),
                                         QStringLiteral("dir"));
    const QCommandLineOption screenshotSize(QStringLiteral("screenshot-size"),
                                            QStringLiteral("With --screenshot: the window's size, WIDTHxHEIGHT or \"maximized\"."),
                                            QStringLiteral("size"));
    for (const QCommandLineOption &option : {help, version, dataDir, screenshots, screenshotSize})
        parser.addOption(option);
    addQtOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A parts list or KiCad project to fetch the parts of."),
                                 QStringLiteral("[FILE]"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments)) {
        CommandSupport::Complain("", parser.errorText() + QStringLiteral(" (see vellumar --help)"));
        return 2;
    }
    if (parser.isSet(help)) {
        printOut(CommandLine::WithUsageOf(parser.helpText(), QStringLiteral("vellumar")));
        return 0;
    }
    if (parser.isSet(version)) {
        printOut(CommandLine::VersionText());
        return 0;
    }
    // A word that names no file is a mistyped command, not a list to open.
    QString listFile;
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        listFile = files.first();
        if (!QFileInfo::exists(listFile)) {
            const bool word = !listFile.contains(QLatin1Char('/')) && !listFile.contains(QLatin1Char('.'))
                && !listFile.contains(QDir::separator());
            CommandSupport::Complain("", word ? CommandLine::UnknownCommandText(listFile)
                                              : QStringLiteral("%1: no such file").arg(listFile));
            return 2;
        }
        // A KiCad project (its .kicad_pro, .pro or folder) is fetched from its root schematic.
        const bool schematic = listFile.endsWith(QLatin1String(".kicad_sch"), Qt::CaseInsensitive)
            || listFile.endsWith(QLatin1String(".sch"), Qt::CaseInsensitive);
        if (KicadProjectReader::NamesProject(listFile) && !schematic) {
            if (const Outcome<KicadProject> project = KicadProjectReader::Open(listFile); project)
                listFile = project->RootSchematic;
            else
                CommandSupport::Complain("", project.reason());
        }
        // Told on the terminal too: the window's box may be on a screen the shell user is not at.
        if (const Outcome<PartsList> list = PartsListReader::ReadFile(listFile); !list)
            CommandSupport::Complain("", list.reason());
        for (const QString &other : files.mid(1))
            CommandSupport::Complain("", QStringLiteral("%1: one parts list at a time; this one is left").arg(other));
    }

    // Qt's own calls to a session bus that takes the connection and never answers would hold
    // the window back for ever: such a bus is left out before Qt looks for it.
    for (const QString &line : BusProbe::TurnOffSilentBuses(std::chrono::seconds(2)))
        std::fprintf(stderr, "Vellumar: %s\n", line.toLocal8Bit().constData());

    QApplication app(argc, argv);
    UseAppStyle();
    QGuiApplication::setDesktopFileName(QStringLiteral(VELLUMAR_APP_ID));

    // SIGTERM (logout, shutdown), SIGINT and SIGHUP close the window as its close box does:
    // Set.ini written, the download tasks' part files removed as they are destroyed. Leaving
    // every event loop also ends a message box or a page fetch that is waiting.
    // When the event loop does not take a signal up in time, the watchdog ends the program from
    // what it knows: Set.ini as the window last showed it, no part file left behind.
    TerminationWatcher termination(
        [] {
            std::fputs("Vellumar: the window did not answer the termination signal; ending without it\n", stderr);
            (void)WriteLastKnownSettings();
            RemoveLivePartFiles();
        },
        TerminationWatcher::DefaultAnswerTime, TerminationWatcher::DefaultEndTime);
    frmMain *shown = nullptr;
    bool terminated = false;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app, [&shown, &terminated] {
        terminated = true;
        if (shown && !shown->Ended())
            shown->CloseNow();
        QCoreApplication::exit(0);
    });

    if (const Outcome<QString> folder = CommandSupport::InitDataFolder("", parser.value(dataDir)); !folder) {
        CommandSupport::Complain("", folder.reason());
        return 2;
    }
    // A file that cannot be opened leaves the defaults, and says so.
    const auto load = [] {
        Outcome<AppConfig::Loaded> loaded = AppConfig::Load(DataPaths::ConfigFile());
        if (!loaded)
            return std::pair{AppConfig::Loaded{AppConfig::Defaults(), {}}, loaded.reason()};
        return std::pair{std::move(*loaded), QString()};
    };
    auto [loaded, configError] = load();
    // The user's choice, the administrator's default or the system's language; empty: no
    // translator, the built-in texts. The problems are read again to be in that language.
    const QString language =
        Translations::Choose(ReadWindowState(DataPaths::WindowFile()).Language, loaded.Config.Language, QLocale::system());
    if (!language.isEmpty() && Translations::Install(language) && !loaded.Problems.isEmpty())
        std::tie(loaded, configError) = load();
    const AppConfig &config = loaded.Config;
    AppConfig::SetCurrent(config);
    CodePage::Select(config.CodePage);
    if (!configError.isEmpty())
        MsgBoxEx(configError, MsgBox::Error);
    // Every problem in one box: the administrator mends them all at once.
    if (!loaded.Problems.isEmpty())
        MsgBoxEx(ConfigProblemsText(loaded.Problems), MsgBox::OkOnly | MsgBox::WarningIcon);
    if (terminated)
        return 0;

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Files open through xdg-open, watched: a missing or failing viewer is told, not only
    // written on the terminal.
    DesktopOpener opener;
    opener.Install();
#endif
    frmMain window(QCoreApplication::applicationFilePath());
    shown = &window;
    // The session's end (and any other way out of the event loop) closes it the same way.
    auto closeAsTheCloseBox = [&window] {
        if (!window.Ended())
            window.CloseNow();
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [closeAsTheCloseBox](QSessionManager &) {
        closeAsTheCloseBox();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, closeAsTheCloseBox);
    window.Load();
    if (window.Ended() || terminated)
        return 0;
    if (!listFile.isEmpty() && !parser.isSet(screenshots)) {
        // After the window is up, as a drop's question comes after the drop.
        QTimer::singleShot(0, &window, [&window, listFile] { window.Batch().OfferFile(listFile); });
    }
    if (parser.isSet(screenshots)) {
        if (!sizeForScreenshots(window, parser.value(screenshotSize))) {
            fprintf(stderr, "--screenshot-size: WIDTHxHEIGHT or maximized\n");
            return 2;
        }
        saveScreenshots(window, parser.value(screenshots));
        return 0;
    }
    return app.exec();
}
