// The binary framed protocol: frame building, the acknowledgement and resend
// rule, the queries with their answer checksums, and the commands that keep
// the link's idea of the axis counters and the output word.
#include "link/bin_link.h"

#include "link/link_state.h"
#include "link/machine_wait.h"
#include "link/machine_watch.h"
#include "platform/host.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

std::uint32_t ByteSum(std::int32_t value)
{
    auto u = static_cast<std::uint32_t>(value);
    return (u & 0xFF) + ((u >> 8) & 0xFF) + ((u >> 16) & 0xFF) + (u >> 24);
}

void PutBig(std::vector<unsigned char>& out, std::int32_t value, int bytes)
{
    auto u = static_cast<std::uint32_t>(value);
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

std::int32_t GetBig32(const unsigned char* p)
{
    return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                     (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]));
}

// ---- The arc the controller draws ----
//
// The controller turns the table about the centre it is given, keeps the
// radius it starts on, and ends on that circle toward the end it is given,
// which the link puts about a pulse inside the circle. From a start on a
// whole pulse a centre on a whole pulse has a radius that misses the
// planned end's by up to a pulse or so, and the end's direction bends by
// up to a pulse more: the centre and the end given are chosen among the
// whole pulses near the plan for the arc that keeps closest to it.

struct CArcPoint {
    double x, y;
};

