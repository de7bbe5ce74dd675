// A parts list of many small datasheets (1,000 of 20 KB) and one of larger ones (500 of 1 MB)
// through the batch engine (search, match, part page, PDF host page, PDF, History.log record),
// against curl making the same four requests per part, ten at a time, in the same run. The site
// is a server of this benchmark's own in a separate process: pages from memory, PDFs with
// sendfile(), connections kept alive, a thread per connection; its CPU time is reported beside
// each run, so it can be seen not to be the limit.
//   bench_smallfiles [--benchmark_* options]
//   bench_smallfiles --serve <parts> <KB>   (the site; started by the benchmark itself)
#include "benchsupport.h"
#include "downloadroutes.h"
#include "searchroutes.h"

#include "download/pdfchecker.h"
#include "services/appconfig.h"
#include "services/codepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {
using namespace bench;

QString partName(int i, int kb) { return QStringLiteral("VLS%1K%2").arg(kb).arg(i, 5, 10, QLatin1Char('0')); }

QStringList names(int parts, int kb)
{
    QStringList all;
    for (int i = 0; i < parts; ++i)
        all << partName(i, kb);
    return all;
}

struct Site {
    std::unordered_map<std::string, std::string> pages; // request target -> body
    int pdf = -1;                                        // every part's PDF, sent with sendfile()
    off_t pdfBytes = 0;
};

bool writeAll(int fd, const char *data, size_t size, int flags = 0)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | flags);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// HTTP/1.1 with keep-alive: requests are answered in turn until the client closes.
void serveConnection(int fd, const Site &site)
{
    std::string buffer;
    char piece[16384];
    for (;;) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::read(fd, piece, sizeof piece);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            buffer.append(piece, size_t(n));
        }
        const std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        const size_t from = head.find(' ') + 1;
        const std::string target = head.substr(from, head.find(' ', from) - from);
        const bool closeAfter = head.find("onnection: close") != std::string::npos;
        bool sent;
        if (target.rfind("/data/", 0) == 0) {
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: "
                + std::to_string(site.pdfBytes) + "\r\n\r\n";
            sent = writeAll(fd, answer.data(), answer.size(), MSG_MORE);
            off_t offset = 0;
            while (sent && offset < site.pdfBytes)
                sent = ::sendfile(fd, site.pdf, &offset, size_t(site.pdfBytes - offset)) > 0;
        } else {
            const auto it = site.pages.find(target);
            const std::string &body = it == site.pages.end() ? std::string("not found") : it->second;
            const std::string answer = std::string(it == site.pages.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK")
                + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            sent = writeAll(fd, answer.data(), answer.size());
        }
        if (!sent || closeAfter)
            break;
    }
    ::close(fd);
}

int serve(int parts, int kb)
{
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 256) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));

    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("datasheet.pdf"));
    {
        QFile pdf(pdfPath);
        if (!pdf.open(QIODevice::WriteOnly)
            || pdf.write(DownloadRoutes::LargePdf(qint64(kb) << 10, AppConfig::Defaults().SiteTitlePhrase)) < 0)
            return 1;
    }
    Site site;
    site.pdf = ::open(QFile::encodeName(pdfPath).constData(), O_RDONLY | O_CLOEXEC);
    site.pdfBytes = QFileInfo(pdfPath).size();
    const QString stated = QStringLiteral("%1 KB").arg(kb);
    for (const QString &name : names(parts, kb)) {
        const auto add = [&site](const QString &target, const QByteArray &body) {
            site.pages[target.toStdString()] = body.toStdString();
        };
        add(QStringLiteral("/view.jsp?Searchword=") + name,
            CodePage::Encode(SearchRoutes::PageHtml({{1, name, QStringLiteral("Made-up part")}}, base)));
        add(SearchRoutes::PartPagePath(name), DownloadRoutes::PartPageHtml(base + QStringLiteral("/pdfpage/") + name, stated));
        add(QStringLiteral("/pdfpage/") + name, DownloadRoutes::HostPageHtml(QStringLiteral("/data/") + name + QStringLiteral(".pdf")));
    }
    std::printf("%s\n", qPrintable(base));
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread([fd, &site] { serveConnection(fd, site); }).detach();
    }
}

