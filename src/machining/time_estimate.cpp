// The time estimate of the whole job the operator is about to run: the
// drilling tool by tool, the engraving of each side's layers that the jobs
// cut (once for every placed copy), the outline pass by pass, each job's
// homing and approach, and the tool changes with their touch-offs. Each
// move is timed as the machine makes it from what the program sends the
// controller in use: ramped from rest to rest with the set-up's
// accelerations, at the rapid, lift, plunge, cutting and arc speeds, the
// dwell after each plunge, and the exchange on the line that each move
// takes at the controller's baud rate, with the link's own pauses for an
// answer. The machining report lists the parts and the total.
#include "machining/machining_report.h"

#include "geometry/plane_geometry.h"
#include "link/ascii_link.h"
#include "link/motion_time.h"
#include "machining/machine_setup.h"
#include "machining/drill_job.h"
#include "machining/job_runner.h"
#include "machining/path_jobs.h"
#include "machining/plunge_speed.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Trunc(double v) { return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)); }

// Characters of a text as printf makes it.
int Chars(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::max(n, 0);
}

// What the controller in use costs: its line, its accelerations, and the
// speeds as it takes them (pulses/s).
struct CController {
    bool ascii = false;
    double baud = 0.0;
    double xyAcceleration = 0.0, zAcceleration = 0.0;

    // A speed in mm/s as the controller is given it: the binary controller
    // counts in tens of pulses/s, cut to whole tens.
    double Speed(double mmPerSecond, double pulsesPerMM) const
    {
        const double pulses = mmPerSecond * pulsesPerMM;
        return ascii ? pulses : std::trunc(pulses / kBinarySpeedUnit) * kBinarySpeedUnit;
    }
};

// The exchanges on the line around each move of the engraving job, and how
// they fall in with the move. On the ASCII line a command frame is EOT,
// "00", the two code digits, STX, the body, ETX and its checksum, answered
// by ACK; a question has ENQ and no checksum, and after it the link pauses
// a moment, then as long as the controller needs to answer (nothing for
// the position "ZZ"). On the binary line a frame is 0xFF, the checksum, the
// command byte and its payload, answered by one byte; after a move the link
// asks its status ('2'), its moving axes (';') and its position ('3'). The
// commands go out before the move starts; the first question and the pause
// after it go while the machine moves, and its answer comes once the move
// has ended.
class CExchange {
public:
    explicit CExchange(const CController& controller) : m_C(controller) {}

    void AsciiCommand(int body) { m_Command += 8 + body + 1; }
    // A command the link sends while the move runs, before it asks.
    void AsciiCommandAlongside(int body) { m_During += Line(8 + body + 1); }
    void BinaryCommand(int payload) { m_Command += 3 + payload + 1; }
    void Ready() { Question(2, 5, kReadyReplyPauseMs); }          // "ID?" -> "id1"
    void Connected() { Question(2, 5, kConnectedReplyPauseMs); }  // "MP?" -> "mp0"
    void Position() { Question(2, 4 + 33, 0.0); }                 // "ZZ?" -> eleven numbers
    void BinaryPoll()
    {
        Question(0, 2 - 1, 0.0);   // status
        Question(0, 2 - 1, 0.0);   // moving axes
        Question(0, 14 - 1, 0.0);  // position
    }

    // The seconds of a move of `motion` seconds with this exchange about it.
    double With(double motion) const
    {
        return Line(m_Command) + std::max(motion, m_During) + m_After;
    }

private:
    double Line(double characters) const { return LineSeconds(characters, m_C.baud); }
    // A question of `body` characters (the binary one's frame has none) and
    // a reply of `reply` characters.
    void Question(int body, int reply, double replyPauseMs)
    {
        const double frame = m_C.ascii ? 7 + body : 3 + body;
        const double asked = Line(frame) + (m_C.ascii ? kQueryPauseMs / 1000.0 : 0.0);
        const double answered = Line(reply) + replyPauseMs / 1000.0;
        if (!m_Asked) {
            m_During += asked;
            m_After += answered;
        } else {
            m_After += asked + answered;
        }
        m_Asked = true;
    }

    const CController& m_C;
    double m_Command = 0.0;
    double m_During = 0.0;
    double m_After = 0.0;
    bool m_Asked = false;
};

// How a job moves its tool: the speeds as the controller takes them
// (pulses/s), the Z travel between the lift height and the working depth
// (pulses), the dwell after each plunge.
struct CToolMotion {
    double feed = 0, arc = 0, lift = 0, plunge = 0;
    double zTravel = 0;
    double dwellSeconds = 0;
    bool followsSurface = false;
};

// The lift height above the surface (mm): the whole millimetres of the
// setting, and the margin the job adds (half a millimetre for engraving,
// two for drilling and routing).
double LiftAboveSurfaceMM(double margin) { return std::trunc(g_LiftHeight) + margin; }

// A job's moves timed one by one (pulses and seconds).
class CMoveTimer {
public:
    CMoveTimer(const CController& controller, const CToolMotion& motion) : m_C(controller), m_M(motion)
    {
        m_Rapid = m_C.Speed(g_RapidSpeed, g_XYPulsesPerMM);
        m_RapidY = m_C.Speed(g_RapidSpeed * 1.414, g_XYPulsesPerMM);
    }

