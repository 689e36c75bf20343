/*
 * Opens a pseudo-terminal pair for a simulated controller. The master end is made non-blocking for
 * the simulator, and the slave end is set raw and kept open. Its path is what the program opens.
 * Close ends both ends, while HangUp ends only the master.
 */
#include "sim_pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool CSimPty::Open()
{
    Close();
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Any failing step closes whatever was opened, leaving both descriptors at -1.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        Close();
        return false;
    }
    const char* name = ::ptsname(master);
    if (!name) {
        Close();
        return false;
    }
    path = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        Close();
        return false;
    }
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

void CSimPty::Close()
{
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
    slave = master = -1;
}

void CSimPty::HangUp()
{
    if (master >= 0)
        ::close(master);
    master = -1;
}

std::size_t CSimPty::Waiting() const
{
    int count = 0;
    // A closed terminal side, a failed query or a negative count all report 0.
    if (slave < 0 || ::ioctl(slave, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}
