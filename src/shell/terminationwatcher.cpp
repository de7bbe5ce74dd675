#include "terminationwatcher.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_fds[2] = {-1, -1};   // [0] written by the handler, [1] read in the event loop
int g_watch[2] = {-1, -1}; // [0] written by the handler, [1] read by the watchdog
struct sigaction g_previous[std::size(kSignals)];

void onSignal(int)
{
    // Only async-signal-safe calls here; a full socket already holds a wake-up, so a lost byte
    // loses nothing.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_fds[0], &byte, 1);
    if (g_watch[0] >= 0)
        (void)!::write(g_watch[0], &byte, 1);
    errno = saved;
}

void drain(int fd)
{
    char bytes[64];
    while (::read(fd, bytes, sizeof(bytes)) > 0) {
    }
}
} // namespace

// Waits for a signal, then for the event loop to take it up and the program to end.
class TerminationWatcher::Watchdog {
public:
    Watchdog(std::function<void()> emergencyEnd, std::chrono::milliseconds answerTime, std::chrono::milliseconds endTime)
        : m_emergencyEnd(std::move(emergencyEnd)), m_answerTime(answerTime), m_endTime(endTime)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_watch) != 0
            || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_wake) != 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~Watchdog()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            wake();
            m_thread.join();
        }
        for (int *fd : {&g_watch[0], &g_watch[1], &m_wake[0], &m_wake[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // The event loop has taken up the signal.
    void Answered()
    {
        m_answered = true;
        wake();
    }

private:
    void wake()
    {
        const char byte = 1;
        (void)!::write(m_wake[0], &byte, 1);
    }

    void run()
    {
        std::optional<Clock::time_point> deadline;
        bool answerSeen = false;
        while (!m_stop) {
            int timeout = -1;
            if (deadline) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0)
                    break;
                timeout = int(left);
            }
            pollfd fds[2] = {{g_watch[1], POLLIN, 0}, {m_wake[1], POLLIN, 0}};
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
                return;
            if (fds[0].revents & POLLIN) {
                drain(g_watch[1]);
                if (!deadline)
                    deadline = Clock::now() + m_answerTime;
            }
            if (fds[1].revents & POLLIN)
                drain(m_wake[1]);
            if (deadline && m_answered && !answerSeen) {
                answerSeen = true;
                deadline = Clock::now() + m_endTime;
            }
        }
        if (m_stop)
            return;
        m_emergencyEnd();
        std::_Exit(0); // the window's thread is stuck: no destructor of its may run now
    }

    std::function<void()> m_emergencyEnd;
    std::chrono::milliseconds m_answerTime, m_endTime;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

TerminationWatcher::TerminationWatcher(QObject *parent) : TerminationWatcher({}, {}, {}, parent) {}

TerminationWatcher::TerminationWatcher(std::function<void()> emergencyEnd, std::chrono::milliseconds answerTime,
                                       std::chrono::milliseconds endTime, QObject *parent)
    : QObject(parent)
{
    if (g_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return; // another watcher is installed, or no socket: the signals keep their defaults
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::onReadable);
    if (emergencyEnd)
        m_watchdog = std::make_unique<Watchdog>(std::move(emergencyEnd), answerTime, endTime);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationWatcher::~TerminationWatcher()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    m_watchdog.reset();
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationWatcher::onReadable()
{
    drain(g_fds[1]);
    if (m_watchdog)
        m_watchdog->Answered();
    emit terminationRequested();
}

#else

class TerminationWatcher::Watchdog {};

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent) {}
TerminationWatcher::TerminationWatcher(std::function<void()>, std::chrono::milliseconds, std::chrono::milliseconds,
                                       QObject *parent)
    : QObject(parent)
{
}
TerminationWatcher::~TerminationWatcher() = default;
void TerminationWatcher::onReadable() {}

#endif