    const CController& Controller() const { return m_C; }

    // The table's own motion at the rapid speed: the ASCII controller moves
    // both axes together; the binary one each axis on its own, side by
    // side, Y at 1.414 times the X speed.
    double Table(const CDPoint& from, const CDPoint& to) const
    {
        const double dx = std::fabs(to.x - from.x), dy = std::fabs(to.y - from.y);
        if (m_C.ascii)
            return RampedMoveSeconds(std::hypot(dx, dy), m_Rapid, m_C.xyAcceleration);
        return std::max(RampedMoveSeconds(dx, m_Rapid, m_C.xyAcceleration),
                        RampedMoveSeconds(dy, m_RapidY, m_C.xyAcceleration));
    }

    double Z(double distance, double speed) const
    {
        return RampedMoveSeconds(distance, speed, m_C.zAcceleration);
    }

    // A step of the job that is not a cut: `commands` commands, `waits`
    // waits for the machine and `reads` readings of its position, around a
    // move of `motion` seconds. A job's own wait reads the position once the
    // machine is ready (the binary link asks its status, moving axes and
    // position twice over); a wait that only follows the machine on the
    // position window asks whether it is ready (the binary link once over).
    double Step(double motion, int commands, int waits, int reads = -1) const
    {
        const bool follows = reads >= 0;
        CExchange e(m_C);
        for (int i = 0; i < commands; ++i) {
            if (m_C.ascii)
                e.AsciiCommand(12);
            else
                e.BinaryCommand(4);
        }
        for (int i = 0; i < waits; ++i) {
            if (m_C.ascii) {
                e.Ready();
                if (!follows)
                    e.Position();
            } else {
                e.BinaryPoll();
                if (!follows)
                    e.BinaryPoll();
            }
        }
        for (int i = 0; i < reads; ++i) {
            if (m_C.ascii)
                e.Position();
            else
                e.BinaryPoll();
        }
        return e.With(motion);
    }

    // A wait that follows the machine on the position window, and reads
    // where it ended after a pause of `readPause` seconds.
    double Follow(double motion, int commands, double readPause) const
    {
        return Step(motion, commands, 1, 1) + readPause;
    }

    // The tool lifted, the table moved to `to` at the rapid speed from
    // `from` (pulses), the tool plunged and left to dwell, the cutting
    // speed set: each move with its speed, each waited for.
    double Travel(const CDPoint& from, const CDPoint& to) const
    {
        const double lift = Z(m_M.zTravel, m_M.lift);
        const double plunge = Z(m_M.zTravel, m_M.plunge);
        CExchange up(m_C), across(m_C), down(m_C), feed(m_C);
        if (m_C.ascii) {
            up.AsciiCommand(Chars("SP%.1f", m_M.lift));
            up.AsciiCommand(Chars("MA%.1f", m_M.zTravel));
            across.AsciiCommand(Chars("SP%.1f,%.1f", m_Rapid, m_Rapid));
            across.AsciiCommand(Chars("MA%.1f,%.1f", to.x, to.y));
            down.AsciiCommand(Chars("SP%.1f", m_M.plunge));
            down.AsciiCommand(Chars("MA%.1f", m_M.zTravel));
            feed.AsciiCommand(Chars("SP%.1f,%.1f", m_M.feed, m_M.feed));
            // Each wait asks whether the machine is ready and where it
            // stands; the lift waits once more before it starts.
            for (CExchange* wait : {&up, &up, &across, &down}) {
                wait->Ready();
                wait->Position();
            }
        } else {
            up.BinaryCommand(2);
            up.BinaryCommand(4);
            across.BinaryCommand(2);
            across.BinaryCommand(2);
            across.BinaryCommand(4);
            across.BinaryCommand(4);
            down.BinaryCommand(2);
            down.BinaryCommand(4);
            feed.BinaryCommand(2);
            feed.BinaryCommand(2);
            // The waits poll the lift and the table three times each (the
            // lift's own wait, the position shown, the wait before the
            // table moves), the plunge twice.
            for (CExchange* wait : {&up, &up, &up, &across, &across, &across, &down, &down})
                wait->BinaryPoll();
        }
        return up.With(lift) + across.With(Table(from, to)) + down.With(plunge) + m_M.dwellSeconds +
               feed.With(0.0);
    }

    // A drilled hole: the table to `to`, the drill down and up `pecks`
    // times, each move with its speed and waited for.
    double Hole(const CDPoint& from, const CDPoint& to, int pecks) const
    {
        double seconds = Step(Table(from, to), 2, 1);
        for (int i = 0; i < std::max(pecks, 1); ++i)
            seconds += Step(Z(m_M.zTravel, m_M.plunge), 2, 1) + Step(Z(m_M.zTravel, m_M.lift), 2, 1);
        return seconds;
    }

