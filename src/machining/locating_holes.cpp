// Writing the registration-hole text and the manual locating-hole search.
#include "machining/locating_holes.h"

#include "geometry/plane_geometry.h"
#include "link/link_state.h"
#include "link/machine_watch.h"
#include "machining/job_gate.h"
#include "machining/job_runner.h"
#include "machining/homing.h"
#include "machining/hole_text.h"
#include "machining/manual_moves.h"
#include "machining/position_dlg.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/registry.h"
#include "ui/line_store.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kPairMarkers[kRegistrationPairs] = {"First", "Second", "Third", "Forth",
                                                          "Fifth"};

// A hole line at table mils (x, y), in millimetres as the window shows them
// and every reader of the text takes them; four decimals keep a whole mil
// exact (0.0254 mm).
void WriteHoleLine(CLineEdit& text, double x, double y)
{
    constexpr double kMmPerMil = 0.0254;
    text.WriteLineF("X%.4fY%.4f", x * kMmPerMil, y * kMmPerMil);
}

bool TextHas(const CLineEdit& text, const std::string& word)
{
    for (int n = 0; n < text.GetLineCount(); ++n)
        if (text.GetLineText(n).find(word) != std::string::npos)
            return true;
    return false;
}

}  // namespace

void EnsureHoleHeader(CLineEdit& text)
{
    if (TextHas(text, "%"))
        return;
    text.WriteLineF("%s", "%");
    text.WriteLineF("%s", "T30C1.25");
}

int WriteHolePair(CLineEdit& text, int pair, double tableWidth, double tableHeight)
{
    if (pair < 1 || pair > kRegistrationPairs)
        return 0;
    const char* marker = kPairMarkers[pair - 1];
    if (TextHas(text, marker))
        return 0;
    const double s = pair * tableWidth / 12.0;
    const double y = tableHeight / 2.0;
    text.WriteLineF(";Set %s position", marker);
    WriteHoleLine(text, tableWidth / 2.0 - s, y);
    WriteHoleLine(text, tableWidth / 2.0 + s, y);
    return 1;
}

void WriteSquareHoles(CLineEdit& text, double a, double b, double tableWidth, double tableHeight)
{
    const double cx = tableWidth / 2.0, cy = tableHeight / 2.0;
    // The right-hand holes are the left-hand ones turned over about the
    // table's middle line, where the board turned over puts them: cut to a
    // whole mil each, an odd side or a table of no whole width left them up
    // to two mil apart, and the board did not sit on its pins.
    const double left = double(static_cast<long>(cx - a / 2.0));
    const double xs[2] = {left, tableWidth - left};
    const double ys[2] = {double(static_cast<long>(cy - b / 2.0)), double(static_cast<long>(cy + b / 2.0))};
    for (double y : ys)
        for (double x : xs)
            WriteHoleLine(text, x, y);
}

void AddHolePair(CLineEdit& text, int x, int y, double tableWidth)
{
    WriteHoleLine(text, x, y);
    // Where the board turned over puts the first, not cut to a whole mil.
    WriteHoleLine(text, tableWidth - x, y);
}

bool FindHoleNear(CHoleTextWalk& holes, const CDPoint& point, CDPoint* found)
{
    constexpr double kPickRadius = 40.0;
    if (!holes.Available())
        return false;
    holes.Restart();
    for (EHoleBlock block = holes.Next(); block != EHoleBlock::End; block = holes.Next()) {
        if (block != EHoleBlock::Position)
            continue;
        const CDPoint hole = holes.Point();
        if (Distance(hole.x, hole.y, point.x, point.y) < kPickRadius) {
            *found = hole;
            return true;
        }
    }
    return false;
}

void RunLocatingHoleSearch(CHoleTextWalk& holes, const CMachineViewHooks& view)
{
    if (!holes.Available()) {
        g_JobCode = 0;
        return;
    }
    g_PositionDlg.CreateOnce();
    g_PositionDlg.ShowWindow(true);
    view.home();
    g_MachineLink.SetDefaultSpeed();
    if (g_AbortFlag) {
        g_PositionDlg.ShowWindow(false);
        g_JobCode = 0;
        return;
    }
    g_MachineLink.CmdCO();
    g_MachineLink.Send();
    g_AbortFlag = 0;
    g_ToolDown = 0;
    g_JobRunning = 1;
    // From here where the table rests is judged against the moves sent: a
    // controller that reset, a limit switch or an emergency stop would show
    // the operator every later hole where it does not lie, as though the
    // board were misplaced. The walk ends there, with one message.
    WatchMachine(true);
    holes.SetReadOnly(true);
    view.startTimer();
    g_PositionPollOff = 0;
    Host().Sleep(300);
    g_PositionDlg.SetWindowText(LoadResString(IDS_MACHINE_POSITION));

    holes.Restart();
    long count = 0;
    while (!g_AbortFlag && g_JobCode != 0) {
        const EHoleBlock block = holes.Next();
        if (block == EHoleBlock::End)
            break;
        if (block != EHoleBlock::Position)
            continue;
        ++count;
        const CDPoint hole = holes.Point();
        const long x = static_cast<long>(hole.x);
        const long y = static_cast<long>(hole.y);
        char caption[32];
        std::snprintf(caption, sizeof caption, "Count: %ld", count);
        g_PositionDlg.SetWindowText(caption);
        g_MachineLink.SetDefaultSpeed();
        // A hole beyond the travel is told and passed over; STOP or a lost
        // controller end the walk at the loop's test.
        if (!MoveXYTo(x * static_cast<double>(g_PulsesPerMil),
                      y * static_cast<double>(g_PulsesPerMil)))
            continue;
        // Where the table stands is read before the operator looks, and
        // again after: a fault while the operator looked is found before
        // the next hole is driven to in the frame it left.
        if (!ReadPositionAnswered() || g_AbortFlag)
            break;
        g_MachineLink.CmdEB(0);
        g_MachineLink.Send();
        AfxMessageBox("Next Hole", MB_OK);
        if (g_AbortFlag || !ReadPositionAnswered() || g_AbortFlag)
            break;
        g_MachineLink.CmdEB(1);
        g_MachineLink.Send();
    }
    if (!g_AbortFlag)
        AwaitReady();
    holes.SetReadOnly(false);
    if (g_AbortFlag) {
        g_PositionDlg.ShowWindow(false);
        view.stopTimer();
        g_JobCode = 0;
        return;
    }
    StoreWorkName("");
    g_JobCode = 0;
    g_MachineLink.SetDefaultSpeed();
    g_MachineLink.CmdMA1(0.0f);
    g_MachineLink.Send();
    if (AwaitReady()) {
        g_MachineLink.CmdMA2(0.0f, 0.0f);
        g_MachineLink.Send();
        AwaitReady();
    }
    view.stopTimer();
    g_PositionDlg.ShowWindow(false);
    g_MachineLink.CmdEB(0);
    g_MachineLink.Send();
}
