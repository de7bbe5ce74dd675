/*
 * Carries SIGINT and SIGTERM from a signal handler to the event loop, where they are emitted as
 * interrupted(). On Unix the handler writes the number into a socket pair and a notifier wakes the
 * loop; elsewhere it sets a flag that a timer polls every 100 ms. Both channels are global, so
 * only one watcher can be in use at a time.
 */
#include "interruptwatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1}; // written by the handler, read on the event loop

void onSignal(int number)
{
    // Only async-signal-safe calls here: one byte into the socket, then the default again.
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    std::signal(number, SIG_DFL);
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    // Without the pair no handler is installed, and the signals keep their former effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are restarted where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

InterruptWatcher::~InterruptWatcher()
{
    // The handlers go before the sockets are closed, so none writes to a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    for (int &fd : g_pipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

void InterruptWatcher::readSignal()
{
    char byte = 0;
    if (::read(g_pipe[1], &byte, 1) == 1)
        emit interrupted(int(byte));
}

#else
// Without a self-pipe the handler sets a flag that a short timer looks at.
namespace {
std::atomic<int> g_signal{0};
void onSignal(int number)
{
    g_signal = number;
    std::signal(number, SIG_DFL);
}
} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent), m_poll(new QTimer(this))
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &InterruptWatcher::readSignal);
    m_poll->start();
}

InterruptWatcher::~InterruptWatcher()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void InterruptWatcher::readSignal()
{
    // Reads and clears in one step, so a signal is told once.
    if (const int number = g_signal.exchange(0))
        emit interrupted(number);
}
#endif
