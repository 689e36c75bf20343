// The moves every path job is made of, in the runner vocabulary: the lifted
// travel, the plunge, the cut of a line or an arc (a long line followed to
// its end), the close and the finish, the order of a layer walk, and the
// geometry of an arc move. It calls the link and job_runner.h; the runners
// that use it live in isolation_milling_jobs.cpp, outline_job.cpp and
// engrave_jobs.cpp.
#include "machining/path_jobs_internal.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "link/working_depth.h"
#include "machining/homing.h"
#include "machining/job_gate.h"
#include "machining/position_dlg.h"
#include "settings/registry.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.1415926;  // the angles the controllers were given

bool AsciiLinkInUse() { return g_ControllerKind == 0; }

// Waits until the controller answers the connection check: the hand-shake
// after each cutting move. Ends on STOP and on its deadline (which stops the
// job as STOP does).
bool AwaitConnected()
{
    CWaitLimits limits;
    limits.deadlineMs = kMoveDeadlineMs;
    limits.pollMs = 0;
    // A controller that does not answer is lost, not one still busy.
    return ReadyWaitEnded(WaitMachine(
        [] {
            switch (g_MachineLink.ConnectedState()) {
            case 1: return EPoll::Done;
            case 0: return EPoll::Waiting;
            default: return EPoll::NoAnswer;
            }
        },
        limits));
}

// A long line on the controller is followed until the machine position
// (which the view timer keeps current) is near its end, or the controller
// says it is done; a short one is taken as done and shown at its end.
void FollowLine(CRunnerView& view, const CDPoint& q, double length, double limit)
{
    if (length <= 30.0) {
        g_MachineX = BinPulses(q.x);
        g_MachineY = BinPulses(q.y);
        view.UpdatePositionDisplay();
        return;
    }
    CWaitLimits limits;
    limits.deadlineMs = kMoveDeadlineMs;
    limits.pollMs = 1;
    ReadyWaitEnded(WaitMachine(
        [&] {
            if (DistanceDF(q.x, q.y, static_cast<float>(g_MachineX), static_cast<float>(g_MachineY)) <=
                limit)
                return EPoll::Done;
            const int ready = g_MachineLink.ReadyState();
            return ready == 1 ? EPoll::Done : ready == 0 ? EPoll::Waiting : EPoll::NoAnswer;
        },
        limits));
}

}  // namespace