double Gap(const CArcPoint& a, const CArcPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The turn from angle `from` to angle `to` the arc's way round (radians).
double TurnBetween(double from, double to, bool counterClockwise)
{
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    double turn = std::remainder(to - from, kTurn);
    if (counterClockwise && turn <= 0.0)
        turn += kTurn;
    if (!counterClockwise && turn >= 0.0)
        turn -= kTurn;
    return turn;
}

// Points of an arc about `centre` from `startAngle` by `turn` (radians) at
// a quarter, half and three quarters of its way.
std::array<CArcPoint, 3> ArcSamples(const CArcPoint& centre, double radius, double startAngle,
                                    double turn)
{
    std::array<CArcPoint, 3> at{};
    for (int i = 0; i < 3; ++i) {
        const double a = startAngle + turn * (i + 1) / 4.0;
        at[static_cast<std::size_t>(i)] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
    return at;
}

struct CArcFit {
    std::int32_t centreX = 0, centreY = 0;  // absolute pulses
    std::int32_t towardX = 0, towardY = 0;  // the end given, inside the circle
    bool found = false;
};

// The frame's centre and end for the arc from the pulse (px, py) about
// the planned centre to the planned end, whose pulse is (tx, ty).
CArcFit FitArc(std::int32_t px, std::int32_t py, const CArcPoint& plannedCentre,
               const CArcPoint& plannedEnd, std::int32_t tx, std::int32_t ty, bool counterClockwise)
{
    const CArcPoint start{double(px), double(py)};
    const CArcPoint target{double(tx), double(ty)};
    const double startAngle = std::atan2(start.y - plannedCentre.y, start.x - plannedCentre.x);
    const double plannedTurn = TurnBetween(
        startAngle, std::atan2(plannedEnd.y - plannedCentre.y, plannedEnd.x - plannedCentre.x),
        counterClockwise);
    const std::array<CArcPoint, 3> planned =
        ArcSamples(plannedCentre, Gap(plannedEnd, plannedCentre), startAngle, plannedTurn);
    // A centre further from the planned one than this bends the arc more
    // than the radius it would save.
    constexpr double kCentreReach = 1.5;
    // An arc that ends off the end's pulse needs a line of its own after
    // it: one that ends on it is taken first, as long as it keeps this close
    // to the plan (pulses) all along.
    constexpr double kOnEndShape = 1.5;
    CArcFit best;
    bool bestOnEnd = false;
    double bestCost = 0.0;
    const std::int32_t rx = BinPulses(plannedCentre.x), ry = BinPulses(plannedCentre.y);
    for (std::int32_t cy = ry - 2; cy <= ry + 2; ++cy)
        for (std::int32_t cx = rx - 2; cx <= rx + 2; ++cx) {
            const CArcPoint centre{double(cx), double(cy)};
            if ((cx != rx || cy != ry) && Gap(centre, plannedCentre) > kCentreReach)
                continue;
            const double radius = Gap(start, centre);
            const double reach = Gap(target, centre);
            if (radius < 1.0 || reach <= 0.0)
                continue;
            // As the rule of the frames has it: the end scaled toward the
            // centre by min / (max + 1) of the two radii; then the whole
            // pulses around that point, for the one whose direction is best.
            const double f = std::min(radius, reach) / (std::max(radius, reach) + 1.0);
            const std::int32_t qx0 = BinPulses(cx + (tx - cx) * f);
            const std::int32_t qy0 = BinPulses(cy + (ty - cy) * f);
            for (std::int32_t qy = qy0 - 2; qy <= qy0 + 2; ++qy)
                for (std::int32_t qx = qx0 - 2; qx <= qx0 + 2; ++qx) {
                    const double inward = Gap({double(qx), double(qy)}, centre);
                    if (inward < 1.0 || inward >= radius)
                        continue;
                    const CArcPoint end{cx + (qx - cx) * radius / inward, cy + (qy - cy) * radius / inward};
                    const double angle = std::atan2(start.y - cy, start.x - cx);
                    const double turn =
                        TurnBetween(angle, std::atan2(end.y - cy, end.x - cx), counterClockwise);
                    const std::array<CArcPoint, 3> drawn = ArcSamples(centre, radius, angle, turn);
                    double cost = Gap(end, plannedEnd);
                    for (std::size_t i = 0; i < drawn.size(); ++i)
                        cost = std::max(cost, Gap(drawn[i], planned[i]));
                    const bool onEnd =
                        BinPulses(end.x) == tx && BinPulses(end.y) == ty && cost <= kOnEndShape;
                    if (!best.found || (onEnd && !bestOnEnd) || (onEnd == bestOnEnd && cost < bestCost)) {
                        best = {cx, cy, qx, qy, true};
                        bestOnEnd = onEnd;
                        bestCost = cost;
                    }
                }
        }
    return best;
}

}  // namespace

std::vector<unsigned char> BuildBinFrame(unsigned char command, const unsigned char* payload,
                                         std::size_t payloadLength, std::uint32_t argSum)
{
    std::vector<unsigned char> frame;
    frame.reserve(3 + payloadLength);
    frame.push_back(0xFF);
    frame.push_back(static_cast<unsigned char>((command + argSum) & 0xFF));
    frame.push_back(command);
    for (std::size_t i = 0; i < payloadLength; ++i)
        frame.push_back(payload[i]);
    return frame;
}

std::vector<unsigned char> BinFrameNone(unsigned char command)
{
    return BuildBinFrame(command, nullptr, 0, 0);
}

std::vector<unsigned char> BinFrame8(unsigned char command, std::int32_t value)
{
    unsigned char p = static_cast<unsigned char>(value);
    return BuildBinFrame(command, &p, 1, ByteSum(value));
}

std::vector<unsigned char> BinFrame16(unsigned char command, std::int32_t value)
{
    std::vector<unsigned char> p;
    PutBig(p, value, 2);
    return BuildBinFrame(command, p.data(), p.size(), ByteSum(value));
}

std::vector<unsigned char> BinFrame24(unsigned char command, std::int32_t value)
{
    std::vector<unsigned char> p{0x00};
    PutBig(p, value, 3);
    return BuildBinFrame(command, p.data(), p.size(), ByteSum(value));
}

std::vector<unsigned char> BinFrame32(unsigned char command, const std::int32_t* values, int count)
{
    std::vector<unsigned char> p;
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        PutBig(p, values[i], 4);
        sum += ByteSum(values[i]);
    }
    return BuildBinFrame(command, p.data(), p.size(), sum);
}

