// The targets of the moves sent while a job runs, and the judgement of a
// resting machine against them.
#include "link/machine_watch.h"

#include "link/link_state.h"
#include "link/machine_wait.h"
#include "platform/host.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "ui/line_store.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct CWatch {
    bool armed = false;
    bool contactStop = false;
    std::array<bool, 3> known{};
    std::array<double, 3> target{};
    // The next Z move is a touch-off's descent.
    bool touchNext = false;
    // Z went down to touch with the contact stop on: it may rest on the
    // surface above its target, never below it.
    bool zMayStopShort = false;
    // Since when the machine rests with its pause field held (0: it does
    // not), while it stands where it was sent.
    bool paused = false;
    std::uint32_t pausedSince = 0;
};

// A machine that rests this long with its pause field held is taken as
// stopped by its emergency stop: the job cannot know it will go on.
constexpr std::uint32_t kPauseAsStopMs = 500;

CWatch s_Watch;

const CProgramObjectReset s_Reset([] { s_Watch = CWatch{}; });

bool ValidAxis(int axis) { return axis >= 0 && axis < 3; }

// The numbers after the two command letters of an ASCII body.
std::vector<double> BodyValues(const std::string& body)
{
    std::vector<double> values;
    if (body.size() <= 2)
        return values;
    const char* p = body.c_str() + 2;
    for (;;) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        values.push_back(v);
        if (*end != ',')
            break;
        p = end + 1;
    }
    return values;
}

// The axes an ASCII frame code names: 22 Z, 33 X and Y, 66 all three.
std::vector<int> CodeAxes(const std::string& code)
{
    if (code == "22")
        return {2};
    if (code == "33")
        return {0, 1};
    if (code == "66")
        return {0, 1, 2};
    return {};
}

bool AllAxesRest()
{
    const auto& f = g_MachineLink.m_ReplyFields;
    return f[3] != 0 && f[4] != 0 && f[5] != 0;
}

bool StandsOffTarget()
{
    const std::array<std::int32_t, 3> at{g_MachineX, g_MachineY, g_MachineZ};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (!s_Watch.known[axis])
            continue;
        const double off = at[axis] - s_Watch.target[axis];
        if (axis == 2 && s_Watch.zMayStopShort ? off > kWatchTolerancePulses
                                               : std::fabs(off) > kWatchTolerancePulses)
            return true;
    }
    return false;
}

// The binary controller answers the position, the status and the moving
// axes to three queries: a move that ended between them looks like one that
// stopped short. Here the moving axes are asked first, then where they
// stand, into the reply fields; the pause field from the status when
// `askStatus`, else held (the caller has just read it so). False when an
// axis moves or a query went unanswered.
bool ReadBinaryRest(bool askStatus)
{
    bool answered = false;
    const unsigned char moving = g_BinLink.QueryDone(&answered);
    if (!answered || (moving & 0x07))
        return false;
    std::int32_t x = 0, y = 0, z = 0;
    if (!g_BinLink.ReadPosition(&x, &y, &z))
        return false;
    auto& f = g_MachineLink.m_ReplyFields;
    f[0] = x;
    f[1] = y;
    f[2] = z;
    f[3] = f[4] = f[5] = 1;
    f[REPLY_BUSY_FLAG] = !askStatus || (g_BinLink.QueryStatus() & 0x40) ? 1 : 0;
    return true;
}

long Pulses(double v) { return std::lround(v); }

}  // namespace

void WatchMachine(bool on)
{
    // The contact stop is the controller's setting, which outlives a job;
    // the targets are the job's.
    CWatch fresh;
    fresh.contactStop = s_Watch.contactStop;
    fresh.armed = on;
    s_Watch = fresh;
}

bool MachineWatched() { return s_Watch.armed; }

void WatchMoveTo(int axis, double target)
{
    if (!ValidAxis(axis))
        return;
    const auto a = static_cast<std::size_t>(axis);
    if (axis == 2) {
        // Z grows downward: a touch-off's move down may end on the surface.
        // The contact stop stays on through a job on the ASCII controller,
        // where no detector lies under the tool: a plunge that ends short
        // there cut nothing.
        const bool down = !s_Watch.known[a] || target > s_Watch.target[a];
        s_Watch.zMayStopShort = s_Watch.touchNext && s_Watch.contactStop && down;
        s_Watch.touchNext = false;
    }
    s_Watch.known[a] = true;
    s_Watch.target[a] = target;
}

