// The tool change and the tool-height detection. Z grows downward and 0 is
// the homed top; the touch-off is a slow absolute move down that the
// controller ends where the tool touches the board (the contact stop that
// "EL" switches on).
#include "machining/tool_change.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "link/machine_watch.h"
#include "link/working_depth.h"
#include "machining/drill_job.h"
#include "machining/homing.h"
#include "machining/plunge_speed_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/spindle_speed_dlg.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"

#include <cmath>
#include <utility>

namespace {

void SendDL()
{
    g_MachineLink.CmdDL3();
    g_MachineLink.Send();
}

void SendEL()
{
    g_MachineLink.CmdEL3();
    g_MachineLink.Send();
}

// The contact stop of the binary controller (0x02 with 8 on, 0 off).
void BinaryContactStop(int value)
{
    if (g_ControllerKind == 1)
        g_BinLink.Cmd02(value);
}

// What the steps share: the view for the readout, and the stop check.
struct CChange {
    CRunnerView& view;
    bool Wait(unsigned pollPauseMs)
    {
        return RunnerWaitFollowing(pollPauseMs, [this] { view.UpdatePositionDisplay(); });
    }
    // A stop ends the change at once; the runner then ends the job.
    bool Stopped()
    {
        if (!RunnerStopped())
            return false;
        g_AbortFlag = 1;
        return true;
    }
};

// The nearer Y edge of the machining area at the current X.
CDPoint EdgeTouchPoint(std::int32_t x0, std::int32_t y0)
{
    const RECT& area = g_LayoutExtent;
    const bool bottomNearer = y0 - area.top > area.bottom - y0;
    return CDPoint(x0, bottomNearer ? area.bottom : area.top);
}

double TouchOffEnd() { return (g_ZTop + 25.0) * g_ZPulsesPerMM; }

// The descent the contact stop ends where the tool meets the board.
void SendTouchDescent()
{
    WatchTouchDescent();
    SendZTo(TouchOffEnd());
}

// How long a touch-off waits on a machine held short of its end for the
// watch to call it a stop (it does after half a second).
constexpr std::uint32_t kHeldTouchMs = 2000;

// Reads the touch and takes it as the tool height; false (the job stops)
// when the tool found no board.
bool TakeTouch()
{
    if (!TouchTaken(TouchOffEnd()))
        return false;
    g_MachineOffset = static_cast<int>(g_MachineZ - GetSurfaceHeight(g_MachineX, g_MachineY));
    g_ToolTouchZ = g_MachineZ;
    return true;
}

// The spindle on again when the job wants it (or the probe test is not
// skipped); `settleMs` lets a spindle that needs it come up to speed.
void RestartSpindle(unsigned settleMs)
{
    if (!g_JobRunning && g_SkipProbeTest)
        return;
    SendOutput(7, 1);
    if (settleMs)
        RunnerPause(settleMs);
    if (g_MachineModel != "KX4200E")
        return;
    while (AfxMessageBox(LoadResString(IDS_RESTART_MOTORS), MB_YESNO) == IDYES) {
        SendOutput(7, 0);
        RunnerPause(500);
        SendOutput(7, 1);
    }
}

// The operator's prompt; with "tool simulation" checked the current hole
// size is milled by the router when the router is the smaller tool.
void PromptOperator(CRunnerView& view, const std::string& prompt)
{
    CPlungeSpeedDlg dlg;
    for (;;) {
        dlg.m_Simulate = view.LargeHoleMode();
        view.LargeHoleMode() = 0;
        dlg.m_Prompt = prompt;
        dlg.DoModal();
        if (!dlg.m_Simulate)
            return;
        const float drillMM = DrillSizeOf(g_CurrentToolNo) / 39.37f;
        if (g_SimToolSize < drillMM) {
            AfxMessageBox(FormatResText(IDS_CHANGE_TO_ROUTING_CUTTER, static_cast<double>(g_SimToolSize)));
            g_PlungeSpeed = 2.0f;
            view.LargeHoleMode() = 1;
            return;
        }
        AfxMessageBox(LoadResString(drillMM == 0.0f ? IDS_SIMULATION_NO_DRILL_SIZES
                                                    : IDS_SIMULATION_HOLE_TOO_SMALL));
    }
}

void Prompt(CRunnerView& view, const std::string& prompt, int keptCode)
{
    if (g_MachineModel != "ZELTA6") {
        PromptOperator(view, prompt);
        return;
    }
    if (prompt == LoadResString(IDS_CHANGE_TOOL))
        view.AtcManualExchange(prompt);
    else if (keptCode == JOB_DRILL || keptCode == JOB_DRILL_REG_HOLES)
        view.AtcDrillTool(prompt);
    else
        view.AtcExchangeTool(prompt);
}

void RunChange(CRunnerView& view, const std::string& prompt, int detect, bool confirm)
{
    CChange change{view};
    const int keptCode = g_JobCode;
    g_JobCode = JOB_TOOL_CHANGE;
    if (change.Stopped())
        return;
    view.StopTimer();
    view.ToolChangeRequest() = 0;
    RunnerReadPosition(30);
    const std::int32_t x0 = g_MachineX, y0 = g_MachineY;

    g_MachineLink.CmdHM1();
    g_MachineLink.Send();
    RunnerPause(200);
    g_ToolDown = 0;
    g_StatusText = LoadResString(IDS_SPINDLE_OFF);
    SendOutput(7, 0);
    // Z home, and the position read, before the table moves: a controller
    // that reset meanwhile reads from where it stood, and the absolute moves
    // below would land in that frame without a word.
    RunnerWait();
    if (change.Stopped())
        return;

    if (ToolChangeAtFront()) {
        SendDefaultSpeed();
        SendXYTo(x0, ToolChangeFrontY());
        change.Wait(20);
        if (change.Stopped())
            return;
    }
    PrepareOutput(5, 1);
    // Any step so far, the signal output last, may have lost the controller:
    // no operator is asked to change a tool for a machine the program can no
    // longer drive.
    if (change.Stopped()) {
        PrepareOutput(5, 0);
        return;
    }
    Prompt(view, prompt, keptCode);
    PrepareOutput(5, 0);
    // The same after the operator changed the tool (hands and cables at the
    // machine).
    RunnerReadPosition(30);
    if (change.Stopped())
        return;

    if (confirm || detect || view.LargeHoleMode() == 1) {
        if (ModelContains("Y"))
            AfxMessageBox(LoadResString(IDS_ATTACH_DETECT_WIRE));
        SendDL();
        SendEL();
        BinaryContactStop(8);
        g_MachineOffset = 0;
        SendDefaultSpeed();
        if (!g_SkipProbeTest && !g_FixedPlungeMode) {
            const CDPoint pick = view.DetectPoint();
            const CDPoint at = pick.x != 0.0 || pick.y != 0.0
                                   ? CDPoint(pick.x * g_PulsesPerMil, pick.y * g_PulsesPerMil)
                                   : EdgeTouchPoint(x0, y0);
            SendXYTo(at);
            RunnerPause(50);
            change.Wait(20);
            if (change.Stopped())
                return;
            if (confirm)
                AfxMessageBox(LoadResString(IDS_ASK_CONTINUE));
            // Down to the touch-off's start with the contact stop on: a top
            // set below the board ends on its surface.
            SendZSpeedPulses(2000.0f);
            RunnerPause(30);
            WatchTouchDescent();
            SendZTo(g_ZTop * g_ZPulsesPerMM);
            change.Wait(15);
            if (change.Stopped())
                return;
            SendZSpeedPulses(confirm ? 300.0f : 2.0f * g_ZPulsesPerMM);
            RunnerPause(30);
            if (confirm)
                SendTouchDescent();
            if (ModelContains("H")) {
                ApplySpindleSpeed(5000.0f);
                if (g_ControllerKind == 1) {
                    g_BinLink.SetOutputBit(1, 1, true);
                    g_BinLink.SpindleOnPulse();
                    NoteSpindleTurning();
                }
            }
            RunnerPause(30);
            if (!confirm)
                SendTouchDescent();
            RunnerPause(30);
            change.Wait(15);
            BinaryContactStop(0);
            if (change.Stopped() || !TakeTouch())
                return;
            SendDL();
            RunnerPause(20);
            SendZTo(confirm ? g_ZTop * g_ZPulsesPerMM : g_ToolTouchZ - g_ZPulsesPerMM);
            RunnerWait();
            if (confirm) {
                AfxMessageBox(LoadResString(IDS_ASK_CONTINUE));
            } else if (change.Stopped()) {
                return;
            }
            SendEL();
        }
        if (confirm)
            view.StartTimer();
        g_PositionPollOff = 1;
        SendZSpeed(g_LiftSpeed);
        RunnerPause(20);
        if (!confirm) {
            SendZTo(GetZUpPulses() - g_ZPulsesPerMM);
            if (ModelContains("Y"))
                AfxMessageBox(LoadResString(IDS_REMOVE_DETECT_WIRE));
            RunnerPause(50);
            change.Wait(15);
            if (change.Stopped())
                return;
        }
    }
    if (!confirm)
        view.StartTimer();
    g_JobCode = keptCode;
    RestartSpindle(0);
    if (!confirm && change.Stopped())
        return;
    SendXYTo(x0, y0);
    RunnerPause(20);
    change.Wait(15);
    if (!confirm && change.Stopped())
        return;
    // The job plunges next, at the depth of the surface under the machine
    // position: that is read here, not left where the touch-off took it.
    if (!change.Stopped())
        RunnerReadPosition(20);
    g_PositionPollOff = 0;
    if (confirm)
        view.StartTimer();
    BinaryContactStop(0);
}

}  // namespace

