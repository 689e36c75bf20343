// Starts the desktop program and runs it until its window closes.
#pragma once

#include <functional>

int RunApplication(int argc, char** argv);

// While one lives, an exit() called on the main thread (the toolkit ends the
// program so when its display is gone, from inside its event loop) first
// stops the machine (StopMachineForUnattendedEnd), then ends the process
// there: the windows cannot be taken down without their display, and the
// program's own objects would be destroyed after pieces of the toolkit
// they still hold. `afterStop` (for tests) runs between the two.
class CAbruptExitGuard {
public:
    explicit CAbruptExitGuard(std::function<void()> afterStop = {});
    ~CAbruptExitGuard();
    CAbruptExitGuard(const CAbruptExitGuard&) = delete;
    CAbruptExitGuard& operator=(const CAbruptExitGuard&) = delete;
};