std::vector<unsigned char> BinFrame4x16(unsigned char command, const std::int32_t values[4])
{
    std::vector<unsigned char> p;
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        PutBig(p, values[i], 2);
        sum += ByteSum(values[i]);
    }
    return BuildBinFrame(command, p.data(), p.size(), sum);
}

std::int32_t BinPulses(double v)
{
    if (!(v == v))
        return 0;
    constexpr double kMost = 2147483647.0;
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -kMost, kMost)));
}

std::int32_t BinRateValue(float frequency)
{
    if (!(frequency > 0.0f))
        return 0;
    // Single precision, as the controller's rate tables were worked out.
    float value = 8000000.0f / frequency;
    return value >= 16777215.0f ? 16777215 : static_cast<std::int32_t>(value);
}

// ---- Port level ----

int CBinLink::Open(const char* portName)
{
    if (!m_Port.Open(portName)) {
        m_LastError = static_cast<std::uint32_t>(m_Port.LastError());
        g_AbortFlag = 1;
        return 0;
    }
    if (!m_Port.Configure(g_BaudRate)) {
        m_LastError = static_cast<std::uint32_t>(m_Port.LastError());
        m_Port.Close();
        g_AbortFlag = 1;
        return 0;
    }
    m_Port.Purge();
    m_Port.PulseRts(100, 200);
    return 1;
}

int CBinLink::OpenAndProbe(const char* portName)
{
    if (!Open(portName))
        return 0;
    if (QueryDone() & 0x07) {
        m_Port.Close();
        return 0;
    }
    Cmd1F(292);
    Cmd20(59);
    return 1;
}

unsigned CBinLink::Read(unsigned char* buf, unsigned n)
{
    if (n == 0)
        return 0;
    if (!m_Port.IsOpen() || !m_Port.ReadExact(buf, n, m_ReadTimeoutMs)) {
        buf[0] = '0';
        // Silence is for the protocol to judge; a line that hung up is gone.
        if (m_Port.HungUp())
            g_MachineLink.ControllerLost();
        return 0;
    }
    return n;
}

unsigned CBinLink::Write(const void* buf, unsigned n)
{
    // A reply must be read before the next frame: unread input is thrown away.
    m_Port.Purge();
    std::size_t sent = m_Port.Write(buf, n);
    if (sent != n) {
        m_LastError = static_cast<std::uint32_t>(m_Port.LastError());
        g_MachineLink.ControllerLost();
    }
    return static_cast<unsigned>(sent);
}

unsigned CBinLink::WriteByte(unsigned char b)
{
    return Write(&b, 1);
}

// ---- Frames with acknowledgement ----

namespace {

// The question after a command's silence: which axes move. Its answer is the
// acceptance byte and the moving bits (never 0xF0), so after it a second
// acceptance byte can only be the command's own, late.
constexpr unsigned char kHeardQuestion = ';';

class CBinExchange : public CFrameExchange {
public:
    CBinExchange(CBinLink& link, const std::vector<unsigned char>& frame, bool query)
        : m_Link(link), m_Frame(frame), m_Query(query)
    {
    }
    bool IsQuery() const override { return m_Query; }
    bool Send() override
    {
        return m_Link.Write(m_Frame.data(), static_cast<unsigned>(m_Frame.size())) ==
               m_Frame.size();
    }
    bool Ask() override
    {
        const std::vector<unsigned char> question = BinFrameNone(kHeardQuestion);
        if (m_Link.m_Port.Write(question.data(), question.size()) == question.size())
            return true;
        m_Link.m_LastError = static_cast<std::uint32_t>(m_Link.m_Port.LastError());
        return false;
    }
    EAnswer Read(unsigned windowMs, bool asked) override
    {
        unsigned char reply = 0;
        if (!ReadByte(reply, windowMs))
            return Gone() ? EAnswer::Gone : EAnswer::Silent;
        if (reply != BIN_ACK)
            return EAnswer::Refused;
        if (!asked)
            return EAnswer::Accepted;
        unsigned char next = 0;
        // The acceptance alone: the question's answer is still on its way
        // behind it, and the next frame's purge throws it away.
        if (!ReadByte(next, windowMs))
            return Gone() ? EAnswer::Gone : EAnswer::Accepted;
        if (next != BIN_ACK)
            return EAnswer::Unheard;  // the question's answer came first
        ReadByte(next, windowMs);      // the question's moving bits
        return EAnswer::Accepted;
    }
    void Quiet(unsigned ms) override
    {
        const std::uint32_t start = GetTickCount();
        for (;;) {
            const std::uint32_t spent = GetTickCount() - start;
            if (spent >= ms || !m_Link.m_Port.IsOpen() ||
                !m_Link.m_Port.WaitForInput(ms - spent))
                return;
            unsigned char scratch[64];
            m_Link.m_Port.ReadNow(scratch, sizeof scratch);
        }
    }

private:
    bool Gone() const { return !m_Link.m_Port.IsOpen() || m_Link.m_Port.HungUp(); }
    bool ReadByte(unsigned char& byte, unsigned windowMs)
    {
        return m_Link.m_Port.IsOpen() && m_Link.m_Port.ReadExact(&byte, 1, windowMs);
    }