void WatchMoveBy(int axis, double distance)
{
    if (!ValidAxis(axis))
        return;
    const auto a = static_cast<std::size_t>(axis);
    if (!s_Watch.known[a]) {
        if (axis == 2)
            s_Watch.zMayStopShort = s_Watch.touchNext = false;
        return;
    }
    WatchMoveTo(axis, s_Watch.target[a] + distance);
}

void WatchForget(unsigned mask)
{
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (mask & (1u << axis))
            s_Watch.known[axis] = false;
}

void WatchContactStop(bool on) { s_Watch.contactStop = on; }

void WatchTouchDescent() { s_Watch.touchNext = true; }

void WatchArc(double centreX, double centreY, double angleDegrees)
{
    if (!s_Watch.known[0] || !s_Watch.known[1])
        return;
    const double angle = angleDegrees * 3.14159265358979323846 / 180.0;
    const double dx = s_Watch.target[0] - centreX, dy = s_Watch.target[1] - centreY;
    s_Watch.target[0] = centreX + dx * std::cos(angle) - dy * std::sin(angle);
    s_Watch.target[1] = centreY + dx * std::sin(angle) + dy * std::cos(angle);
}

void WatchAsciiFrame(const std::string& code, const std::string& body)
{
    const std::string letters = body.substr(0, 2);
    const std::vector<int> axes = CodeAxes(code);
    const std::vector<double> values = BodyValues(body);
    if (letters == "MA" || letters == "VA" || letters == "MR") {
        for (std::size_t i = 0; i < axes.size() && i < values.size(); ++i) {
            if (letters == "MR")
                WatchMoveBy(axes[i], values[i]);
            else
                WatchMoveTo(axes[i], values[i]);
        }
    } else if (letters == "CA" && values.size() >= 3) {
        WatchArc(values[0], values[1], values[2]);
    } else if (letters == "HM") {
        for (int axis : axes)
            WatchForget(1u << axis);
    } else if (letters == "ST") {
        WatchForget(0x07);
    } else if (letters == "EL" || letters == "DL") {
        WatchContactStop(letters == "EL");
    }
}

namespace {

// The judgement of the reply fields; `confirmed`: read in an order no move's
// end can fall between (ReadBinaryRest), else a binary reply is read again
// so before the machine is stopped for it.
bool Judge(bool confirmed)
{
    if (!s_Watch.armed || !AllAxesRest())
        return true;
    const bool held = g_MachineLink.m_ReplyFields[REPLY_BUSY_FLAG] != 0;
    bool stopped = false;
    if (StandsOffTarget()) {
        stopped = confirmed || g_ControllerKind != 1 || (ReadBinaryRest(true) && StandsOffTarget());
    } else if (!held) {
        s_Watch.paused = false;
    } else if (!s_Watch.paused) {
        s_Watch.paused = true;
        s_Watch.pausedSince = GetTickCount();
    } else {
        stopped = GetTickCount() - s_Watch.pausedSince >= kPauseAsStopMs;
    }
    if (!stopped)
        return true;
    const CWatch seen = s_Watch;
    const bool emergency = g_MachineLink.m_ReplyFields[REPLY_BUSY_FLAG] != 0;
    const long x = g_MachineX, y = g_MachineY, z = g_MachineZ;
    // Once: the stop's own replies must not judge the machine again.
    WatchMachine(false);
    HaltMachine();
    // A controller lost on the way has been reported as such.
    if (!g_BinLink.m_Port.IsOpen())
        return false;
    NoteMachineStopTold();
    auto wanted = [&](std::size_t axis, long at) {
        return seen.known[axis] ? Pulses(seen.target[axis]) : at;
    };
    if (emergency)
        AfxMessageBox(FormatResText(IDS_MACHINE_EMERGENCY_STOP, x, y, z), MB_OK | MB_ICONSTOP);
    else
        AfxMessageBox(FormatResText(IDS_MACHINE_POSITION_LOST, x, y, z, wanted(0, x), wanted(1, y),
                                    wanted(2, z)),
                      MB_OK | MB_ICONSTOP);
    return false;
}

}  // namespace

bool CheckWatchedPosition() { return Judge(false); }

void JudgeBinaryRestWhileBusy()
{
    if (s_Watch.armed && ReadBinaryRest(false))
        Judge(true);
}
