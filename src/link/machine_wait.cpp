// The machining side's wait: poll, pump, and end on deadline, abort or
// silence.
#include "link/machine_wait.h"

#include "link/link_state.h"
#include "link/machine_watch.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "ui/line_store.h"

#include <optional>

namespace {

bool s_Halted = false;
bool s_StopTold = false;

const CAnswerRule* s_Rule = &kFrameAnswerRule;
std::uint32_t s_RuleStart = 0;
unsigned s_RuleBudget = 0;

int s_RunnersAtWork = 0;

const CProgramObjectReset s_Reset([] {
    s_RunnersAtWork = 0;
    s_Halted = false;
    s_StopTold = false;
    s_Rule = &kFrameAnswerRule;
    s_RuleBudget = 0;
});

// Elapsed milliseconds since `start` on the host's wrapping tick count.
std::uint32_t Since(std::uint32_t start) { return GetTickCount() - start; }

bool PortClosed() { return !g_BinLink.m_Port.IsOpen(); }

}  // namespace

const CAnswerRule& AnswerRule() { return *s_Rule; }

CAnswerRuleScope::CAnswerRuleScope(const CAnswerRule& rule, unsigned budgetMs)
    : m_Outer(s_Rule), m_OuterStart(s_RuleStart), m_OuterBudget(s_RuleBudget)
{
    s_Rule = &rule;
    s_RuleStart = GetTickCount();
    s_RuleBudget = budgetMs;
}

CAnswerRuleScope::~CAnswerRuleScope()
{
    s_Rule = m_Outer;
    s_RuleStart = m_OuterStart;
    s_RuleBudget = m_OuterBudget;
}

EAnswer ExchangeFrame(CFrameExchange& exchange)
{
    const CAnswerRule& rule = *s_Rule;
    auto spent = [] { return s_RuleBudget && Since(s_RuleStart) >= s_RuleBudget; };
    if (spent()) {
        if (!exchange.Send())
            return EAnswer::Gone;
        const EAnswer answer = exchange.Read(0, false);
        return answer == EAnswer::Accepted || answer == EAnswer::Gone ? answer : EAnswer::Silent;
    }
    int attempts = 0;
    for (;;) {
        if (!exchange.Send())
            return EAnswer::Gone;
        bool asked = false;
        for (;;) {
            const std::uint32_t start = GetTickCount();
            const EAnswer answer = exchange.Read(rule.windowMs, asked);
            if (answer == EAnswer::Accepted || answer == EAnswer::Gone)
                return answer;
            if (++attempts >= rule.attempts || spent())
                return answer;
            if (answer == EAnswer::Silent) {
                if (exchange.IsQuery())
                    break;
                // Asked again after every silent attempt: a question can be
                // lost too, and asking changes nothing.
                if (!exchange.Ask())
                    return EAnswer::Gone;
                asked = true;
                continue;
            }
            if (answer == EAnswer::Refused) {
                const std::uint32_t used = Since(start);
                if (used < rule.windowMs)
                    exchange.Quiet(rule.windowMs - used);
            }
            break;
        }
    }
}

CInputHoldOutsideJobs::CInputHoldOutsideJobs()
{
    if (g_JobCode == 0 && s_RunnersAtWork == 0)
        m_Hold.emplace();
}

int& JobRunnersAtWork() { return s_RunnersAtWork; }