bool TouchFailed(std::int32_t touchZ, double target)
{
    // 9800 and 6000 are where the move ends with the usual top heights.
    return touchZ == 9800 || touchZ == 6000 || touchZ >= static_cast<std::int32_t>(std::lround(target)) - 1;
}

bool TouchTaken(double target)
{
    // Read until answered: a late reply would leave the read before the
    // descent as the board's surface, and the whole job would be cut that
    // far from it.
    if (!ReadPositionAnswered()) {
        g_AbortFlag = 1;
        return false;
    }
    // A machine held (the emergency stop, the pause button) stands short of
    // the end with no touch: the machine's watch tells that as a stop once
    // it has been held a moment. A pause let go again first finishes the
    // descent.
    const std::uint32_t heldSince = GetTickCount();
    bool held = false;
    while (PauseButtonHeld() && !RunnerStopped() && GetTickCount() - heldSince < kHeldTouchMs) {
        held = true;
        RunnerReadPosition(100);
    }
    if (held && !RunnerStopped() && RunnerWaitFollowing(100, [] {}) && !ReadPositionAnswered()) {
        g_AbortFlag = 1;
        return false;
    }
    // The read finds a machine that lost its position (a reset, a limit
    // switch) and stops the job with its own message: that is the run's
    // one word, and where the tool stopped is no touch.
    if (RunnerStopped()) {
        g_AbortFlag = 1;
        return false;
    }
    // A descent that stopped short of its end is a touch only when the
    // detector says so: a limit switch stops it short too, and a height
    // taken there would put the whole job in the air and call it done.
    if (TouchFailed(g_MachineZ, target) || g_ProbeTestDlg.ProbeActive() == 0) {
        StopJobWithMessage(LoadResString(IDS_TOUCH_FAILED_JOB_STOPPED));
        return false;
    }
    return true;
}