    // A line of `length` pulses cut to `to`; `boardLength` in mil.
    double Line(double length, const CDPoint& to, double boardLength) const
    {
        CExchange e(m_C);
        if (m_C.ascii) {
            e.AsciiCommand(Chars("VA%.1f,%.1f", to.x, to.y));
            // A longer line is followed until the controller is ready; a
            // shorter one is shown at its end at once, and showing it
            // sends the working depth again while the surface is followed.
            if (boardLength > 30.0)
                e.Ready();
            else if (m_M.followsSurface)
                e.AsciiCommandAlongside(Chars("MA%.1f", m_M.zTravel));
            e.Connected();
        } else {
            e.BinaryCommand(8);
            e.BinaryPoll();
        }
        return e.With(RampedMoveSeconds(length, m_M.feed, m_C.xyAcceleration));
    }

    // An arc of `length` pulses about `centre` (pulses).
    double Arc(double length, const CDPoint& centre) const
    {
        CExchange e(m_C), feed(m_C);
        double motion = RampedMoveSeconds(length, m_M.arc, m_C.xyAcceleration);
        if (m_C.ascii) {
            if (m_M.arc != m_M.feed)
                e.AsciiCommand(Chars("SP%.1f,%.1f", m_M.arc, m_M.arc));
            e.AsciiCommand(Chars("CA%.1f,%.1f,%.2f", centre.x, centre.y, 180.0));
            e.Ready();
            e.Position();
            feed.AsciiCommand(Chars("SP%.1f,%.1f", m_M.feed, m_M.feed));
            feed.Connected();
        } else {
            // The arc, then a line of about a pulse onto the planned end.
            if (m_M.arc != m_M.feed)
                e.BinaryCommand(2);
            e.BinaryCommand(16);
            e.BinaryCommand(8);
            motion += RampedMoveSeconds(1.0, m_M.feed, m_C.xyAcceleration);
            e.BinaryPoll();
            e.BinaryPoll();
            feed.BinaryCommand(2);
            feed.BinaryCommand(2);
            feed.BinaryPoll();
        }
        return e.With(motion) + feed.With(0.0);
    }

private:
    const CController& m_C;
    CToolMotion m_M;
    double m_Rapid = 0, m_RapidY = 0;
};

// The plunge speed (mm/s) the engraving and outline jobs take up: the
// prompt offers it first and the operator confirms it.
constexpr double kLayerJobPlungeSpeed = 3.0;

// Where the touch-off finds the board is known only once a tool touched
// it: taken as this far (mm) below the height the touch-off starts from.
constexpr double kTouchBelowTopMM = 5.0;

unsigned StepTitle(EJobStep step)
{
    switch (step) {
    case EJobStep::RegistrationHoles: return IDS_ESTIMATE_REGISTRATION_HOLES;
    case EJobStep::Drilling: return IDS_ESTIMATE_DRILLING;
    case EJobStep::ComponentSide: return IDS_ESTIMATE_COMPONENT_SIDE;
    case EJobStep::SolderSide: return IDS_ESTIMATE_SOLDER_SIDE;
    case EJobStep::Outline: return IDS_ESTIMATE_OUTLINE;
    case EJobStep::ToolChanges: break;
    }
    return IDS_ESTIMATE_TOOL_CHANGES;
}

// The binary controller's spindle is switched with the pauses it needs to
// come up to speed or to stop (a spindle model "H" spins up for 6 s, "J"
// for 3 s and is given 3 s more, any other 2 s; "H" is slowed before it
// stops); the ASCII controller switches it at once.
bool ModelHas(char letter) { return g_MachineModel.find(letter) != std::string::npos; }

double SpindleOnSeconds(const CController& c)
{
    if (c.ascii)
        return 0.0;
    if (ModelHas('H'))
        return 0.2 + 6.0;
    if (ModelHas('J'))
        return 6.0;
    return 2.0;
}

double SpindleOffSeconds(const CController& c, double rpm = g_SpindleSpeed)
{
    if (c.ascii)
        return 0.0;
    return (ModelHas('H') ? std::max(0.0, rpm) / 30.0 / 1000.0 : 0.0) + 2.0;
}

CDPoint Placed(const CLayoutBlock& block, double x, double y)
{
    CDPoint p(x - block.m_RefCentre.x, y - block.m_RefCentre.y);
    ApplyBoardOrientation(block, &p);
    return p;
}

// The whole job walked as the jobs run it, part by part.
class CJobWalk {
public:
    CJobWalk(const CEstimateInput& input, CJobEstimate& out) : m_In(input), m_Out(out)
    {
        m_C.ascii = g_ControllerKind == 0;
        m_C.baud = m_C.ascii ? kAsciiBaud : g_BaudRate;
        m_C.xyAcceleration = XYAccelerationSent(g_ControllerKind);
        m_C.zAcceleration = ZAccelerationSent(g_ControllerKind);
        m_PerMil = g_PulsesPerMil;
        m_Z = g_ZPulsesPerMM;
        // The machining area: the copies' extents on the table.
        bool first = true;
        for (const auto& block : *m_In.blocks) {
            const auto& e = block->m_Extent;
            const double l = std::min(e.left, e.right) * m_PerMil, r = std::max(e.left, e.right) * m_PerMil;
            const double t = std::min(e.top, e.bottom) * m_PerMil, b = std::max(e.top, e.bottom) * m_PerMil;
            m_Left = first ? l : std::min(m_Left, l), m_Right = first ? r : std::max(m_Right, r);
            m_Top = first ? t : std::min(m_Top, t), m_Bottom = first ? b : std::max(m_Bottom, b);
            first = false;
        }
    }