EWaitEnd WaitMachine(const std::function<EPoll()>& poll, const CWaitLimits& limits)
{
    const CInputHoldOutsideJobs input;
    const std::uint32_t start = GetTickCount();
    std::uint32_t lastAnswer = start;
    for (;;) {
        if (g_AbortFlag)
            return EWaitEnd::Aborted;
        if (PortClosed()) {
            g_MachineLink.ControllerLost();  // says nothing when told already
            return EWaitEnd::Silent;
        }
        EPoll state = poll();
        if (state == EPoll::Done)
            return EWaitEnd::Done;
        // A poll may itself find the line gone, or give the controller up
        // by the answer rule, which sets the abort flag.
        if (g_AbortFlag)
            return PortClosed() ? EWaitEnd::Silent : EWaitEnd::Aborted;
        if (state == EPoll::NoAnswer) {
            if (Since(lastAnswer) >= limits.silenceMs) {
                g_MachineLink.ControllerLost();
                return EWaitEnd::Silent;
            }
        } else {
            lastAnswer = GetTickCount();
        }
        if (Since(start) >= limits.deadlineMs) {
            if (!limits.operatorWait)
                MachineStalled();
            return EWaitEnd::Deadline;
        }
        PumpMessages();
        if (limits.pollMs)
            Sleep(limits.pollMs);
    }
}

bool MachineHalted() { return s_Halted; }

void ReleaseMachineHalt()
{
    s_Halted = false;
    s_StopTold = false;
}

void NoteMachineStopTold() { s_StopTold = true; }
bool MachineStopTold() { return s_StopTold; }

void EndMachineJob()
{
    WatchMachine(false);
    // Sent again even when a stop went out already: a step of the job may
    // have switched something on after it (a homing under way enables the
    // drives), and the stop changes nothing on a stopped machine.
    if (!g_AbortFlag || PortClosed())
        return;
    HaltMachine();
}

void StopJobWithMessage(const std::string& text)
{
    HaltMachine();
    // A controller lost while it was stopped has been reported as such.
    if (PortClosed())
        return;
    NoteMachineStopTold();
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void HoldHalt()
{
    s_Halted = true;
    g_AbortFlag = 1;
}

void HaltMachine()
{
    HoldHalt();
    g_JobRunning = 0;
    SendMachineStop();
}

void SendMachineStop()
{
    // The axes first, so nothing runs on while the spindle comes to rest.
    g_MachineLink.CmdST3();
    g_MachineLink.Send();
    if (g_ControllerKind == 1)
        g_BinLink.Reset();  // the binary controller's stop
    g_MachineLink.CmdOutput(7, 0);
    g_MachineLink.Send();
    if (g_ControllerKind == 1)
        g_BinLink.PulseOutputsOff();
    g_MachineLink.CmdEB(0);
    g_MachineLink.Send();
}

void MachineStalled()
{
    HaltMachine();
    // A controller lost on the way has been reported as such.
    if (PortClosed())
        return;
    NoteMachineStopTold();
    AfxMessageBox(FormatResText(IDS_MACHINE_STALLED, static_cast<long>(g_MachineX),
                                static_cast<long>(g_MachineY), static_cast<long>(g_MachineZ)),
                  MB_OK | MB_ICONSTOP);
}

EWaitEnd WaitUntilReady(unsigned deadlineMs)
{
    CWaitLimits limits;
    limits.deadlineMs = deadlineMs;
    return WaitMachine(
        [] {
            switch (g_MachineLink.ReadyState()) {
            case 1: return EPoll::Done;
            case 0: return EPoll::Waiting;
            default: return EPoll::NoAnswer;
            }
        },
        limits);
}

EWaitEnd WaitPumping(unsigned milliseconds)
{
    const CInputHoldOutsideJobs input;
    const std::uint32_t start = GetTickCount();
    while (Since(start) < milliseconds) {
        if (g_AbortFlag)
            return EWaitEnd::Aborted;
        PumpMessages();
        std::uint32_t left = milliseconds - Since(start);
        if (left > milliseconds)
            break;  // the tick count passed the end while pumping
        Sleep(left < 10 ? left : 10);
    }
    return g_AbortFlag ? EWaitEnd::Aborted : EWaitEnd::Done;
}

const char* WaitEndName(EWaitEnd end)
{
    switch (end) {
    case EWaitEnd::Done: return "done";
    case EWaitEnd::Deadline: return "deadline";
    case EWaitEnd::Aborted: return "aborted";
    case EWaitEnd::Silent: return "silent";
    }
    return "?";
}