namespace {

std::function<void(bool)> s_ToolChangeObserver;

// Tells the observer of a change from its beginning to its end.
class CToolChangeSpan {
public:
    CToolChangeSpan()
    {
        if (s_ToolChangeObserver)
            s_ToolChangeObserver(true);
    }
    ~CToolChangeSpan()
    {
        if (s_ToolChangeObserver)
            s_ToolChangeObserver(false);
    }
    CToolChangeSpan(const CToolChangeSpan&) = delete;
    CToolChangeSpan& operator=(const CToolChangeSpan&) = delete;
};

}  // namespace

void SetToolChangeObserver(std::function<void(bool)> observer) { s_ToolChangeObserver = std::move(observer); }

void ChangeTool(CRunnerView& view, const std::string& prompt, int detect)
{
    const CToolChangeSpan span;
    RunChange(view, prompt, detect, false);
}

void ChangeToolConfirm(CRunnerView& view, const std::string& prompt)
{
    const CToolChangeSpan span;
    RunChange(view, prompt, 1, true);
}

void ProbeToolHeight(CRunnerView& view)
{
    if (g_AbortFlag)
        return;
    view.StopTimer();
    view.ToolChangeRequest() = 0;
    RunnerReadPosition(30);
    const std::int32_t x0 = g_MachineX, y0 = g_MachineY;
    SendOutput(7, 0);
    RunnerPause(4000);
    // The spindle's run-down is time enough for the controller to reset:
    // read before the table moves, as the tool change does.
    RunnerReadPosition(30);
    if (g_AbortFlag)
        return;
    SendDL();
    SendEL();
    const int keptCode = g_JobCode;
    g_JobCode = JOB_IDLE;
    BinaryContactStop(8);
    g_MachineOffset = 0;
    SendDefaultSpeed();
    auto wait = [&view](unsigned pollPauseMs) {
        return RunnerWaitFollowing(pollPauseMs, [&view] { view.UpdatePositionDisplay(); });
    };
    if (!g_SkipProbeTest && !g_FixedPlungeMode) {
        SendXYTo(EdgeTouchPoint(x0, y0));
        RunnerPause(50);
        wait(20);
        SendZSpeedPulses(2000.0f);
        RunnerPause(30);
        SendZSpeedPulses(300.0f);
        RunnerPause(60);
        SendTouchDescent();
        RunnerPause(30);
        wait(15);
        if (g_AbortFlag)
            return;
        BinaryContactStop(0);
        if (!TakeTouch())
            return;
        SendDL();
        RunnerPause(20);
        SendZTo(g_ToolTouchZ - g_ZPulsesPerMM);
        RunnerWait();
        SendEL();
    }
    g_PositionPollOff = 1;
    view.StartTimer();
    SendZSpeed(g_LiftSpeed);
    RunnerPause(20);
    SendZTo(GetZUpPulses() - g_ZPulsesPerMM);
    RunnerPause(50);
    wait(15);
    if (g_AbortFlag)
        return;
    g_JobCode = keptCode;
    RestartSpindle(ModelContains("H") ? 5000 : 0);
    SendXYTo(x0, y0);
    RunnerPause(20);
    wait(15);
    g_PositionPollOff = 0;
    BinaryContactStop(0);
}
