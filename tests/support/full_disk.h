// A full disk for the object's life. A file size limit stands in for it: a
// write past `room` bytes of a file fails as one on a full disk does. Such a
// write also raises a signal, which is counted instead of ending the process.
// Output to a regular file is limited as well, so a test that prints while a
// disk is full should print to a pipe.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class CFullDisk {
public:
    explicit CFullDisk(std::uint64_t room = 0)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_Before);
        struct rlimit full = m_Before;
        full.rlim_cur = room;
        s_Refused = 0;
        struct sigaction count {};
        count.sa_handler = [](int) { s_Refused = s_Refused + 1; };
        ::sigaction(SIGXFSZ, &count, &m_HandlerBefore);
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~CFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Before);
        ::sigaction(SIGXFSZ, &m_HandlerBefore, nullptr);
    }
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;

    // The writes refused so far.
    int Refused() const { return s_Refused; }

private:
    struct rlimit m_Before {};
    struct sigaction m_HandlerBefore {};
    static inline volatile sig_atomic_t s_Refused = 0;
};