    void RegistrationHoles(bool twoSided);
    void Drilling();
    void Side(int side, bool resumed);
    void Outline();
    void ToolChanges();
    // The isolation and milling jobs of the side in work, which are not
    // timed: named, so the total is not taken for the whole job.
    void IsolationAndClearing(int side);

private:
    CToolMotion Motion(double feed, double arcLimit, double arcSpeed, double plunge, double zTravel) const
    {
        CToolMotion m;
        m.feed = m_C.Speed(feed, g_XYPulsesPerMM);
        m.arc = feed > arcLimit ? m_C.Speed(arcSpeed, g_XYPulsesPerMM) : m.feed;
        m.lift = m_C.Speed(g_LiftSpeed, m_Z);
        m.plunge = m_C.Speed(plunge, m_Z);
        m.zTravel = zTravel;
        m.followsSurface = !g_FixedPlungeMode;
        return m;
    }
    CDPoint Corner() const { return CDPoint(m_Left, m_Top); }
    double MM(double pulses) const { return g_XYPulsesPerMM > 0.0f ? pulses / g_XYPulsesPerMM : 0.0; }
    // The machine homed, the set-up sent, the table to the area's corner;
    // at the end the tool up and the table home.
    void HomingAndApproach(EJobStep step, const CMoveTimer& timer, const CDPoint& end, double zUp);
    // A tool change where the machine stands, `zAt` pulses deep; the
    // touch-off with it when `touch`. The registration holes' change
    // `confirms` its touch-off: slower, and back to the top after it.
    void Change(const CMoveTimer& timer, const CDPoint& at, double zAt, bool touch, bool confirms = false,
                double rpm = g_SpindleSpeed);
    // One layer's segments on every copy, from `at` (left where the last
    // ended), past the first `toSkip` segments of the walk; the outline
    // passes over the selected copies and the segments a range set aside.
    void Layer(const CMoveTimer& timer, const CPathRecord& layer, CDPoint& at, long& toSkip,
               double& seconds, double& rapid, double& cut, int& plunges, bool outline);
    double Surface() const { return (g_ZTop + kTouchBelowTopMM) * m_Z; }

    const CEstimateInput& m_In;
    CJobEstimate& m_Out;
    CController m_C;
    double m_PerMil = 0, m_Z = 0;
    double m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    double m_ChangeSeconds = 0, m_ChangeLength = 0;
    int m_Changes = 0, m_Touches = 0;
};

void CJobWalk::HomingAndApproach(EJobStep step, const CMoveTimer& timer, const CDPoint& end, double zUp)
{
    const CDPoint home(0.0, 0.0);
    // Homing from home sends the set-up (its own pause) and waits for each
    // axis; the approach waits at the corner.
    double seconds = timer.Step(0.0, 30, 5) + 0.2 + 0.02;
    seconds += timer.Step(timer.Table(home, Corner()), 2, 1) + 0.1;
    seconds += timer.Step(timer.Z(zUp, m_C.Speed(g_LiftSpeed, m_Z)), 2, 1);
    seconds += timer.Step(timer.Table(end, home), 2, 1) + timer.Step(0.0, 3, 0);
    // The spindle stops at the end of the job.
    seconds += SpindleOffSeconds(m_C);
    CEstimatePart part;
    part.step = step;
    part.name = LoadResString(IDS_ESTIMATE_HOMING);
    part.seconds = seconds;
    part.lengthMM = MM(Distance(home.x, home.y, m_Left, m_Top) + Distance(end.x, end.y, home.x, home.y));
    m_Out.parts.push_back(part);
}

