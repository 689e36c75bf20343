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

#include "platform/host.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// ---- The answer to one frame ----
//
// One rule for both controllers. A frame has `attempts` attempts, each of
// which ends when an answer came or `windowMs` passed without one:
// - an acceptance ends it;
// - a refusal or a garbled answer says the controller did not take the
//   frame: the line is left to fall quiet for the rest of the attempt's
//   window (a burst of noise passes), then the frame goes again;
// - silence may be a late answer to a frame the controller took, and a move
//   sent twice is made twice. So a command is not sent again blindly: the
//   controller is asked something that changes nothing, after each silent
//   attempt, and the order of the answers decides. The frame's late acceptance
//   before the question's answer: taken. The question answered with no
//   acceptance before it: the frame was never heard, and goes again. A
//   query changes nothing and is simply sent again.
// When every attempt has passed without an acceptance the controller is
// given up (ControllerLost). With kFrameAnswerRule a single answer up to
// some 3.5 s late costs no more than its lateness, and a silent controller
// is given up 4 s after the frame went out.
enum class EAnswer {
    Accepted,  // the controller took the frame
    Refused,   // refused, or an answer that is noise
    Silent,    // nothing within the window
    Unheard,   // the question was answered, the frame never acknowledged
    Gone,      // the line hung up or the port is closed
};

struct CAnswerRule {
    unsigned windowMs;
    int attempts;
};

constexpr CAnswerRule kFrameAnswerRule{500, 8};
// While the controller is given up, the stop sent to it: short attempts, and
// no more than kSafeStopBudgetMs for the whole stop.
constexpr CAnswerRule kSafeStopAnswerRule{250, 2};
constexpr unsigned kSafeStopBudgetMs = 3000;
// While the ports are probed for a controller: a port without one is the
// rule, not a fault.
constexpr CAnswerRule kDetectionAnswerRule{300, 1};
// How long a controller may leave every frame unanswered before it is lost.
constexpr unsigned kControllerSilenceMs = kFrameAnswerRule.windowMs * kFrameAnswerRule.attempts;

// One frame's exchange on one protocol: the link's side of the rule above.
class CFrameExchange {
public:
    virtual ~CFrameExchange() = default;
    // A query changes nothing: on silence it is sent again, not asked after.
    virtual bool IsQuery() const = 0;
    // Writes the frame, the unread input thrown away first; false: gone.
    virtual bool Send() = 0;
    // Writes the question whether the frame was heard, keeping the input.
    virtual bool Ask() = 0;
    // Reads the answer for up to `windowMs`; `asked`: the question is out.
    virtual EAnswer Read(unsigned windowMs, bool asked) = 0;
    // Reads and drops what comes for `ms`, so the next sending starts on a
    // quiet line.
    virtual void Quiet(unsigned ms) = 0;
};

// Sends `exchange`'s frame by the rule in force; Accepted or how it failed.
// It tells nobody: the link gives the controller up on a failure.
EAnswer ExchangeFrame(CFrameExchange& exchange);

// The rule in force: kFrameAnswerRule, or a scope's.
const CAnswerRule& AnswerRule();
class CAnswerRuleScope {
public:
    // `budgetMs` (0: none) bounds every frame sent in the scope together:
    // once it is spent a frame goes out once, unawaited.
    CAnswerRuleScope(const CAnswerRule& rule, unsigned budgetMs = 0);
    ~CAnswerRuleScope();
    CAnswerRuleScope(const CAnswerRuleScope&) = delete;
    CAnswerRuleScope& operator=(const CAnswerRuleScope&) = delete;

private:
    const CAnswerRule* m_Outer;
    std::uint32_t m_OuterStart;
    unsigned m_OuterBudget;
};

struct CWaitLimits {
    unsigned deadlineMs = 60000;
    // A controller that answers no poll for this long is taken as gone: the
    // same silence the answer rule allows a frame.
    unsigned silenceMs = kControllerSilenceMs;
    // The pause between polls, during which messages are pumped.
    unsigned pollMs = 10;
    // A wait on the operator (a stick held over), not on the machine: its
    // deadline only ends it.
    bool operatorWait = false;
};

// The runners of machine jobs now at work: the job gate counts them here.
int& JobRunnersAtWork();

// The operator's input held off for work that serves the window while no
// machine job runs. A job leaves it on: its STOP, the jog keys and the
// tool-change request reach it through the window, and commands that free
// what it reads ask whether it runs.
class CInputHoldOutsideJobs {
public:
    CInputHoldOutsideJobs();

private:
    std::optional<CMainWindowInputHold> m_Hold;
};

// Polls `poll` until it reports Done, pumping messages between polls. A
// silence ends as Silent with the controller given up, a deadline as
// Deadline with the machine stopped (MachineStalled). Outside a machine job
// (no job code, no runner at work) the wait holds the operator's input to
// the main window off, as WaitPumping does: a homing, a spindle's run-up or
// a tool change's move has no STOP but the position window's, and a command
// chosen in its middle would drive the machine from under it.
EWaitEnd WaitMachine(const std::function<EPoll()>& poll, const CWaitLimits& limits = {});

// Stops the machine where it stands: the abort flag set (every running job
// and wait ends at its next test, its progress kept), the axes stopped, the
// spindle and the drives switched off, as far as the controller still takes
// commands. The halt holds until the operator's next Home or job command
// releases it: the steps a job takes at its start (its homing, its claim of
// the run) clear the abort flag, and must not take a halted machine up again.
void HaltMachine();
// The frames of that stop alone: the axes, then the spindle, any output a
// pulse left on (the binary controller), then the drives.
void SendMachineStop();
// The operator was told this job's machine stopped for a fault (a stall,
// a lost position, an emergency stop, a step that could not go on): the job
// then says nothing of having finished. Cleared when the machine is let
// run again (ReleaseMachineHalt).
void NoteMachineStopTold();
bool MachineStopTold();
// The halt's hold alone, for a controller given up as lost: nothing can be
// sent to it, and no step of the job may take the run up again.
void HoldHalt();
bool MachineHalted();
void ReleaseMachineHalt();

// The one end every machine job passes through: the job gate after its
// runner, the surface probing when it stops. A job that ended without
// finishing its work (STOP, Home, the window closed, a step that set the
// abort flag) leaves the machine as HaltMachine leaves it, whatever stop
// went out before; a finished job has ended with its own return home. The
// watch of the machine's position ends too.
void EndMachineJob();
// A job step that cannot go on (a touch-off that never touched): the
// machine stopped first, so no spindle turns while the operator reads, then
// `text` told once.
void StopJobWithMessage(const std::string& text);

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
