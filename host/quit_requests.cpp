#include "host/quit_requests.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirva::host {

namespace {

Q_LOGGING_CATEGORY(lcQuit, "lirva.host.quit")

constexpr std::array<int, 2> kQuitSignals{SIGTERM, SIGINT};

// The write end of the socket pair, read by the handler: set before the
// handlers are installed and cleared only after they are restored.
volatile std::sig_atomic_t signalWriteFd = -1;
std::array<struct sigaction, kQuitSignals.size()> previousActions{};

extern "C" void onQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: a full pipe already holds a request to quit.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitRequests::QuitRequests(QObject *parent) : QObject(parent) {}

QuitRequests::~QuitRequests() {
    restoreSignals();
}

bool QuitRequests::watchSignals() {
    if (m_signalRead >= 0 || signalWriteFd >= 0) {
        return false;
    }
    std::array<int, 2> pair{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()) != 0) {
        qCWarning(lcQuit) << "cannot watch for quit signals: no socket pair:" << errno;
        return false;
    }
    m_signalRead = pair[0];
    signalWriteFd = pair[1];
    m_signalNotifier = new QSocketNotifier(m_signalRead, QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &QuitRequests::readSignals);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; the second signal of a kind finds the
    // default action back.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        ::sigaction(kQuitSignals[i], &action, &previousActions[i]);
    }
    return true;
}

void QuitRequests::restoreSignals() {
    if (m_signalRead < 0) {
        return;
    }
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        ::sigaction(kQuitSignals[i], &previousActions[i], nullptr);
    }
    delete m_signalNotifier;
    m_signalNotifier = nullptr;
    ::close(signalWriteFd);
    signalWriteFd = -1;
    ::close(m_signalRead);
    m_signalRead = -1;
}

void QuitRequests::readSignals() {
    std::array<unsigned char, 16> bytes{};
    int last = 0;
    for (;;) {
        const ssize_t count = ::read(m_signalRead, bytes.data(), bytes.size());
        if (count <= 0) {
            break;
        }
        last = bytes[static_cast<std::size_t>(count - 1)];
    }
    if (last != 0) {
        qCInfo(lcQuit) << "quitting on signal" << last;
        emit quitRequested(last);
    }
}

void QuitRequests::watchStandardInputEnd() {
    if (m_inputNotifier != nullptr) {
        return;
    }
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
        qCWarning(lcQuit) << "cannot watch standard input:" << errno;
        return;
    }
    m_inputNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_inputNotifier, &QSocketNotifier::activated, this, &QuitRequests::readStandardInput);
}

void QuitRequests::readStandardInput() {
    std::array<char, 256> discarded{};
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, discarded.data(), discarded.size());
        if (count > 0) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        // The end, or an input that can no longer be read: either way
        // nobody is there to keep us running.
        m_inputNotifier->setEnabled(false);
        qCInfo(lcQuit) << "quitting: standard input has ended";
        emit quitRequested(0);
        return;
    }
}

} // namespace lirva::host