    CBinLink& m_Link;
    const std::vector<unsigned char>& m_Frame;
    bool m_Query;
};

}  // namespace

int CBinLink::SendFrame(const std::vector<unsigned char>& frame, bool query)
{
    CBinExchange exchange(*this, frame, query);
    if (ExchangeFrame(exchange) == EAnswer::Accepted)
        return 1;
    // A frame the rule could not get through leaves the job with a step
    // missing, or a step made that the program does not know of: the line
    // is not fit to go on.
    g_MachineLink.ControllerLost();
    return 0;
}

int CBinLink::CommandNone(unsigned char command)
{
    return SendFrame(BinFrameNone(command));
}

int CBinLink::Command8(unsigned char command, std::int32_t value)
{
    return SendFrame(BinFrame8(command, value));
}

int CBinLink::Command16(unsigned char command, std::int32_t value)
{
    return SendFrame(BinFrame16(command, value));
}

int CBinLink::Command24Rate(unsigned char command, float frequency)
{
    return SendFrame(BinFrame24(command, BinRateValue(frequency)));
}

int CBinLink::Command32(unsigned char command, std::int32_t value)
{
    return SendFrame(BinFrame32(command, &value, 1));
}

int CBinLink::SendFrames32(unsigned char command, const std::int32_t* values, int count)
{
    return SendFrame(BinFrame32(command, values, count));
}

int CBinLink::CmdColon(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    const std::int32_t values[4] = {a, b, c, d};
    return SendFrame(BinFrame4x16(':', values));
}

unsigned char CBinLink::QueryByte(unsigned char command, bool* ok)
{
    if (ok)
        *ok = false;
    if (!SendFrame(BinFrameNone(command), true))
        return 0;
    unsigned char value = 0;
    if (Read(&value, 1) == 0)
        return 0;
    if (ok)
        *ok = true;
    return value;
}

int CBinLink::ReadBlock(unsigned char command, std::int32_t* values, int count)
{
    if (!SendFrame(BinFrameNone(command), true))
        return 0;
    unsigned char answer[17];
    unsigned length = static_cast<unsigned>(count) * 4 + 1;
    if (Read(answer, length) != length)
        return 0;
    unsigned sum = 0;
    for (unsigned i = 0; i + 1 < length; ++i)
        sum += answer[i];
    if ((sum & 0xFF) != answer[length - 1])
        return 0;
    for (int i = 0; i < count; ++i)
        values[i] = GetBig32(answer + 4 * i);
    return 1;
}

// ---- Outputs ----

int CBinLink::WriteOutputs()
{
    return Command16(0x1E, m_OutputWord);
}