namespace path_jobs_internal {

bool ChineseLanguage()
{
    std::string language;
    RegGetString("Language", language);
    return language == "CHINESE";
}

void ShowCount(long count, double total)
{
    char text[80];
    std::snprintf(text, sizeof text, "Count: %ld  Ratio: %.2f%%", count,
                  total > 0.0 ? static_cast<double>(count) / total * 100.0 : 0.0);
    ShowRunnerCaption(text);
}

bool LiftTool()
{
    RunnerWait();
    g_ToolDown = 0;
    SendZSpeed(g_LiftSpeed);
    SendZTo(GetZUpPulses());
    return RunnerWait();
}

bool TravelTo(const CDPoint& at)
{
    SendDefaultSpeed();
    SendXYTo(at);
    return RunnerWait();
}

bool PlungeTool(float feed)
{
    g_ToolDown = 1;
    SendZSpeed(g_PlungeSpeed);
    SendZTo(GetZDownPulses());
    const bool ok = RunnerWait();
    SendXYSpeed(feed);
    return ok;
}

void CutSegment(CRunnerView& view, const CCopy& copy, const CCutSegment& seg, const CCutRules& rules,
                long count)
{
    if (seg.IsLine()) {
        const CDPoint end = copy.Machine(seg.end);
        g_MachineLink.CmdVA2(F(end.x), F(end.y));
        g_MachineLink.Send();
        if (rules.nowName)
            RegSetLongValue(rules.nowName, static_cast<std::int32_t>(count));
        if (rules.followBothLinks || AsciiLinkInUse())
            FollowLine(view, end, seg.Length(), rules.followLimit);
        AwaitConnected();
        return;
    }
    const double a = ArcAngle(seg.start.x, seg.start.y, seg.centre.x, seg.centre.y);
    const double b = ArcAngle(seg.end.x, seg.end.y, seg.centre.x, seg.centre.y);
    if (rules.arcLimit > 0.0f && rules.feed > rules.arcLimit)
        SendXYSpeed(rules.arcSpeed);
    const bool mirrored = rules.mirrorArcs && copy.Mirrors();
    const CDPoint centre = copy.Machine(seg.centre);
    double sweep = ArcSweep(seg.type, a, b);
    if (mirrored)
        sweep = -sweep;
    if (!AsciiLinkInUse()) {
        // The binary controller is given whole pulses: the link picks them
        // from the unrounded plan and the pulse the tool stands on.
        const int direction = (seg.type == 1) != mirrored ? 1 : -1;
        const CDPoint end = copy.Machine(seg.end);
        g_BinLink.ArcMove(centre.x, centre.y, end.x, end.y, direction * std::fabs(sweep));
    }
    g_MachineLink.CmdCA(F(centre.x), F(centre.y), F(sweep));
    g_MachineLink.Send();
    if (rules.arcProgress && rules.nowName)
        RegSetLongValue(rules.nowName, static_cast<std::int32_t>(count));
    RunnerWait();
    SendXYSpeed(rules.feed);
    AwaitConnected();
}

CCutSegment FromPath(const CPathSegment& s)
{
    return {CDPoint(s.x1, s.y1), CDPoint(s.x2, s.y2), CDPoint(s.cx, s.cy), s.type};
}

void CloseLift(bool speed)
{
    RunnerWait();
    g_ToolDown = 0;
    if (speed)
        SendZSpeed(g_LiftSpeed);
    SendZTo(GetZUpPulses());
    RunnerWait();
    g_PlungeOffsetPulses = 0;
}

void StopAtHome(CRunnerView& view)
{
    g_JobCode = JOB_IDLE;
    g_JobRunning = 0;
    SendOutput(7, 0);
    view.MachineHome();
    view.StopTimer();
    g_PositionDlg.ShowWindow(false);
    SendDrives(0);
}

void PulseSignalOutput()
{
    PrepareOutput(5, 1);
    RunnerPause(100);
    PrepareOutput(5, 0);
}

void FinishPathJob(CRunnerView& view, unsigned messageId, bool keepWork)
{
    const CStoredWork work = ReadStoredWork();
    PulseSignalOutput();
    g_JobCode = JOB_IDLE;
    g_JobRunning = 0;
    SendOutput(7, 0);
    RunnerReturnHome(view, false);
    if (keepWork)
        RestoreStoredWork(work);
    TellJobDone(messageId);
}

std::vector<CLayerVisit> LayerOrder(const std::vector<const CPathRecord*>& layers,
                                    const COwnedList<CLayoutBlock>* blocks)
{
    std::vector<CLayerVisit> order;
    long first = 1;
    for (const CPathRecord* layer : layers) {
        auto visitAll = [&](const CLayoutBlock* block) {
            long record = first;
            for (const auto& s : layer->items)
                order.push_back({layer, block, s.get(), record++});
        };
        if (!blocks) {
            visitAll(nullptr);
        } else {
            for (const auto& b : *blocks)
                visitAll(b.get());
        }
        first += static_cast<long>(layer->items.size());
    }
    return order;
}

void ClaimLayerJob(CRunnerView& view)
{
    RunnerShowAndHome(view);
    PrepareZSpeed(g_LiftSpeed);
    RunnerClaim();
    g_PlungeSpeed = 3.0f;
    RunnerStartTimer(view);
}

bool ReachAreaCorner(CRunnerView& view, bool stopTimer)
{
    RunnerMoveToAreaCorner();
    RunnerWait();
    if (!g_AbortFlag)
        return true;
    RunnerAbandon(view, stopTimer);
    return false;
}

}  // namespace path_jobs_internal

double ArcAngle(double px, double py, double cx, double cy)
{
    return -std::atan2(py - cy, px - cx) * 180.0 / kPi;
}

double ArcSweep(int type, double start, double end)
{
    double sweep;
    if (start >= end)
        sweep = type == 1 ? start - end : start - end - 360.0;
    else
        sweep = type == 1 ? start - end + 360.0 : start - end;
    return sweep == 0.0 ? 360.0 : sweep;
}

bool CopyMirrors(const CLayoutBlock& block)
{
    const bool mixedSigns = block.m_Sign.x * block.m_Sign.y < 0;
    return (block.m_Swap != 0) != mixedSigns;
}