void CJobWalk::Change(const CMoveTimer& timer, const CDPoint& at, double zAt, bool touch, bool confirms,
                      double rpm)
{
    ++m_Changes;
    // Z runs up to its switch at the homing speed (the binary controller's
    // Z homing at a third of the homing speed, counted in tens of pulses/s).
    // The binary link waits for it; with the ASCII controller the change
    // waits for it, and reads the position, before the table moves.
    const double zHomeSpeed = m_C.ascii ? g_ParamM14 * m_Z
                                        : std::trunc(g_HomeSpeed * m_Z / 30.0) * kBinarySpeedUnit;
    // The position read, Z homed, the spindle stopped, the signal for the
    // operator on and off.
    double seconds = 0.03 + timer.Step(0.0, 0, 0, 1);
    const double zHome = timer.Z(zAt, zHomeSpeed);
    const double homingFrom = seconds;
    seconds += timer.Step(m_C.ascii ? 0.0 : zHome, 1, 0, 0) + 0.2;
    seconds += timer.Step(0.0, 3, 0, 0) + SpindleOffSeconds(m_C, rpm);
    if (m_C.ascii)
        seconds = std::max(seconds, homingFrom + zHome);
    seconds += timer.Step(0.0, 0, 1);
    CDPoint stand = at;
    if (ToolChangeAtFront()) {
        const CDPoint front(at.x, ToolChangeFrontY());
        seconds += timer.Follow(timer.Table(stand, front), 2, 0.02);
        m_ChangeLength += Distance(stand.x, stand.y, front.x, front.y);
        stand = front;
    }
    // The position read once the operator has changed the tool.
    seconds += 0.03 + timer.Step(0.0, 0, 0, 1);
    if (touch && !g_SkipProbeTest && !g_FixedPlungeMode) {
        ++m_Touches;
        // To the nearer Y edge of the area, down to the top at 2000
        // pulses/s, on until the tool touches, back up a millimetre (the
        // confirmed touch-off: to the top), then to the lift height.
        const bool bottom = at.y - m_Top > m_Bottom - at.y;
        const CDPoint edge(at.x, bottom ? m_Bottom : m_Top);
        const double top = g_ZTop * m_Z;
        const double touchSpeed =
            confirms ? (m_C.ascii ? 300.0 : m_C.Speed(300.0 / m_Z, m_Z)) : m_C.Speed(2.0, m_Z);
        seconds += timer.Step(0.0, m_C.ascii ? 2 : 3, 0, 0);
        seconds += timer.Follow(timer.Table(stand, edge), 2, 0.02) + 0.05;
        seconds +=
            timer.Follow(timer.Z(top, m_C.ascii ? 2000.0 : m_C.Speed(2000.0 / m_Z, m_Z)), 2, 0.015) + 0.03;
        // A spindle model "H" spins the tool for the touch.
        const double spin = !m_C.ascii && ModelHas('H') ? 0.05 + timer.Step(0.0, 3, 0, 0) : 0.0;
        seconds += timer.Follow(timer.Z(Surface() - top, touchSpeed), 2, 0.015) + 0.09 + spin;
        seconds += 0.1 + timer.Step(0.0, 1, 0, 1) + 0.02;
        const double back = confirms ? Surface() - top : m_Z;
        seconds += timer.Step(timer.Z(back, touchSpeed), 2, 1);
        if (!confirms)
            seconds +=
                timer.Follow(timer.Z(LiftAboveSurfaceMM(0.0) * m_Z, m_C.Speed(g_LiftSpeed, m_Z)), 2, 0.015) +
                0.07;
        m_ChangeLength += 2.0 * Distance(stand.x, stand.y, edge.x, edge.y);
        stand = edge;
    }
    // The spindle on, the table back where the change began.
    seconds += timer.Step(0.0, 1, 0, 0) + SpindleOnSeconds(m_C) + timer.Follow(timer.Table(stand, at), 1, 0.015) +
               0.02;
    m_ChangeSeconds += seconds;
}

void CJobWalk::Layer(const CMoveTimer& timer, const CPathRecord& layer, CDPoint& at, long& toSkip,
                     double& seconds, double& rapid, double& cut, int& plunges, bool outline)
{
    const float perMil = static_cast<float>(m_PerMil);
    for (const auto& block : *m_In.blocks) {
        // A copy left out of the partial machining is passed over by the
        // engraving and the outline alike; its segments still count among
        // those a resumed engraving skips.
        if (block->m_Selected) {
            toSkip = std::max(0L, toSkip - static_cast<long>(layer.items.size()));
            continue;
        }
        const CDPoint centre = block->m_Centre;
        // Each copy starts with a travel; then the engraving travels only
        // where a segment starts beyond its join from the last end (in the
        // board's mil, as the job judges it), the outline wherever one
        // does not start at the last end.
        bool travelled = false;
        CDPoint last(0.0, 0.0), lastOnBoard(0.0, 0.0);
        for (const auto& segment : layer.items) {
            if (toSkip > 0) {
                --toSkip;
                continue;
            }
            if (segment->flag != 0 || (outline && segment->skip != 0))
                continue;
            const CDPoint start = Placed(*block, segment->x1, segment->y1);
            const CDPoint end = Placed(*block, segment->x2, segment->y2);
            const CDPoint from = travelled ? (last + centre) * perMil : at;
            const CDPoint begin = (start + centre) * perMil;
            const CDPoint to = (end + centre) * perMil;
            const bool joins = outline ? start == last
                                       : EngraveJoins(lastOnBoard.x, lastOnBoard.y, segment->x1, segment->y1);
            const bool line = segment->type == 0 || segment->type == 10;
            const bool travel = !travelled || !joins;
            if (travel) {
                ++plunges;
                rapid += Distance(begin.x, begin.y, from.x, from.y);
                seconds += timer.Travel(from, begin);
                travelled = true;
            } else if (!line && from != begin) {
                // The engraving's line onto an arc's start from beside it.
                const double onto = Distance(begin.x, begin.y, from.x, from.y);
                cut += onto;
                seconds += timer.Line(onto, begin,
                                      Distance(lastOnBoard.x, lastOnBoard.y, segment->x1, segment->y1));
            }
            if (line) {
                // A line is cut from where the tool stands: beside its start
                // where the tool stayed down.
                const CDPoint& lineFrom = travel ? begin : from;
                const double length = Distance(to.x, to.y, lineFrom.x, lineFrom.y);
                cut += length;
                seconds +=
                    timer.Line(length, to, Distance(segment->x1, segment->y1, segment->x2, segment->y2));
            } else {
                const double a = ArcAngle(segment->x1, segment->y1, segment->cx, segment->cy);
                const double b = ArcAngle(segment->x2, segment->y2, segment->cx, segment->cy);
                const double r = Distance(segment->cx, segment->cy, segment->x1, segment->y1) * m_PerMil;
                const double length = std::fabs(ArcSweep(segment->type, a, b)) * kPi / 180.0 * r;
                cut += length;
                seconds += timer.Arc(length, (Placed(*block, segment->cx, segment->cy) + centre) * perMil);
            }
            last = end;
            lastOnBoard = CDPoint(segment->x2, segment->y2);
            at = to;
        }
    }
}