int CBinLink::SetOutputBit(int group, int bit, bool on)
{
    if (group < 1 || group > 4 || bit < 0 || bit > 3)
        return 0;
    std::uint16_t mask = static_cast<std::uint16_t>(1u << (4 * (group - 1) + bit));
    std::uint16_t word = on ? (m_OutputWord | mask) : (m_OutputWord & ~mask);
    const int accepted = Command16(0x1E, word);
    // The words of the stop sent to a controller being given up build on
    // each other whether or not it answered: a word it took without an
    // answer must not have its spindle bit set again by the next one.
    if (accepted || g_MachineLink.m_SafeStopping)
        m_OutputWord = word;
    return accepted;
}

int CBinLink::SpindleOnPulse()
{
    int ok = SetOutputBit(1, 2, true);
    Sleep(50);
    return SetOutputBit(1, 2, false) && ok;
}

int CBinLink::SpindleOffPulse()
{
    int ok = SetOutputBit(1, 3, true);
    Sleep(50);
    return SetOutputBit(1, 3, false) && ok;
}

int CBinLink::PulseOutputsOff()
{
    // The output words' bits of the pulses: group, bit.
    static const int kPulseBits[][2] = {
        {1, 2},  // the spindle's start pulse
        {3, 3},  // the signal output, in the order it is switched off
        {2, 2},
    };
    int ok = 1;
    for (const auto& pulse : kPulseBits) {
        const unsigned mask = 1u << (4 * (pulse[0] - 1) + pulse[1]);
        if (m_OutputWord & mask)
            ok = SetOutputBit(pulse[0], pulse[1], false) && ok;
    }
    return ok;
}

// ---- Counters and moves ----

int CBinLink::SetPosX(std::int32_t v)
{
    // A counter loaded is a new frame: the axis is judged again from its
    // next move.
    WatchForget(0x01);
    if (!Command32('$', v))
        return 0;
    m_PosX = v;
    return 1;
}

int CBinLink::SetPosY(std::int32_t v)
{
    // A counter loaded is a new frame: the axis is judged again from its
    // next move.
    WatchForget(0x02);
    if (!Command32('%', v))
        return 0;
    m_PosY = v;
    return 1;
}

int CBinLink::SetPosZ(std::int32_t v)
{
    // A counter loaded is a new frame: the axis is judged again from its
    // next move.
    WatchForget(0x04);
    if (!Command32('&', v))
        return 0;
    m_PosZ = v;
    return 1;
}

int CBinLink::StepMove(unsigned char positive, unsigned char negative, std::int32_t distance,
                       std::int32_t* stored)
{
    const int axis = stored == &m_PosX ? 0 : stored == &m_PosY ? 1 : stored == &m_PosZ ? 2 : -1;
    if (distance != 0) {
        std::int32_t magnitude = distance < 0 ? -distance : distance;
        if (!Command32(distance < 0 ? negative : positive, magnitude))
            return 0;
        *stored += distance;
    }
    WatchMoveTo(axis, *stored);
    return 1;
}

int CBinLink::MoveXTo(std::int32_t target)
{
    return StepMove(0x40, 0x41, m_AbsoluteMode ? target - m_PosX : target, &m_PosX);
}

int CBinLink::MoveYTo(std::int32_t target)
{
    return StepMove('B', 'C', m_AbsoluteMode ? target - m_PosY : target, &m_PosY);
}

int CBinLink::MoveZTo(std::int32_t target)
{
    return StepMove('0', '1', m_AbsoluteMode ? target - m_PosZ : target, &m_PosZ);
}

int CBinLink::Move4To(std::int32_t target)
{
    return StepMove('S', 'T', m_AbsoluteMode ? target - m_Pos4 : target, &m_Pos4);
}

int CBinLink::MoveXBy(std::int32_t distance) { return StepMove(0x40, 0x41, distance, &m_PosX); }
int CBinLink::MoveYBy(std::int32_t distance) { return StepMove('B', 'C', distance, &m_PosY); }
int CBinLink::MoveZBy(std::int32_t distance) { return StepMove('0', '1', distance, &m_PosZ); }

