#include "commands.h"
#include "cmdsupport.h"
#include "commandline.h"
#include "download/pdfcheck.h"

#include "library/extractworker.h"
#include "library/folderstamp.h"
#include "library/libraryfolders.h"
#include "library/libraryindex.h"
#include "library/libraryindexer.h"
#include "library/libraryreader.h"
#include "library/pagepreview.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro, Clang by __has_feature. The latter is tested in
// a nested #if because a preprocessor without it could not parse the call.
#define WORKER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORKER_UNDER_ASAN 1
#endif
#endif

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace {
// The same scheme as grep: 0 found, 1 nothing found, 2 trouble. ExitUsage also stands for an
// unwritable data folder and an index that cannot be opened.
constexpr int ExitMatches = 0;
constexpr int ExitNone = 1;
constexpr int ExitUsage = 2;

void printTo(std::FILE *stream, const QString &text) { CommandSupport::Print(stream, text); }

// "3" for a page, or the field the words were found in.
QString fieldOf(const LibraryResult &result)
{
    switch (result.Field) {
    case LibraryField::Name:
        return QStringLiteral("name");
    case LibraryField::Site:
        return QStringLiteral("site description");
    case LibraryField::Page:
        break;
    }
    return QString::number(result.Page);
}

QString shownPath(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// A tab or line break inside a name would split the line's columns.
QString cell(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n')
            c = u'?';
    return text;
}

void printLines(const QList<LibraryResult> &results)
{
    for (const LibraryResult &result : results) {
        QString line = QStringLiteral("%1\t%2\t%3").arg(cell(shownPath(result.Path)), fieldOf(result),
                                                       cell(result.Snippet.Marked(u"[", u"]")));
        if (!result.AlsoAt.isEmpty()) {
            QStringList others;
            for (const QString &other : result.AlsoAt)
                others.append(cell(shownPath(other)));
            line += QStringLiteral("\talso at ") + others.join(QLatin1String("; "));
        }
        printTo(stdout, line + QLatin1Char('\n'));
    }
}

// One array of objects; QJsonDocument escapes what JSON requires, control characters included.
void printJson(const QList<LibraryResult> &results)
{
    QJsonArray array;
    for (const LibraryResult &result : results) {
        QJsonObject object{
            {QStringLiteral("path"), shownPath(result.Path)},
            {QStringLiteral("page"), result.Page},
            {QStringLiteral("field"), result.Field == LibraryField::Page ? QStringLiteral("page") : fieldOf(result)},
            {QStringLiteral("snippet"), result.Snippet.Text},
            {QStringLiteral("score"), -result.Score},
        };
        QJsonArray others;
        for (const QString &other : result.AlsoAt)
            others.append(shownPath(other));
        object.insert(QStringLiteral("also_at"), others);
        if (!result.Nearest.isEmpty())
            object.insert(QStringLiteral("nearest"), result.Nearest);
        array.append(object);
    }
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
}

// Creates a real file rather than reading permission bits, which do not tell about read-only
// mounts, for example. The probe is deleted when it goes out of scope.
bool usableFolder(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vellumar-probe-XXXXXX")));
    return QFileInfo(folder).isDir() && probe.open();
}

// Brings the index up to date, progress on standard error, at most twice a second. True when
// it ended up to date; `written` false when the index could not be written (the reason is on
// standard error).
bool updateIndex(const QStringList &folders, bool *written)
{
    bool upToDate = false;
    // No read-through check: it would cost every run a second per gigabyte of index.
    LibraryIndexer::Options options;
    options.Database = LibraryDatabaseFile();
    options.CheckWholeDatabase = false;
    options.History = DataPaths::HistoryFile();
    LibraryIndexer indexer(options);
    QEventLoop loop;
    QElapsedTimer shown;
    QObject::connect(&indexer, &LibraryIndexer::Progress, &indexer, [&shown](int done, int total) {
        if (done < total && shown.isValid() && shown.elapsed() < 500)
            return;
        shown.start();
        printTo(stderr, LibraryIndexer::ProgressText(done, total) + QLatin1Char('\n'));
        std::fflush(stderr);
    });
    QObject::connect(&indexer, &LibraryIndexer::WriteFailed, &indexer, [written] { *written = false; });
    QObject::connect(&indexer, &LibraryIndexer::Rebuilt, &indexer,
                     [](const QString &why) { printTo(stderr, QStringLiteral("vellumar find: %1\n").arg(why)); });
    QObject::connect(&indexer, &LibraryIndexer::Finished, &loop, [&loop, &upToDate](const Outcome<void> &pass) {
        if (!pass)
            printTo(stderr, QStringLiteral("vellumar find: %1\n").arg(pass.reason()));
        upToDate = pass.ok();
        loop.quit();
    });
    indexer.SetFolders(folders);
    loop.exec();
    return upToDate;
}

// Looks through the folders (the save folder and the project folders the library holds) only
// when a quick look says they or the index changed, a day has passed, or `refresh` asks for it:
// a query over a large folder costs the query alone. False when the index could not be written.
bool updateIndexIfChanged(const QString &folder, bool refresh)
{
    bool written = true;
    const QString database = LibraryDatabaseFile();
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList folders = LibraryFolders::All(clean, LibraryFolders::Read(database));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const std::optional<FolderStamp> kept = refresh ? std::nullopt : FolderStamp::Read(database);
    // Taken before the look: a file that comes during it makes the next query look again.
    FolderStamp stamp = folders.size() > 1 ? FolderStamp::Take(folders, database) : FolderStamp::Take(clean, database);
    if (kept && kept->StillHolds(stamp, now))
        return written;
    if (!updateIndex(folders, &written))
        return written;
    stamp.IndexTime = FolderStamp::IndexTimeOf(database);
    stamp.CheckedAt = now;
    stamp.Write(database); // without it the next query looks through the folder again
    return written;
}
} // namespace

// vellumar find [--data-dir DIR] [--save-dir DIR] QUERY. Read by hand rather than with
// QCommandLineParser, since "-word" (exclude a word) belongs to the query, not to the options.
int RunFindCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SetApplicationIdentity();
    QString dataDir;
    QString saveDir;
    bool saveDirSet = false;
    bool refresh = false;
    bool json = false;
    QStringList words;
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto value = [&](const QString &option, QString *into) {
            if (argument == option && i + 1 < arguments.size()) {
                *into = arguments[++i];
                return true;
            }
            if (argument.startsWith(option + QLatin1Char('='))) {
                *into = argument.mid(option.size() + 1);
                return true;
            }
            return false;
        };
        if (argument == QLatin1String("--")) {
            words += arguments.mid(i + 1);
            break;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            printTo(stdout, QStringLiteral(
                "Usage: vellumar find [options] QUERY\n"
                "Finds the datasheets of the save folder and of the KiCad project folders fetched\n"
                "into (see the Library page) by the words inside them, their file names and what\n"
                "the site said of them: words, \"quoted phrases\", prefix* and -word to exclude.\n"
                "Brings the library up to date first (progress on standard error), then prints\n"
                "one line per file, best first, tab-separated: path; where the words were found\n"
                "(the page number, \"name\" or \"site description\"); snippet; and for a file\n"
                "whose bytes are also in other files, \"also at\" and their paths. The folders are\n"
                "looked through when files came or went, once a day, and with --refresh; a part\n"
                "number that finds nothing is tried shorter (\"nearest: LM317\" on standard error).\n"
                "\n"
                "Exit status: 0 matches printed; 1 no matches; 2 bad input or the library failed.\n"
                "\n"
                "Options:\n"
                "  --data-dir <dir>  Use Library.db, Set.ini and Config.ini in <dir>.\n"
                "  --save-dir <dir>  Search the datasheets in <dir> (default: the window's save\n"
                "                    folder from Set.ini, else the Desktop).\n"
                "  --refresh         Look through the whole folder first.\n"
                "  --json            Print one JSON array instead: for each file its path, page,\n"
                "                    field (\"page\", \"name\" or \"site description\"), snippet,\n"
                "                    score (higher is better) and also_at (the other paths).\n"
                "  -h, --help        Show this help.\n"
                "  -v, --version     Show the version.\n"
                "  --                The rest is the query, also words starting with -.\n"
                "\n"
                "Arguments:\n"
                "  QUERY             The words to find.\n"));
            return ExitMatches;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            printTo(stdout, CommandLine::VersionText());
            return ExitMatches;
        }
        if (argument == QLatin1String("--refresh")) {
            refresh = true;
            continue;
        }
        if (argument == QLatin1String("--json")) {
            json = true;
            continue;
        }
        if (value(QStringLiteral("--data-dir"), &dataDir))
            continue;
        if (value(QStringLiteral("--save-dir"), &saveDir)) {
            saveDirSet = true;
            continue;
        }
        words.append(argument);
    }

    const QString text = words.join(QLatin1Char(' '));
    if (IsBlankQuery(text)) {
        printTo(stderr, QStringLiteral("vellumar find: give the words to find, e.g. vellumar find \"low dropout\" 1.5A\n"));
        return ExitUsage;
    }
    const Outcome<QString> folder = CommandSupport::InitDataFolder("find", dataDir);
    if (!folder) {
        CommandSupport::Complain("find", folder.reason());
        return ExitUsage;
    }
    const QString data = *folder;
    for (const QString &problem : CommandSupport::DataFileProblems())
        CommandSupport::Complain("find", problem);
    if (!usableFolder(data)) {
        printTo(stderr, QStringLiteral("vellumar find: the data folder %1 cannot be written\n").arg(QDir::toNativeSeparators(data)));
        return ExitUsage;
    }
    // What the index holds is still searched; the status says it is not up to date.
    const bool written = updateIndexIfChanged(saveDirSet ? saveDir : WindowSaveFolder(), refresh);

    LibraryReader reader(LibraryDatabaseFile());
    if (const Outcome<void> opened = reader.Open(); !opened) {
        if (written) // otherwise the indexer has said why already
            printTo(stderr, QStringLiteral("vellumar find: %1\n").arg(opened.reason()));
        return ExitUsage;
    }
    Outcome<QList<LibraryResult>> found = reader.Search(LibraryQuery::Parse(text));
    const QList<LibraryResult> results = found ? std::move(*found) : QList<LibraryResult>{};
    if (!results.isEmpty() && !results.first().Nearest.isEmpty()) // on its own stream: the lines stay one per hit
        printTo(stderr, QStringLiteral("nearest: %1\n").arg(results.first().Nearest));
    if (json)
        printJson(results);
    else
        printLines(results);
    std::fflush(stdout);
    if (!written)
        return ExitUsage;
    return results.isEmpty() ? ExitNone : ExitMatches;
}

namespace {
// A child that reads PDFs ends with the program that started it, and a runaway PDF cannot take
// the machine's memory.
void confineWorker()
{
#ifdef Q_OS_LINUX
    // The kernel sends SIGKILL when the parent ends, so no worker stays behind after a crash of
    // the program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifndef WORKER_UNDER_ASAN // its shadow memory needs the address space
    // 3 shifted by 30 is 3 GiB, or 3221225472 bytes. The cast comes first because the result does
    // not fit a 32-bit int. Allocations beyond the limit fail in this process alone.
    const rlim_t limit = rlim_t(3) << 30;
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
#endif
#endif
}
} // namespace

// The limits have to be set before the first PDF is opened.
int RunIndexWorker(int, char *[])
{
    confineWorker();
    return ExtractWorker::Run();
}

int RunPreviewCommand(int argc, char *argv[])
{
    confineWorker();
    return RunPreviewWorker(argc, argv);
}

int RunCheckWorker(int, char *[])
{
    confineWorker();
    return PdfCheck::RunWorker();
}