void CJobWalk::Side(int side, bool resumed)
{
    const EJobStep step = side == 0 ? EJobStep::ComponentSide : EJobStep::SolderSide;
    // Segments an interrupted engraving of this side machined already are
    // not counted.
    long toSkip = resumed && m_In.resumeCount > 0 ? m_In.resumeCount : 0;
    CDPoint at = Corner();
    std::optional<float> lastTool;
    const CMoveTimer plain(m_C, Motion(g_EngraveSpeed, kEngraveArcLimit, kEngraveArcSpeed,
                                       kLayerJobPlungeSpeed, 0.0));
    bool any = false;
    double zUp = 0.0;
    for (const auto& layer : *m_In.pathLayers) {
        if (layer->side != side || !m_In.layerVisible || !m_In.layerVisible(layer->name) ||
            layer->items.empty())
            continue;
        // The tool goes from the lift height down to the layer's depth below
        // the surface.
        CToolMotion motion = Motion(g_EngraveSpeed, kEngraveArcLimit, kEngraveArcSpeed, kLayerJobPlungeSpeed,
                                    std::trunc(m_Z * LiftAboveSurfaceMM(0.0)) + m_Z / 2.0 +
                                        std::trunc(layer->depth) + m_Z * g_EngraveDepth);
        int dwellMs = 0;
        EngraveToolPrompt(layer->size, layer->depth, false, dwellMs);
        motion.dwellSeconds = dwellMs / 1000.0;
        const CMoveTimer timer(m_C, motion);
        if (!lastTool || std::fabs(*lastTool - layer->size) > 6.0f) {
            Change(timer, at, any ? Surface() : 0.0, true);
            lastTool = layer->size;
        }
        any = true;
        zUp = std::trunc(m_Z * LiftAboveSurfaceMM(0.5));
        CEstimatePart part;
        part.step = step;
        part.name = layer->name;
        double rapid = 0, cut = 0;
        int plunges = 0;
        Layer(timer, *layer, at, toSkip, part.seconds, rapid, cut, plunges, false);
        part.lengthMM = MM(rapid + cut);
        if (side == g_CurrentSide) {
            AddRapidLength(layer->name, static_cast<float>(Trunc(rapid)));
            AddCutLength(layer->name, static_cast<float>(Trunc(cut)));
            AddPlungeCount(layer->name, plunges);
            AddMachineSeconds(layer->name, static_cast<float>(part.seconds));
        }
        m_Out.parts.push_back(part);
    }
    if (any)
        HomingAndApproach(step, plain, at, Surface() - zUp);
}

void CJobWalk::Outline()
{
    std::vector<const CPathRecord*> layers;
    for (const CPathRecord* layer : OutlineRouteLayers(*m_In.pathLayers, m_In.layerVisible))
        if (!layer->items.empty())
            layers.push_back(layer);
    if (layers.empty())
        return;
    CDPoint at = Corner();
    std::optional<float> lastTool;
    std::vector<CEstimatePart> parts(layers.size());
    const double up = std::trunc(m_Z * LiftAboveSurfaceMM(2.0));
    for (float depth : RoutePassDepths(g_RouteDepth, g_RouteAutoFlag != 0)) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const CPathRecord& layer = *layers[i];
            const CMoveTimer timer(m_C, Motion(g_RouteSpeed, 8.0, 8.0, kLayerJobPlungeSpeed,
                                               up + std::trunc(layer.depth) + m_Z * (depth + 0.2)));
            if (!lastTool || *lastTool != layer.size) {
                Change(timer, at, lastTool ? Surface() : 0.0, true);
                lastTool = layer.size;
            }
            double rapid = 0, cut = 0;
            int plunges = 0;
            long none = 0;
            Layer(timer, layer, at, none, parts[i].seconds, rapid, cut, plunges, true);
            parts[i].lengthMM += MM(rapid + cut);
        }
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        parts[i].step = EJobStep::Outline;
        parts[i].name = layers[i]->name;
        m_Out.parts.push_back(parts[i]);
    }
    const CMoveTimer plain(m_C, Motion(g_RouteSpeed, 8.0, 8.0, kLayerJobPlungeSpeed, 0.0));
    HomingAndApproach(EJobStep::Outline, plain, at, Surface() - up);
}