// curl with the four requests of each part, as the batch makes them, ten transfers at a time.
double curlFourRequests(const QString &base, const QString &folder, const QStringList &parts)
{
    const QString config = QDir(folder).filePath(QStringLiteral("curl.cfg"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QTextStream out(&file);
    const QString null = QStringLiteral("/dev/null");
    for (const QString &name : parts) {
        const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        for (const auto &[url, to] :
             {std::pair{base + QStringLiteral("/view.jsp?Searchword=") + name, null},
              std::pair{base + SearchRoutes::PartPagePath(name), null},
              std::pair{base + QStringLiteral("/pdfpage/") + name, null},
              std::pair{base + QStringLiteral("/data/") + name + QStringLiteral(".pdf"), pdf}})
            out << "url = \"" << url << "\"\noutput = \"" << to << "\"\n";
    }
    out.flush();
    file.close();
    return TimedRun(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--parallel"),
                                            QStringLiteral("--parallel-max"), QStringLiteral("10"), QStringLiteral("-K"), config});
}

SiteProcess &siteOf(int parts, int kb)
{
    static std::unordered_map<int, std::unique_ptr<SiteProcess>> sites;
    auto &site = sites[kb];
    if (!site)
        site = std::make_unique<SiteProcess>(QStringList{QStringLiteral("--serve"), QString::number(parts), QString::number(kb)});
    return *site;
}

void SmallDatasheetsAgainstCurl(benchmark::State &state)
{
    const int parts = int(state.range(0));
    const int kb = int(state.range(1));
    SiteProcess &site = siteOf(parts, kb);
    if (site.base.isEmpty())
        return state.SkipWithError("the site did not start");
    AppConfig config = AppConfig::Defaults();
    config.SearchHostBase = site.base;
    config.PdfHostMarker = site.base.mid(7, 4);
    config.PdfHostBaseUrl = site.base;
    AppConfig::SetCurrent(config);
    PdfChecker::SetWorkerProgram(QStringLiteral(VELLUMAR_PROGRAM)); // as the program checks them
    const QStringList list = names(parts, kb);
    {
        QTemporaryDir warm; // connections, converters, the page cache: once
        QString error;
        curlFourRequests(site.base, warm.path(), list);
        FetchWithBatch(list.mid(0, 20), warm.path(), true, &error);
    }
    double ours = 0, theirs = 0, ourServer = 0, theirServer = 0;
    for (auto _ : state) {
        QTemporaryDir a, b;
        QString error;
        double cpu = CpuSeconds(site.Pid());
        const double t = FetchWithBatch(list, a.path(), true, &error);
        ourServer += CpuSeconds(site.Pid()) - cpu;
        if (t < 0)
            return state.SkipWithError(qPrintable(QStringLiteral("a part was not saved: ") + error));
        cpu = CpuSeconds(site.Pid());
        const double c = curlFourRequests(site.base, b.path(), list);
        theirServer += CpuSeconds(site.Pid()) - cpu;
        if (c < 0)
            return state.SkipWithError("curl failed");
        state.SetIterationTime(t);
        ours += t;
        theirs += c;
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["batch_s"] = benchmark::Counter(ours, avg);
    state.counters["curl_s"] = benchmark::Counter(theirs, avg);
    state.counters["ratio"] = ours / theirs;
    // The server's CPU seconds in each run: far below the run's time, it is not the limit.
    state.counters["server_cpu_batch_s"] = benchmark::Counter(ourServer, avg);
    state.counters["server_cpu_curl_s"] = benchmark::Counter(theirServer, avg);
}
// Arguments: parts, KB per PDF.
BENCHMARK(SmallDatasheetsAgainstCurl)->Args({1000, 20})->Args({500, 1024})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv) { return bench::ServeOrBenchmark(argc, argv, serve); }
