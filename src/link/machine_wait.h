// The one way the program waits for the machine. Every "wait until the
// controller is ready", "until the axes rest", "until the probe touches",
// "until the button is released", of the link and of the jobs alike, goes
// through WaitMachine: it keeps the window alive, and it ends on its
// deadline, on STOP (the abort flag) or when the controller falls silent,
// and says which, so no wait can hang the program. How a wait that gives up
// is acted on is decided here too, once: a silent controller is given up as
// lost (told once, the port closed), and a machine that answers but never
// finishes what it was told is stopped where it stands (MachineStalled), so
// a job never ends early without a word or with the spindle running.
#pragma once

#include <functional>

// How a wait ended.
enum class EWaitEnd {
    Done,      // the awaited condition came true
    Deadline,  // the deadline passed first
    Aborted,   // STOP or a lost link set the abort flag
    Silent,    // the controller stopped answering, or its port closed
};

// What one poll of the awaited condition found.
enum class EPoll {
    Waiting,   // not yet
    Done,      // the condition holds
    NoAnswer,  // the controller did not answer this poll
};

struct CWaitLimits {
    unsigned deadlineMs = 60000;
    // A controller that answers no poll for this long is taken as gone.
    unsigned silenceMs = 2000;
    // The pause between polls, during which messages are pumped.
    unsigned pollMs = 10;
    // A wait on the operator (a stick held over), not on the machine: its
    // deadline only ends it.
    bool operatorWait = false;
};

// Polls `poll` until it reports Done, pumping messages between polls. A
// silence ends as Silent with the controller given up, a deadline as
// Deadline with the machine stopped (MachineStalled).
EWaitEnd WaitMachine(const std::function<EPoll()>& poll, const CWaitLimits& limits = {});

// Stops the machine where it stands: the abort flag set (every running job
// and wait ends at its next test, its progress kept), the axes stopped, the
// spindle and the drives switched off, as far as the controller still takes
// commands. The halt holds until the operator's next Home or job command
// releases it: the steps a job takes at its start (its homing, its claim of
// the run) clear the abort flag, and must not take a halted machine up again.
void HaltMachine();
// The halt's hold alone, for a controller given up as lost: nothing can be
// sent to it, and no step of the job may take the run up again.
void HoldHalt();
bool MachineHalted();
void ReleaseMachineHalt();

// A machine that answers but did not finish what it was told in time (a
// stalled axis, a jammed spindle): halted (HaltMachine), and the operator
// told once what happened and where the machine stands. The port stays
// open: the next homing sets the controller up again.
void MachineStalled();

// The deadlines the program's waits use. A move across the whole table at
// the slowest speed stays well inside kMoveDeadlineMs; homing may first have
// to travel the whole table.
constexpr unsigned kMoveDeadlineMs = 180000;
constexpr unsigned kHomingDeadlineMs = 300000;

// Waits until the controller reports ready (idle, nothing queued).
EWaitEnd WaitUntilReady(unsigned deadlineMs = kMoveDeadlineMs);

// A pause that keeps the window alive; ends early (Aborted) on STOP. The
// link's pauses (the spindle's run-up) are these too.
EWaitEnd WaitPumping(unsigned milliseconds);

// A short English name of the ending, for logs and test messages.
const char* WaitEndName(EWaitEnd end);