void CJobWalk::RegistrationHoles(bool twoSided)
{
    if (!twoSided)
        return;
    if (m_In.registrationHoles.empty()) {
        m_Out.parts.push_back(CEstimatePart{EJobStep::RegistrationHoles,
                                            LoadResString(IDS_ESTIMATE_REGISTRATION_HOLES), 0.0, 0.0, false});
        return;
    }
    // Through board and table with the first drill, plunged at 5 mm/s.
    const double up = std::trunc(m_Z * LiftAboveSurfaceMM(2.0));
    const double depth = g_DrillDepth <= 3.5f ? 3.7 : g_DrillDepth;
    const CMoveTimer timer(m_C, Motion(g_RapidSpeed, 0.0, 0.0, 5.0, up + m_Z * depth));
    const CDPoint corner = g_SkipProbeTest ? CDPoint(0.0, 0.0) : Corner();
    Change(timer, corner, 0.0, true, true, 30000.0);
    CEstimatePart part;
    part.step = EJobStep::RegistrationHoles;
    char name[96];
    std::snprintf(name, sizeof name, LoadResString(IDS_ESTIMATE_DRILL_TOOL).c_str(), 30, 1.25,
                  static_cast<int>(m_In.registrationHoles.size()));
    part.name = name;
    CDPoint at = corner;
    for (const CDPoint& hole : m_In.registrationHoles) {
        const CDPoint to = hole * static_cast<float>(m_PerMil);
        part.seconds += timer.Hole(at, to, 1);
        part.lengthMM += MM(Distance(at.x, at.y, to.x, to.y));
        at = to;
    }
    m_Out.parts.push_back(part);
    HomingAndApproach(EJobStep::RegistrationHoles, timer, at, Surface() - up);
}

void CJobWalk::Drilling()
{
    if (!m_In.drillTools || m_In.drillTools->empty())
        return;
    const std::vector<CHoleVisit> order = DrillOrder(*m_In.drillTools, *m_In.blocks, ESelectedCopies::Skip);
    if (order.empty())
        return;
    const double up = std::trunc(m_Z * LiftAboveSurfaceMM(2.0));
    const float perMil = static_cast<float>(m_PerMil);
    CDPoint at = Corner();
    // The drill's plunge speed comes with its size; the setting in force
    // is left as it is.
    const float kept = g_PlungeSpeed;
    bool large = false, detect = true;
    std::size_t lastTool = m_In.drillTools->size();
    int lastNumber = -1;
    float lastSize = -1.0f;
    std::size_t part = 0;  // the current tool's, in m_Out.parts
    double zAt = 0.0;
    for (const CHoleVisit& visit : order) {
        const CDrillTool& tool = *(*m_In.drillTools)[visit.tool];
        const double mm = tool.diameter / 39.37;
        SelectZelta6DrillParam(static_cast<float>(mm));
        const double plunge = g_PlungeSpeed;
        g_PlungeSpeed = kept;
        if (visit.tool != lastTool) {
            lastTool = visit.tool;
            if (mm <= g_SimDrillSize)
                large = false;
            const bool same = tool.toolNumber == lastNumber && tool.diameter == lastSize;
            lastNumber = tool.toolNumber, lastSize = tool.diameter;
            if (!same && tool.mode != 0 && !large) {
                if (mm > g_SimDrillSize && g_FixedPlungeMode == 0)
                    large = true;
                if (tool.mode == 1 || (tool.mode & 0xF) == 3)
                    Change(CMoveTimer(m_C, Motion(g_RapidSpeed, 0.0, 0.0, plunge, up)), at, zAt,
                           detect || large);
                if (!g_DrillMultiplyDetect)
                    detect = false;
            }
            char name[96];
            std::snprintf(name, sizeof name, LoadResString(IDS_ESTIMATE_DRILL_TOOL).c_str(), tool.toolNumber,
                          mm, static_cast<int>(tool.holes.size() * m_In.blocks->size()));
            part = m_Out.parts.size();
            m_Out.parts.push_back(CEstimatePart{EJobStep::Drilling, name, 0.0, 0.0, true});
        }
        const CDPoint to = (Placed(*(*m_In.blocks)[visit.block], tool.holes[visit.hole]->x,
                                   tool.holes[visit.hole]->y) +
                            (*m_In.blocks)[visit.block]->m_Centre) *
                           perMil;
        CEstimatePart& tally = m_Out.parts[part];
        tally.lengthMM += MM(Distance(at.x, at.y, to.x, to.y));
        if (large) {
            // Milled by the router: down on the hole's edge at the routing
            // depth, once round, up.
            const double r =
                std::max(0.0, tool.diameter / 2.0 * m_PerMil - g_SimToolSize * g_XYPulsesPerMM / 2.0);
            const CMoveTimer timer(m_C,
                                   Motion(g_RouteSpeed, 0.0, 0.0, plunge, up + m_Z * (g_RouteDepth + 0.2)));
            const CDPoint edge(to.x + r, to.y);
            tally.seconds += timer.Hole(at, edge, 1) + timer.Arc(2.0 * kPi * r, to);
            tally.lengthMM += MM(2.0 * kPi * r);
        } else {
            const CMoveTimer timer(m_C, Motion(g_RapidSpeed, 0.0, 0.0, plunge, up + m_Z * g_DrillDepth));
            tally.seconds += timer.Hole(at, to, PeckCount(tool.mode));
        }
        at = to;
        zAt = Surface() - up;
    }
    HomingAndApproach(EJobStep::Drilling, CMoveTimer(m_C, Motion(g_RapidSpeed, 0.0, 0.0, kept, up)), at,
                      Surface() - up);
}

