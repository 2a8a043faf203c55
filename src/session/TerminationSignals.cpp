#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <thread>

#include <poll.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
// Kept open for the whole run: the watchdog may still be waiting on it at the end.
int watchdogEnds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe here; a full pipe already holds a request to end.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    [[maybe_unused]] const ssize_t armed = ::write(watchdogEnds[1], &number, 1);
    errno = saved;
}

// A user thread stuck in a read (a hung mount, a device) never comes back to the event
// loop; the settings are written atomically, so ending without the usual road loses
// nothing that was saved.
void watchdog() {
    unsigned char number = 0;
    ssize_t n;
    do
        n = ::read(watchdogEnds[0], &number, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1)
        return;
    ::poll(nullptr, 0, WatchdogDelayMs);
    ::_exit(128 + number);
}

bool startWatchdog() {
    if (watchdogEnds[0] >= 0)
        return true;
    if (::pipe2(watchdogEnds, O_CLOEXEC) != 0)
        return false;
    ::fcntl(watchdogEnds[1], F_SETFL, O_NONBLOCK);
    std::thread(watchdog).detach();
    return true;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("Quilma: Signale");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1)
            emit terminationRequested(number);
    });
    // Started before the signals are blocked here, the watchdog (and Qt's own threads)
    // take them, so they are handled even while this thread is stuck in the kernel.
    if (!startWatchdog())
        std::perror("Quilma: Signale");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : Handled) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&handled, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &handled, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : Handled) {
        std::signal(signal, SIG_DFL);
        sigaddset(&handled, signal);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace platform
