#include "busprobe.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace BusProbe {
namespace {
using Clock = std::chrono::steady_clock;

// "unix:path=/run/user/1000/bus,guid=..." -> the value of `key`, %-escapes undone.
QByteArray addressValue(const QByteArray &entry, const QByteArray &key)
{
    const qsizetype colon = entry.indexOf(':');
    for (const QByteArray &pair : entry.mid(colon + 1).split(',')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0 && pair.left(eq) == key)
            return QByteArray::fromPercentEncoding(pair.mid(eq + 1));
    }
    return {};
}

#ifdef Q_OS_UNIX
// The method call every client makes first; its answer shows the bus at work, not only its
// socket. Little-endian, serial 1, no body.
QByteArray helloCall()
{
    QByteArray m;
    auto pad = [&m](int to) { while (m.size() % to) m.append('\0'); };
    auto u32 = [&m](quint32 v) { for (int i = 0; i < 4; ++i) m.append(char((v >> (8 * i)) & 0xff)); };
    auto field = [&](char code, char type, const QByteArray &text) {
        pad(8);
        m.append(code);
        m.append('\1');
        m.append(type);
        m.append('\0');
        pad(4);
        u32(quint32(text.size()));
        m.append(text);
        m.append('\0');
    };
    m.append("l\1\0\1", 4); // little-endian, method call, no flags, protocol 1
    u32(0);                 // body length
    u32(1);                 // serial
    u32(0);                 // header fields' length, filled in below
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    field(6, 's', "org.freedesktop.DBus");
    const quint32 fields = quint32(m.size() - 16);
    for (int i = 0; i < 4; ++i)
        m[12 + i] = char((fields >> (8 * i)) & 0xff);
    pad(8);
    return m;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when the time ran out.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true; // let the next call report it
    }
}

enum class Step { Answered, Silent, Gone };

Step sendAll(int fd, const QByteArray &bytes, Clock::time_point deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Step::Silent;
        } else {
            return Step::Gone;
        }
    }
    return Step::Answered;
}

// Reads until `enough` says the bytes are a whole answer, the peer goes, or time runs out.
template <class Enough>
Step readAnswer(int fd, Clock::time_point deadline, Enough enough)
{
    QByteArray got;
    for (;;) {
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            got.append(buffer, n);
            if (enough(got))
                return Step::Answered;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLIN, deadline))
                return Step::Silent;
        } else {
            return Step::Gone;
        }
    }
}

// Connected to a server that then says nothing in time: the one case that would hang a client.
bool unixAnswers(const QByteArray &path, bool abstract, Clock::time_point deadline)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    if (path.isEmpty() || path.size() + offset >= qsizetype(sizeof addr.sun_path))
        return true;
    std::memcpy(addr.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), length) != 0) {
        if (errno != EAGAIN && errno != EINPROGRESS)
            return true; // nobody there: a client fails at once too
        // The server's queue is full: it takes no connection while it does not accept.
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return true;
    }

    const QByteArray uid = QByteArray::number(::geteuid()).toHex();
    if (const Step s = sendAll(fd, QByteArray("\0AUTH EXTERNAL ", 15) + uid + "\r\n", deadline); s != Step::Answered)
        return s == Step::Gone;
    QByteArray authReply;
    const Step auth = readAnswer(fd, deadline, [&authReply](const QByteArray &got) {
        authReply = got;
        return got.contains("\r\n");
    });
    if (auth != Step::Answered)
        return auth == Step::Gone;
    if (!authReply.startsWith("OK "))
        return true; // refused: a client gives up at once
    if (const Step s = sendAll(fd, "BEGIN\r\n" + helloCall(), deadline); s != Step::Answered)
        return s == Step::Gone;
    // Any bytes of the answer will do: a bus that sends them is at work.
    const Step hello = readAnswer(fd, deadline, [](const QByteArray &got) { return !got.isEmpty(); });
    return hello != Step::Silent;
}
#endif
} // namespace

bool Answers(const QByteArray &address, std::chrono::milliseconds limit)
{
#ifdef Q_OS_UNIX
    const Clock::time_point deadline = Clock::now() + limit;
    // A client takes the first entry it can connect to; so does the probe.
    for (const QByteArray &entry : address.split(';')) {
        if (entry.startsWith("unix:")) {
            const QByteArray path = addressValue(entry, "path");
            const QByteArray abstract = addressValue(entry, "abstract");
            if (path.isEmpty() && abstract.isEmpty())
                continue;
            return unixAnswers(path.isEmpty() ? abstract : path, path.isEmpty(), deadline);
        }
    }
#else
    Q_UNUSED(address);
    Q_UNUSED(limit);
#endif
    return true;
}

QByteArray SessionBusAddress()
{
    const QByteArray set = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!set.isEmpty())
        return set;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString bus = QDir(runtime).filePath(QStringLiteral("bus"));
    if (!QFileInfo::exists(bus))
        return {};
    return "unix:path=" + QFile::encodeName(bus).toPercentEncoding("/");
}

QStringList TurnOffSilentBuses(std::chrono::milliseconds limit)
{
    QStringList off;
    const QByteArray session = SessionBusAddress();
    if (!session.isEmpty() && !Answers(session, limit)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", NoBusAddress);
        // Without the session bus the bridge must not go looking for the accessibility bus.
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        off.append(QStringLiteral("The session bus (%1) does not answer: running without it "
                                  "(no desktop notifications, no screen reader).")
                       .arg(QString::fromLocal8Bit(session)));
    }
    const QByteArray accessibility = qgetenv("AT_SPI_BUS_ADDRESS");
    if (!accessibility.isEmpty() && !Answers(accessibility, limit)) {
        qputenv("AT_SPI_BUS_ADDRESS", NoBusAddress);
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        off.append(QStringLiteral("The accessibility bus (%1) does not answer: running without it (no screen reader).")
                       .arg(QString::fromLocal8Bit(accessibility)));
    }
    return off;
}

} // namespace BusProbe