int CBinLink::LineMoveXY(std::int32_t x, std::int32_t y)
{
    std::int32_t values[2] = {x, y};
    if (m_AbsoluteMode) {
        values[0] -= m_PosX;
        values[1] -= m_PosY;
    }
    if ((values[0] != 0 || values[1] != 0) && !SendFrames32(0x81, values, 2))
        return 0;
    m_PosX += values[0];
    m_PosY += values[1];
    WatchMoveTo(0, m_PosX);
    WatchMoveTo(1, m_PosY);
    return 1;
}

int CBinLink::TwoSegmentMove(unsigned char command, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2)
{
    if (g_AbortFlag)
        return 0;
    // Where the arc itself ends is the controller's to round; the closing
    // line below sets the end the axes must rest on.
    WatchForget(0x03);
    double d1 = std::hypot(double(x1) - m_PosX, double(y1) - m_PosY);
    double d2 = std::hypot(double(x2) - x1, double(y2) - y1);
    double f = std::min(d1, d2) / (std::max(d1, d2) + 1.0);
    std::int32_t values[4];
    if (m_AbsoluteMode) {
        values[0] = x1 - m_PosX;
        values[1] = y1 - m_PosY;
        values[2] = static_cast<std::int32_t>(x1 + (x2 - x1) * f - m_PosX);
        values[3] = static_cast<std::int32_t>(y1 + (y2 - y1) * f - m_PosY);
        if ((values[2] == 0 || values[3] == 0) && std::abs(values[2] - values[3]) < 5)
            values[2] = values[3] = 0;
    } else {
        // Start and end can coincide: then there is no second leg to scale.
        if (command == 0x82)
            f = d2 > 0.0 ? d1 / d2 : 0.0;
        values[0] = x1;
        values[1] = y1;
        values[2] = static_cast<std::int32_t>(x1 + (x2 - x1) * f);
        values[3] = static_cast<std::int32_t>(y1 + (y2 - y1) * f);
    }
    return SendArc(command, values, x2, y2);
}

int CBinLink::SendArc(unsigned char command, const std::int32_t values[4], std::int32_t endX,
                      std::int32_t endY)
{
    if (!SendFrames32(command, values, 4))
        return 0;
    if (command == 0x82) {
        m_PosX += values[2];
        m_PosY += values[3];
    }
    // The last wait read back where the table stands: adding the second pair
    // once more would put the next absolute move off by the arc's travel.
    if (!WaitPositionIdle() || !LineMoveXY(endX, endY) || !WaitPositionIdle())
        return 0;
    return 1;
}

int CBinLink::ArcMove(double centreX, double centreY, double endX, double endY, double sweep)
{
    if (g_AbortFlag)
        return 0;
    const unsigned char command = sweep > 0.0 ? 0x80 : 0x82;
    const std::int32_t tx = BinPulses(endX), ty = BinPulses(endY);
    // Relative frames know no pulse the table stands on: the rule as it is.
    if (!m_AbsoluteMode)
        return TwoSegmentMove(command, BinPulses(centreX), BinPulses(centreY), tx, ty);
    if (std::abs(tx - m_PosX) <= 1 && std::abs(ty - m_PosY) <= 1) {
        // Back where it started: a ring, which the controller turns whole
        // when given its own start, and which ends where the tool stands;
        // a sliver of an arc is the step to its end.
        if (std::fabs(sweep) <= 180.0)
            return LineMoveXY(tx, ty);
        return TwoSegmentMove(command, BinPulses(centreX), BinPulses(centreY), m_PosX, m_PosY);
    }
    const CArcFit fit = FitArc(m_PosX, m_PosY, {centreX, centreY}, {endX, endY}, tx, ty, sweep > 0.0);
    if (!fit.found)
        return LineMoveXY(tx, ty);  // no circle to turn on
    WatchForget(0x03);
    const std::int32_t values[4] = {fit.centreX - m_PosX, fit.centreY - m_PosY, fit.towardX - m_PosX,
                                    fit.towardY - m_PosY};
    return SendArc(command, values, tx, ty);
}