void CJobWalk::IsolationAndClearing(int side)
{
    const EJobStep step = side == 0 ? EJobStep::ComponentSide : EJobStep::SolderSide;
    const std::pair<std::size_t, unsigned> jobs[] = {{m_In.isolationSegments, IDS_ESTIMATE_ISOLATION_JOB},
                                                     {m_In.clearingStrokes, IDS_ESTIMATE_CLEARING_JOB}};
    for (const auto& [items, text] : jobs) {
        if (items == 0)
            continue;
        char name[96];
        std::snprintf(name, sizeof name, LoadResString(text).c_str(), static_cast<long>(items));
        m_Out.parts.push_back(CEstimatePart{step, name, 0.0, 0.0, false});
    }
}

void CJobWalk::ToolChanges()
{
    if (m_Changes == 0)
        return;
    char name[96];
    std::snprintf(name, sizeof name, LoadResString(IDS_ESTIMATE_CHANGES).c_str(), m_Changes, m_Touches);
    m_Out.parts.push_back(
        CEstimatePart{EJobStep::ToolChanges, name, m_ChangeSeconds, MM(m_ChangeLength), true});
}

}  // namespace

double CJobEstimate::StepSeconds(EJobStep step) const
{
    double seconds = 0.0;
    for (const CEstimatePart& part : parts)
        if (part.step == step)
            seconds += part.seconds;
    return seconds;
}

double CJobEstimate::TotalSeconds() const
{
    double seconds = 0.0;
    for (const CEstimatePart& part : parts)
        seconds += part.seconds;
    return seconds;
}

CJobEstimate EstimateJob(const CEstimateInput& input)
{
    CJobEstimate estimate;
    AddRapidLength("Reset", 0.0f);
    AddCutLength("Reset", 0.0f);
    AddPlungeCount("Reset", 0);
    AddMachineSeconds("Reset", 0.0f);
    if (!input.blocks || input.blocks->empty())
        return estimate;
    static const COwnedList<CPathRecord> kNoLayers;
    CEstimateInput in = input;
    if (!in.pathLayers)
        in.pathLayers = &kNoLayers;
    bool sides[2] = {false, false};
    for (const auto& layer : *in.pathLayers)
        if ((layer->side == 0 || layer->side == 1) && in.layerVisible && in.layerVisible(layer->name) &&
            !layer->items.empty())
            sides[layer->side] = true;
    CJobWalk walk(in, estimate);
    // A board with copper on both sides is turned over the pins of its
    // registration holes, a job of its own.
    walk.RegistrationHoles(sides[0] && sides[1]);
    walk.Drilling();
    // The holes go through from the first side.
    const int first = sides[0] || !sides[1] ? 0 : 1;
    for (int side : {first, 1 - first}) {
        if (sides[side])
            walk.Side(side, side == g_CurrentSide);
        if (side == (g_CurrentSide == 1 ? 1 : 0))
            walk.IsolationAndClearing(side);
    }
    walk.Outline();
    walk.ToolChanges();
    return estimate;
}

void CMachiningReportDlg::Estimate(const CEstimateInput& input)
{
    const CJobEstimate estimate = EstimateJob(input);
    if (!input.blocks || input.blocks->empty())
        return;
    long total = 0;
    std::optional<EJobStep> shown;
    for (const CEstimatePart& part : estimate.parts) {
        if (part.step != shown) {
            shown = part.step;
            m_ReportText.WriteLineF("[ %s ]", LoadResString(StepTitle(part.step)).c_str());
            // The engraving of the side in work is estimated from where
            // Continue takes it up: said, as the time is not the whole side's.
            const EJobStep inWork = g_CurrentSide == 1 ? EJobStep::SolderSide : EJobStep::ComponentSide;
            if (part.step == inWork && input.resumeCount > 0)
                m_ReportText.WriteLineF(LoadResString(IDS_ESTIMATE_CONTINUED).c_str(),
                                        static_cast<long>(input.resumeCount) + 1);
        }
        if (part.estimated)
            total += WritePartSummary(part.name, part.lengthMM, part.seconds);
        else
            m_ReportText.WriteLineF(LoadResString(IDS_ESTIMATE_NOT_COVERED).c_str(), part.name.c_str());
    }
    if (estimate.parts.empty())
        m_ReportText.WriteLine(LoadResString(IDS_ESTIMATE_NOTHING));
    m_ReportText.WriteLine("-----------( TOTAL )-----------");
    m_ReportText.WriteLineF(LoadResString(IDS_ESTIMATED_TIME).c_str(), total / 3600, total % 3600 / 60,
                            total % 60);
}
