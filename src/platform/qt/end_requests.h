// The system's requests that the program end, served on the main thread:
// SIGTERM (a shut-down, a kill), SIGHUP (the terminal it was started from
// closed) and SIGINT (Ctrl-C in that terminal). Their default action ends
// the program on the spot, with whatever the machine was doing still on:
// a handler only notes the signal, and the event loop (or the pump of work
// that runs) calls `onEnd` with it, so the program can stop the machine and
// end as it chooses. A second request before the program has ended ends it
// at once, as the signal would have: an end that hangs can still be forced.
// SIGPIPE (a pipe closed under its standard error) is ignored meanwhile.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class CEndRequests : public QObject {
public:
    explicit CEndRequests(std::function<void(int signal)> onEnd);
    // The signals' default actions come back.
    ~CEndRequests() override;
    CEndRequests(const CEndRequests&) = delete;
    CEndRequests& operator=(const CEndRequests&) = delete;

    // Whether the handlers are in place (a pipe could be made).
    bool Installed() const { return m_Notifier != nullptr; }

private:
    void Serve();

    std::function<void(int)> m_OnEnd;
    QSocketNotifier* m_Notifier = nullptr;
};