int CBinLink::Cmd02(int v)
{
    WatchContactStop(v != 0);
    return Command16(0x02, v);
}

int CBinLink::Reset()
{
    WatchForget(0x07);
    return CommandNone('?');
}

int CBinLink::LineMove80(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    return ArcMove(x1, y1, x2, y2, 360.0);
}

int CBinLink::LineMove82(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    return ArcMove(x1, y1, x2, y2, -360.0);
}

int CBinLink::LoadAxisParam(int mask, std::int32_t value, int subCode)
{
    if (!Command32('$', value))
        return 0;
    static const unsigned char commands[3] = {0x09, 0x0A, 0x0B};
    int ok = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (mask & (1 << axis))
            ok = Command8(commands[axis], subCode) && ok;
    }
    return ok;
}

// ---- Queries ----

int CBinLink::ReadPosition(std::int32_t* x, std::int32_t* y, std::int32_t* z)
{
    std::int32_t values[3];
    if (!ReadBlock('3', values, 3))
        return 0;
    *x = values[0];
    *y = values[1];
    *z = values[2];
    return 1;
}

int CBinLink::ReadPosition4(std::int32_t* x, std::int32_t* y, std::int32_t* z, std::int32_t* a)
{
    std::int32_t values[4];
    if (!ReadBlock('Q', values, 4))
        return 0;
    *x = values[0];
    *y = values[1];
    *z = values[2];
    *a = values[3];
    return 1;
}

int CBinLink::QueryGreater(std::int32_t* value)
{
    return ReadBlock('>', value, 1);
}

unsigned char CBinLink::QueryDone(bool* answered)
{
    bool ok = false;
    unsigned char state = QueryByte(';', &ok);
    if (answered)
        *answered = ok;
    return ok ? state : 0xFF;
}

unsigned char CBinLink::StatusByte()
{
    for (int i = 0; i < 100; ++i) {
        bool ok = false;
        unsigned char status = QueryByte('2', &ok);
        if (!ok)
            break;  // a silent controller will not answer the next 99 either
        if (status != 0)
            return status;
    }
    g_AbortFlag = 1;
    return 0;
}

int CBinLink::UpdatePositionIfIdle()
{
    if (QueryDone() & 0x07)
        return 0;
    // A failed position read keeps the stored positions.
    ReadPosition(&m_PosX, &m_PosY, &m_PosZ);
    return 1;
}

int CBinLink::CheckCable()
{
    unsigned char in4 = ReadInputs4();
    unsigned char in5 = ReadInputs5();
    unsigned char in6 = ReadInputs6();
    if (!((in4 & in5 & in6) & 0x01))
        return 0;
    Reset();
    SetOutputBit(1, 0, true);
    SetOutputBit(2, 0, true);
    SetOutputBit(3, 0, true);
    g_AbortFlag = 1;
    AfxMessageBox("Machine I/O Cable Connnect Fail !");
    return 1;
}

// ---- Waits ----

bool CBinLink::WaitUntil(const std::function<bool(bool* answered)>& done) const
{
    CWaitLimits limits;
    limits.pollMs = 2;
    return WaitMachine(
               [&done] {
                   bool answered = false;
                   if (done(&answered))
                       return EPoll::Done;
                   return answered ? EPoll::Waiting : EPoll::NoAnswer;
               },
               limits) == EWaitEnd::Done;
}

bool CBinLink::WaitAxesIdle(unsigned char axisMask)
{
    return WaitUntil([&](bool* answered) { return (QueryDone(answered) & axisMask) == 0; });
}

bool CBinLink::WaitPositionIdle()
{
    return WaitUntil([&](bool* answered) {
        if (QueryDone(answered) & 0x07)
            return false;
        ReadPosition(&m_PosX, &m_PosY, &m_PosZ);
        return true;
    });
}
