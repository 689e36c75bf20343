#include "platform/qt/end_requests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes the signal's number to; the notifier reads it
// on the main thread. A handler may only touch what is safe in it: the
// write, and the flag.
int s_Pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_Requested = 0;
// What each signal did before, given back at the end.
struct sigaction s_Before[std::size(kEndSignals)];
bool s_Taken[std::size(kEndSignals)] = {};
void (*s_PipeBefore)(int) = SIG_DFL;

void OnEndSignal(int signal)
{
    if (s_Requested) {
        // Asked again before the first was carried out: ended as asked.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_Requested = signal;
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(s_Pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

CEndRequests::CEndRequests(std::function<void(int)> onEnd) : m_OnEnd(std::move(onEnd))
{
    if (pipe2(s_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_Pipe[0] = s_Pipe[1] = -1;
        return;
    }
    s_Requested = 0;
    m_Notifier = new QSocketNotifier(s_Pipe[0], QSocketNotifier::Read, this);
    connect(m_Notifier, &QSocketNotifier::activated, this, [this] { Serve(); });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A pipe closed under the program's standard error (a log reader that
    // went away) is no request to end: its default action would end the
    // program with the machine running. The write then fails, and nothing
    // depends on it.
    s_PipeBefore = std::signal(SIGPIPE, SIG_IGN);
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        // A signal the program was started to ignore stays ignored: under
        // nohup the terminal's hang-up is not meant to end it.
        s_Taken[i] = sigaction(kEndSignals[i], nullptr, &s_Before[i]) == 0 &&
                     s_Before[i].sa_handler != SIG_IGN &&
                     sigaction(kEndSignals[i], &action, nullptr) == 0;
    }
}

CEndRequests::~CEndRequests()
{
    if (!m_Notifier)
        return;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
        if (s_Taken[i]) {
            sigaction(kEndSignals[i], &s_Before[i], nullptr);
            s_Taken[i] = false;
        }
    std::signal(SIGPIPE, s_PipeBefore);
    delete m_Notifier;
    m_Notifier = nullptr;
    close(s_Pipe[0]);
    close(s_Pipe[1]);
    s_Pipe[0] = s_Pipe[1] = -1;
}

void CEndRequests::Serve()
{
    char byte = 0;
    while (read(s_Pipe[0], &byte, 1) == 1) {
    }
    if (const int signal = s_Requested; signal && m_OnEnd)
        m_OnEnd(signal);
}
