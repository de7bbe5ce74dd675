#pragma once
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

// A session bus of the test's own: a dbus-daemon started by the test, ended with it. It offers no
// activatable services, so a name is there only while a test registers it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                       "<allow receive_type=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
#ifdef Q_OS_LINUX
        // A test that crashes takes its bus with it.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        while (m_daemon.waitForReadyRead(10000)) {
            m_output += m_daemon.readAllStandardOutput();
            if (m_output.contains('\n'))
                break;
        }
        m_address = QString::fromUtf8(m_output.trimmed());
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool IsUp() const { return !m_address.isEmpty(); }
    QString Address() const { return m_address; }
    QString Error() { return m_daemon.errorString() + QLatin1Char(' ') + QString::fromUtf8(m_daemon.readAllStandardError()); }

    // A connection of its own to this bus (one per role: the program, each fake service).
    QDBusConnection Connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Makes this bus the process's session bus; only works before anything in the process
    // has used QDBusConnection::sessionBus().
    void BecomeSessionBus() const { qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8()); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_output;
    QString m_address;
    QStringList m_connections;
};

#ifdef Q_OS_LINUX
// The socket of a hung session bus: it takes every connection and never answers. `answered`
// first connections are answered as far as a look at the bus goes (the handshake's greeting, then
// a byte after the client's first call): a bus that hangs only after the program looked at it.
// With greetingOnly, those connections get the greeting and nothing after it.
class SilentBus {
public:
    explicit SilentBus(int answered = 0, bool greetingOnly = false)
        : m_answered(answered), m_greetingOnly(greetingOnly)
    {
        m_path = m_dir.filePath(QStringLiteral("bus"));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_path);
        if (m_listener < 0 || path.size() >= qsizetype(sizeof addr.sun_path))
            return;
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listener, 64) != 0
            || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([this] { serve(); });
    }
    ~SilentBus()
    {
        if (m_thread.joinable()) {
            (void)!::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : m_held)
            ::close(fd);
        for (int fd : {m_listener, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    SilentBus(const SilentBus &) = delete;
    SilentBus &operator=(const SilentBus &) = delete;

    bool IsUp() const { return m_thread.joinable(); }
    QString Path() const { return m_path; }
    QByteArray Address() const { return "unix:path=" + QFile::encodeName(m_path); }
    int Connections() const { return m_connections; }

private:
    // Reads from `fd` until `marker` came or the test ends; false when it ended.
    bool readUntil(int fd, const QByteArray &marker)
    {
        QByteArray got;
        while (!got.contains(marker)) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return false;
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            got.append(buffer, n);
        }
        return true;
    }

    void serve()
    {
        for (;;) {
            pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            m_held.append(fd); // held open, never answered
            if (++m_connections > m_answered)
                continue;
            if (!readUntil(fd, "\r\n"))
                return;
            (void)!::write(fd, "OK 0123456789abcdef0123456789abcdef\r\n", 37);
            if (m_greetingOnly)
                continue;
            if (!readUntil(fd, "Hello"))
                return;
            (void)!::write(fd, "l", 1);
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_answered;
    bool m_greetingOnly;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    QList<int> m_held;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
#endif
