// The simulated controller: a pseudo-terminal master read by a thread that
// decodes frames, keeps the machine's state and queues the answers.
#include "controller_simulator.h"
#include "sim_pty.h"

#include "link/motion_time.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// kAck is the first byte of every answer ExecuteBinary queues for an accepted frame. kRefuse is
// the single byte queued for an unknown command, a bad checksum or a refused frame.
constexpr unsigned char kAck = 0xF0;
constexpr unsigned char kRefuse = 0x0F;
// ASCII control characters that frame the text protocol. EOT opens a frame, STX starts its body,
// ETX ends a command and is followed by a checksum byte, and ENQ ends a query, which carries no
// checksum. ACK and NAK are the one-byte replies to commands.
constexpr char EOT = 0x04, STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, NAK = 0x15;

// Payload bytes after the command byte; -1 for a byte that is no command.
int PayloadLength(unsigned char c)
{
    // HandleBinary uses this count to know how many bytes after the command byte belong to the
    // frame. A byte with no entry here is refused as unknown.
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 'G': case 0x20:
        return 1;
    case 0x0C: case 0x0D: case 0x0E: case 'H':
        return 4;  // a zero byte and 24 bits
    case '!': case '"': case '#': case 'N': case '$': case '%': case '&': case 'O':
    case '0': case '1': case 0x40: case 'A': case 'B': case 'C': case 'S': case 'T': case '=':
        return 4;
    // ':' carries four 16-bit values, which ExecuteBinary reads as big-endian pairs; 0x81 and 0x85
    // carry two 32-bit relative distances, X then Y.
    case ':': case 0x81: case 0x85:
        return 8;
    // Three 32-bit relative distances: X, Y and Z.
    case 0x89: case 0x8D:
        return 12;
    // Four 32-bit values. 0x80 and 0x82 pass all four to BinaryArc; 0x84 and 0x86 use only the
    // third and fourth as the end point.
    case 0x80: case 0x82: case 0x84: case 0x86:
        return 16;
    // Homing, stop and every query carry no payload.
    case 0x27: case '(': case ')': case 'P': case '<': case '7': case '8': case '9': case '?':
    case '2': case '3': case 'Q': case '4': case '5': case '6': case 'R': case 0x5C: case ';':
    case 'U': case '>':
        return 0;
    default:
        break;
    }
    // The remaining low control bytes and these letters carry one 16-bit value, which
    // ExecuteBinary masks to 0..65535. Examples are the speeds 0x1B to 0x1D and the contact stop
    // 0x02.
    if (c <= 0x08 || (c >= 0x0F && c <= 0x1F) || c == 'D' || c == 'E' || c == 'F' || c == 'I' ||
        c == 'J' || c == 'K' || c == 'L' || c == 'M' || (c >= 'V' && c <= '['))
        return 2;
    // -1 makes HandleBinary log the byte, drop only the leading 0xFF and answer kRefuse.
    return -1;
}

// The commands that ask about the machine (status, moving axes, inputs,
// positions) rather than tell it something.
bool IsQuery(unsigned char c)
{
    // Every byte listed here has a zero-length payload. ExecuteBinary calls AwaitMotion before
    // building the answer for any of them.
    switch (c) {
    case '2': case ';': case '3': case 'Q': case '4': case '5': case '6': case 'R': case 0x5C:
    case 'U': case '>':
        return true;
    default:
        return false;
    }
}

// Reads `bytes` bytes most significant first. A two-byte value is sign-extended through int16, so
// FF FE gives -2; a four-byte value is reinterpreted, so FF FF FF FE also gives -2.
std::int32_t Big(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    if (bytes == 2)
        return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

// Appends the four bytes most significant first, the inverse of Big for four bytes: -2 becomes FF
// FF FF FE.
void PutBig(std::vector<unsigned char>& out, std::int32_t value)
{
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

// Maps the configured rate to the termios constant that LineAtOurRate compares with. Any rate not
// listed, 115200 included, maps to B115200.
speed_t SpeedConstant(unsigned baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    default: return B115200;
    }
}

// Formats a command byte for log lines; the byte 27 prints as "0x1B".
std::string Hex(unsigned char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", c);
    return text;
}

}  // namespace

// Stop joins the thread before the members are destroyed, so the thread never runs on a dead
// object.
CControllerSimulator::~CControllerSimulator()
{
    Stop();
}

// Every time in the simulator goes through here: move starts and ends, reply due times and the end
// of timed noise. A clock set by SetClock takes precedence, so a test can step time itself.
double CControllerSimulator::NowMs() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool CControllerSimulator::Start(Kind kind, unsigned baud)
{
    // Stopping first means a second Start joins the old thread and closes the old pseudo-terminal
    // before opening a new one.
    Stop();
    m_Kind = kind;
    // A zero rate picks the default for the kind: 115200 for binary, 9600 for ASCII. LineAtOurRate
    // later checks the program's chosen rate against it.
    m_Baud = baud ? baud : (kind == Kind::Binary ? 115200 : 9600);
    // Keeping the terminal side open keeps the line up between the program's
    // opens, and lets the controller see the rate the program chose.
    if (!m_Pty.Open())
        return false;
    m_Heard = m_Said = 0;
    // Cleared before the thread is created; otherwise Run would return on its first check.
    m_Stop = false;
    // A controller that starts anew has none of the faults of its last run,
    // nor the answers it still owed the last line.
    m_Outgoing.clear();
    m_Input.clear();
    m_Refuse = m_Drop = 0;
    m_Garble = false;
    m_Delay = 0;
    m_SplitGap = -1;
    m_Hold = false;
    m_Noise = false;
    m_NoiseUntil = -1.0;
    m_Duplicate = m_Truncate = false;
    m_HangUpOnNext = false;
    m_ContactStop = false;  // a setting of the controller, off at power-up
    m_EmergencyStop = false;
    m_LimitOnNextMove = false;
    m_LimitOnNextPlunge = false;
    RestartClockMarks();
    // The thread captures this, which is why both the destructor and Start call Stop to join it
    // first.
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// Run checks m_Stop once per pass, and a pass waits at most 2 ms in poll, so the join does not
// wait long. The pseudo-terminal is closed only after the join, so the thread never reads a closed
// descriptor.
void CControllerSimulator::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    if (m_Thread.joinable())
        m_Thread.join();
    m_Pty.Close();
}

void CControllerSimulator::Run()
{
    // The loop ends when Stop sets m_Stop, or when Serve reports the line gone after a hang-up or
    // a closed master.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stop)
                return;
        }
        if (Serve(2).gone)
            return;
    }
}

// The master descriptor is copied under the lock and poll runs without it, so test calls such as
// SetProbe are not blocked during the wait. Everything after the poll runs under the lock.
CSimLineEnd::Account CControllerSimulator::Serve(int waitMs)
{
    int master;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        master = m_Pty.master;
    }
    // A waitMs of 0 makes this a pass without waiting. The poll result is not checked; the reads
    // below decide what arrived.
    if (master >= 0 && waitMs > 0) {
        pollfd p{master, POLLIN, 0};
        ::poll(&p, 1, waitMs);
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    Account account;
    // Checked again under the lock, since the master may have been closed while the lock was free.
    if (m_Pty.master < 0) {
        account.gone = true;
        return account;
    }
    // Finished moves are settled first, so homing flags and positions are current before any
    // command in this pass is computed against them.
    Advance(NowMs());
    unsigned char buf[4096];
    // Chunks are handled in arrival order until a read returns 0 or fails.
    for (;;) {
        ssize_t got = ::read(m_Pty.master, buf, sizeof buf);
        if (got <= 0)
            break;
        m_Heard += static_cast<std::size_t>(got);
        // On a hang-up the chunk is kept in m_Received but never parsed, queued answers are
        // discarded, and gone makes Run end the thread.
        if (m_HangUpOnNext) {
            m_Received.insert(m_Received.end(), buf, buf + got);
            AddLog("hung up");
            // Closing our side hangs the line up for the program.
            m_Pty.HangUp();
            m_Outgoing.clear();
            account.gone = true;
            return account;
        }
        HandleBytes(buf, static_cast<std::size_t>(got));
    }
    const double now = NowMs();  // answers queued just now go out at once
    // Replies go out strictly in queue order. The loop stops at the first reply not yet due, so a
    // delayed reply also holds back every reply queued after it.
    while (!m_Outgoing.empty() && m_Outgoing.front().dueMs <= now) {
        const auto& bytes = m_Outgoing.front().bytes;
        std::size_t sent = 0;
        // Partial writes are retried. If a write fails, the rest of that reply is lost but the
        // reply is still popped; m_Said counts only the bytes actually written.
        while (sent < bytes.size()) {
            ssize_t put = ::write(m_Pty.master, bytes.data() + sent, bytes.size() - sent);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        m_Said += sent;
        CountLine(sent, now);
        m_Outgoing.pop_front();
    }
    account.heard = m_Heard;
    account.said = m_Said;
    account.waiting = m_Pty.Waiting();
    // nextDueMs is set only while something is still queued, so the caller knows when another pass
    // is needed.
    if (!m_Outgoing.empty())
        account.nextDueMs = m_Outgoing.front().dueMs;
    return account;
}

// ---- Motion ----

std::int32_t CControllerSimulator::PositionOf(int axis, double now) const
{
    // The axis index is used as given, so callers pass 0 to 3. Position is a linear interpolation:
    // from 0 to 1000 starting at 100 ms over 200 ms, the axis reads 0 + 1000 × 0.25 = 250 at 150
    // ms. While held, the axis reads its start point.
    const Axis& a = m_Axes[static_cast<std::size_t>(axis)];
    if (a.from == a.to)
        return static_cast<std::int32_t>(a.to);
    if (m_Hold)
        return static_cast<std::int32_t>(a.from);
    // A zero or negative duration puts the axis at its target at once.
    if (a.durationMs <= 0.0 || now >= a.startMs + a.durationMs)
        return static_cast<std::int32_t>(a.to);
    double f = (now - a.startMs) / a.durationMs;
    return static_cast<std::int32_t>(a.from + std::llround(double(a.to - a.from) * f));
}

// Settles each axis whose move time has passed: from takes the value of to, so MovingBits no
// longer counts the axis. An axis that was homing becomes homed, and its homing count grows by
// one.
void CControllerSimulator::Advance(double now)
{
    for (int i = 0; i < 4; ++i) {
        Axis& a = m_Axes[static_cast<std::size_t>(i)];
        // HoldMotion settles the axes before setting m_Hold, so only moves still running are
        // frozen.
        if (m_Hold) {
            a.startMs = now;  // a held move starts over when released
            continue;
        }
        if (a.from != a.to && (a.durationMs <= 0.0 || now >= a.startMs + a.durationMs)) {
            a.from = a.to;
            if (m_Homing[static_cast<std::size_t>(i)]) {
                m_Homing[static_cast<std::size_t>(i)] = 0;
                m_Homed[static_cast<std::size_t>(i)] = true;
                ++m_Homings[static_cast<std::size_t>(i)];
            }
        }
        // Also finishes a homing whose axis was already at its target and so never moved.
        if (a.from == a.to && m_Homing[static_cast<std::size_t>(i)]) {
            m_Homing[static_cast<std::size_t>(i)] = 0;
            m_Homed[static_cast<std::size_t>(i)] = true;
            ++m_Homings[static_cast<std::size_t>(i)];
        }
    }
}

// The new move starts from wherever the axis is now, a mid-move point included, so a new command
// takes over from a running one.
void CControllerSimulator::StartMove(int axis, std::int64_t target, double durationMs)
{
    double now = NowMs();
    Axis& a = m_Axes[static_cast<std::size_t>(axis)];
    a.from = PositionOf(axis, now);
    a.to = target;
    a.startMs = now;
    a.durationMs = durationMs;
    // Only a real change of position clears homed; a move to the current position keeps it.
    if (a.from != a.to)
        m_Homed[static_cast<std::size_t>(axis)] = false;
}

// Steps run in a fixed order. The move is recorded if commanded, refused under emergency stop,
// shortened at the surface, possibly cut by a limit fault, then timed, and finally started on
// every chosen axis. The record is kept even when the emergency stop refuses the move.
void CControllerSimulator::MoveAxes(const std::array<std::int64_t, 4>& to,
                                    std::array<bool, 4> axes, bool commanded)
{
    double now = NowMs();
    if (commanded)
        m_Commanded.push_back({to, axes});
    if (m_EmergencyStop) {
        AddLog("not moved: emergency stop");
        return;
    }
    std::array<std::int64_t, 4> target = to;
    // StopAtSurface can shorten a downward Z move to the surface; touched records that it did.
    if (axes[2])
        target[2] = StopAtSurface(PositionOf(2, now), target[2]);
    const bool touched = axes[2] && target[2] != to[2];
    // A plunge: Z sent down into the board, past where a contact stop
    // would end it.
    const bool plunge =
        axes[2] && m_HasSurface && target[2] > PositionOf(2, now) && target[2] > SurfaceZHere(now);
    // A one-shot limit fault ends each moving axis halfway along its remaining distance. X at 100
    // sent to 500 stops at 300. Both flags clear even when only one of them fired. Division
    // truncates toward zero, so a remaining distance of -5 becomes -2.
    if (commanded && (m_LimitOnNextMove || (m_LimitOnNextPlunge && plunge))) {
        m_LimitOnNextMove = false;
        m_LimitOnNextPlunge = false;
        for (std::size_t i = 0; i < 4; ++i)
            if (axes[i])
                target[i] = PositionOf(static_cast<int>(i), now) +
                            (target[i] - PositionOf(static_cast<int>(i), now)) / 2;
        ++m_LimitSwitches;
        AddLog("limit switch");
    }
    RecordCut(now, target, axes, touched);
    RecordStillTool(now, target, axes);
    NoteDrilling(target, axes, now);
    // Homing (the only move not commanded) runs at the homing speed.
    const double seconds = MoveSeconds(target, axes, now, commanded ? 0.0 : m_HomeSpeed);
    CountMove(axes, seconds, now);
    NoteCutting(target, axes, now);
    // The duration is fixed here, so SetTimeScale affects only later moves. A 2-second move at
    // scale 0.5 takes 1000 ms; at scale 0 it completes at once.
    const double duration = seconds * 1000.0 * m_TimeScale;
    // Every chosen axis gets the same duration, so all of them arrive together.
    for (int i = 0; i < 4; ++i) {
        if (axes[static_cast<std::size_t>(i)])
            StartMove(i, target[static_cast<std::size_t>(i)], duration);
    }
}

// Freezes every axis at its present position. A running homing is abandoned without being counted,
// so the axis is not marked homed.
void CControllerSimulator::StopAxes()
{
    double now = NowMs();
    StopMotion(now);
    for (int i = 0; i < 4; ++i) {
        Axis& a = m_Axes[static_cast<std::size_t>(i)];
        a.from = a.to = PositionOf(i, now);
        m_Homing[static_cast<std::size_t>(i)] = 0;
    }
}

bool CControllerSimulator::AnyMoving() const
{
    return MovingBits() != 0;
}

// Bit i is axis i, so Y and Z moving gives 0x06. A homing axis counts as moving until Advance
// settles it, even if it is already at 0.
std::uint8_t CControllerSimulator::MovingBits() const
{
    std::uint8_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const Axis& a = m_Axes[static_cast<std::size_t>(i)];
        if (a.from != a.to || m_Homing[static_cast<std::size_t>(i)])
            bits |= static_cast<std::uint8_t>(1u << i);
    }
    return bits;
}

// Bit 7 is always set, so a live controller never answers 0; bits 1 to 4
// report the home switches of X, Y, Z and the 4th axis; bit 6 is busy.
std::uint8_t CControllerSimulator::StatusByte() const
{
    // With X and Z homed and nothing moving, the status is 0x80 | 0x02 | 0x08 = 0x8A.
    std::uint8_t status = 0x80;
    for (int i = 0; i < 4; ++i) {
        if (m_Homed[static_cast<std::size_t>(i)])
            status |= static_cast<std::uint8_t>(0x02u << i);
    }
    if (AnyMoving() || m_PauseButton || m_EmergencyStop)
        status |= 0x40;
    return status;
}

// The switch reads pressed only below zero, so an axis that homed to 0 shows its switch released.
bool CControllerSimulator::SwitchPressed(int axis, double now) const
{
    return PositionOf(axis, now) < 0;
}

// A larger Z is deeper here: the probe touches when the test says so, or when Z has reached the
// surface height at this time.
bool CControllerSimulator::ProbeTouched(double now) const
{
    return m_Probe || (m_HasSurface && PositionOf(2, now) >= SurfaceZHere(now));
}

// Bit 0 of the inputs '4', '5', '6' is the X, Y, Z home switch (set while
// pressed); bit 1 of '6' the surface probe, an input held high that the
// probe pulls low when it touches; the other bits are what the test set.
std::uint8_t CControllerSimulator::InputByte(int index, double now) const
{
    // index is used unchecked, so callers pass 0 to 2. For index 2, with the test bits at 0, Z at
    // -5 and no touch, the result is 0x01 | 0x02 = 0x03.
    std::uint8_t byte = m_Inputs[index];
    if (SwitchPressed(index, now))
        byte |= 0x01;
    if (index == 2)
        byte = ProbeTouched(now) ? byte & ~0x02 : byte | 0x02;
    return byte;
}

// Only a deeper move that would reach the surface is clamped, and only while contact stop is on, a
// surface is set and the contact senses the tool. From 100 to 900 with the surface at 400, the
// move ends at 400.
std::int64_t CControllerSimulator::StopAtSurface(std::int64_t from, std::int64_t to) const
{
    const std::int32_t surface = SurfaceZHere(NowMs());
    if (!m_ContactStop || !m_HasSurface || to <= from || to < surface || !ContactSensesTool())
        return to;
    return std::max<std::int64_t>(from, surface);
}

// ---- Input ----

bool CControllerSimulator::LineAtOurRate()
{
    // Compares the output speed that the program set on the slave side. If tcgetattr fails, the
    // line counts as matching, so the bytes are not treated as noise.
    termios tio{};
    if (::tcgetattr(m_Pty.slave, &tio) != 0)
        return true;
    return ::cfgetospeed(&tio) == SpeedConstant(m_Baud);
}

void CControllerSimulator::HandleBytes(const unsigned char* data, std::size_t n)
{
    // Every chunk is recorded and counted before any fault decision, so Received also shows bytes
    // that noise or a rate mismatch swallowed.
    m_Received.insert(m_Received.end(), data, data + n);
    CountLine(n, NowMs());
    // Timed noise ends at the first chunk after its end time. Untimed noise, marked by -1, lasts
    // until the next Start.
    if (m_Noise && m_NoiseUntil >= 0.0 && NowMs() >= m_NoiseUntil) {
        m_Noise = false;
        AddLog("noise over");
    }
    // Each chunk is answered with 1 to 16 bytes from the seeded generator, so the same seed gives
    // the same bytes. The chunk itself is not parsed, and any partial frame already in m_Input
    // stays there.
    if (m_Noise) {
        std::uniform_int_distribution<int> length(1, 16), byte(0, 255);
        std::vector<unsigned char> noise(static_cast<std::size_t>(length(m_NoiseSource)));
        for (unsigned char& b : noise)
            b = static_cast<unsigned char>(byte(m_NoiseSource));
        AddLog("noise: " + std::to_string(noise.size()) + " bytes answered");
        Queue(std::move(noise));
        return;
    }
    // A chunk at the wrong rate also discards any partial frame already buffered.
    if (!LineAtOurRate()) {
        AddLog("noise: " + std::to_string(n) + " bytes at another rate");
        m_Input.clear();
        return;
    }
    // Bytes are appended so that a frame split across reads is put back together before parsing.
    m_Input.insert(m_Input.end(), data, data + n);
    if (m_Kind == Kind::Binary)
        HandleBinary();
    else
        HandleAscii();
}

// A frame is 0xFF, a checksum, the command, then the payload. The checksum is the low 8 bits of
// the command plus the payload bytes: command 0x1B with payload 00 64 needs 0x7F. Bytes before
// 0xFF are discarded to regain sync, and an incomplete frame is left in place for the next chunk.
void CControllerSimulator::HandleBinary()
{
    for (;;) {
        std::size_t start = 0;
        while (start < m_Input.size() && m_Input[start] != 0xFF)
            ++start;
        m_Input.erase(m_Input.begin(), m_Input.begin() + static_cast<std::ptrdiff_t>(start));
        if (m_Input.size() < 3)
            return;
        unsigned char command = m_Input[2];
        int length = PayloadLength(command);
        // Only the 0xFF is dropped, so the search for the next frame restarts inside the rest of
        // the bytes.
        if (length < 0) {
            AddLog("unknown command " + Hex(command));
            m_Input.erase(m_Input.begin());
            ReplyBinary({kRefuse});
            continue;
        }
        if (m_Input.size() < 3 + static_cast<std::size_t>(length))
            return;
        std::vector<unsigned char> payload(m_Input.begin() + 3, m_Input.begin() + 3 + length);
        unsigned sum = command;
        for (unsigned char b : payload)
            sum += b;
        bool good = (sum & 0xFF) == m_Input[1];
        m_Input.erase(m_Input.begin(), m_Input.begin() + 3 + length);
        // A dropped frame is consumed with no reply at all. Drops are used up before refusals when
        // both are set.
        if (m_Drop > 0) {
            --m_Drop;
            AddLog("dropped " + Hex(command));
            continue;
        }
        // A bad checksum is refused without using up one of the refusals set by RefuseNext.
        if (!good || m_Refuse > 0) {
            if (good)
                --m_Refuse;
            AddLog((good ? "refused " : "bad checksum ") + Hex(command));
            ReplyBinary({kRefuse});
            continue;
        }
        ExecuteBinary(command, payload);
    }
}

// Arguments come from the payload length. ':' gives four signed 16-bit values, one byte gives
// 0..255, and two bytes give 0..65535. Otherwise the payload is read as signed 32-bit groups; the
// four-byte form with a leading zero byte therefore always reads non-negative.
void CControllerSimulator::ExecuteBinary(unsigned char c, const std::vector<unsigned char>& p)
{
    std::string line = Hex(c);
    std::vector<std::int32_t> args;
    int length = static_cast<int>(p.size());
    if (c == ':') {
        for (int i = 0; i < 4; ++i)
            args.push_back(Big(p.data() + 2 * i, 2));
    } else if (length == 1) {
        args.push_back(p[0]);
    } else if (length == 2) {
        args.push_back(Big(p.data(), 2) & 0xFFFF);
    } else {
        for (int i = 0; i + 4 <= length; i += 4)
            args.push_back(Big(p.data() + i, 4));
    }
    for (std::int32_t a : args) {
        line += ' ';
        line += std::to_string(a);
    }
    AddLog(line);

    // The target starts at the current positions, mid-move included, so relative commands add to
    // where the axes are now.
    double now = NowMs();
    std::array<std::int64_t, 4> target{};
    for (int i = 0; i < 4; ++i)
        target[static_cast<std::size_t>(i)] = PositionOf(i, now);
    // Relative move of one axis; only that axis is marked, so the other entries of target are not
    // applied.
    auto step = [&](int axis, std::int32_t signedDistance) {
        target[static_cast<std::size_t>(axis)] += signedDistance;
        std::array<bool, 4> axes{};
        axes[static_cast<std::size_t>(axis)] = true;
        MoveAxes(target, axes);
    };
    // Reloads a counter without moving the axis. The difference between the loaded value and the
    // position builds up in m_CounterOffset, so a later homing still runs to the same physical
    // switch. X at 300 loaded to 0 gives an offset of -300.
    auto setCounter = [&](int axis, std::int32_t value) {
        Axis& a = m_Axes[static_cast<std::size_t>(axis)];
        m_CounterOffset[static_cast<std::size_t>(axis)] += value - PositionOf(axis, now);
        a.from = a.to = value;
        m_Homing[static_cast<std::size_t>(axis)] = 0;
    };
    // The homing is set up directly rather than through MoveAxes, so it is not recorded among
    // commanded moves and no limit fault or surface stop applies. In the example above the run is
    // timed to -300, the switch's place in the loaded reading, and ends with X reading 0.
    auto home = [&](int axis) {
        m_Homing[static_cast<std::size_t>(axis)] = 1;
        m_Homed[static_cast<std::size_t>(axis)] = false;
        // The axis runs to its switch, wherever its counter was loaded to
        // read, and the counter reads 0 there.
        std::array<std::int64_t, 4> home{};
        std::array<bool, 4> axes{};
        axes[static_cast<std::size_t>(axis)] = true;
        home[static_cast<std::size_t>(axis)] = m_CounterOffset[static_cast<std::size_t>(axis)];
        const double seconds = MoveSeconds(home, axes, now, m_HomeSpeed);
        m_CounterOffset[static_cast<std::size_t>(axis)] = 0;
        CountMove(axes, seconds, now);
        Axis& a = m_Axes[static_cast<std::size_t>(axis)];
        a.from = PositionOf(axis, now);
        a.to = 0;
        a.startMs = now;
        a.durationMs = seconds * 1000.0 * m_TimeScale;
    };
    // Every accepted frame is answered with kAck; queries append their data after it.
    std::vector<unsigned char> answer{kAck};
    bool data = false;
    // AwaitMotion runs before any query's answer is read from the state.
    if (IsQuery(c))
        AwaitMotion(now);
    switch (c) {
    case 0x1B: m_Speed[0] = args[0] * kBinarySpeedUnit; break;
    case 0x1C: m_Speed[1] = args[0] * kBinarySpeedUnit; break;
    case 0x1D: m_Speed[2] = args[0] * kBinarySpeedUnit; break;
    case 'M': m_Speed[3] = args[0] * kBinarySpeedUnit; break;
    case 0x12: m_Acceleration[0] = args[0] * kBinaryAccelerationUnit; break;
    case 0x13: m_Acceleration[1] = args[0] * kBinaryAccelerationUnit; break;
    case 0x14: m_Acceleration[2] = args[0] * kBinaryAccelerationUnit; break;
    case 'J': m_Acceleration[3] = args[0] * kBinaryAccelerationUnit; break;
    // Output changes are ignored while the emergency stop is active.
    case 0x1E:
        if (!m_EmergencyStop)
            m_Outputs = static_cast<std::uint16_t>(args[0]);
        break;
    // Loading X also remembers the value, which the '>' query answers.
    case '$': m_LastLoad = args[0]; setCounter(0, args[0]); break;
    case '%': setCounter(1, args[0]); break;
    case '&': setCounter(2, args[0]); break;
    case 'O': setCounter(3, args[0]); break;
    case 0x40: step(0, args[0]); break;
    case 'A': step(0, -args[0]); break;
    case 'B': step(1, args[0]); break;
    case 'C': step(1, -args[0]); break;
    case '0': step(2, args[0]); break;
    case '1': step(2, -args[0]); break;
    case 'S': step(3, args[0]); break;
    case 'T': step(3, -args[0]); break;
    // The first 16-bit value is multiplied by 10, so 50 gives a home speed of 500. Zero or a
    // negative value gives 4000.
    case ':': m_HomeSpeed = args[0] > 0 ? args[0] * 10.0 : 4000.0; break;
    case 0x27: home(0); break;
    case '(': home(1); break;
    case ')': home(2); break;
    case '?': StopAxes(); break;
    // Relative straight move of X and Y together.
    case 0x81: case 0x85:
        target[0] += args[0];
        target[1] += args[1];
        MoveAxes(target, {true, true, false, false});
        break;
    case 0x89: case 0x8D:
        target[0] += args[0];
        target[1] += args[1];
        target[2] += args[2];
        MoveAxes(target, {true, true, true, false});
        break;
    // BinaryArc writes the arc's end point into target from the four arguments; 0x80 and 0x82
    // differ only in the flag passed to it.
    case 0x80: case 0x82:
        BinaryArc(c == 0x80, target, args[0], args[1], args[2], args[3]);
        MoveAxes(target, {true, true, false, false});
        break;
    case 0x84: case 0x86:
        // Through the first point to the second, both relative to the start.
        target[0] += args[2];
        target[1] += args[3];
        MoveAxes(target, {true, true, false, false});
        break;
    case '2': answer.push_back(StatusByte()); break;
    case ';': answer.push_back(MovingBits()); break;
    case '4': answer.push_back(InputByte(0, now)); break;
    case '5': answer.push_back(InputByte(1, now)); break;
    case '6':
        answer.push_back(InputByte(2, now));
        // The probe report is noted after the probe bit has been read.
        ProbeReported();
        break;
    case 0x02:
        m_ContactStop = args[0] != 0;
        m_ContactStopArmings += m_ContactStop ? 1 : 0;
        break;
    // These queries always answer a data byte of 0.
    case 'R': case 0x5C: case 'U': answer.push_back(0); break;
    // The answer is kAck, four bytes per value, then the low 8 bits of the sum of every byte after
    // kAck. '3' gives X, Y and Z, 'Q' adds the fourth axis, and '>' gives the last loaded X. With
    // 258 loaded, '>' answers F0 00 00 01 02 03.
    case '3': case 'Q': case '>': {
        int count = c == '3' ? 3 : (c == 'Q' ? 4 : 1);
        unsigned sum = 0;
        for (int i = 0; i < count; ++i) {
            std::int32_t value = c == '>' ? m_LastLoad : PositionOf(i, now);
            PutBig(answer, value);
        }
        for (std::size_t i = 1; i < answer.size(); ++i)
            sum += answer[i];
        answer.push_back(static_cast<unsigned char>(sum));
        // data marks the answer as carrying a checksum, so a pending garble can alter it.
        data = true;
        break;
    }
    default:
        break;  // settings kept only in the log
    }
    ReplyBinary(answer, data);
}

// A frame is EOT, two bytes, a two-character code, STX, the body, then either ETX and a checksum
// or ENQ. Anything before EOT is discarded. The checksum is ETX XORed with every body byte, so
// "ST" needs 0x03 ^ 0x53 ^ 0x54 = 0x04.
void CControllerSimulator::HandleAscii()
{
    for (;;) {
        auto eot = std::find(m_Input.begin(), m_Input.end(), static_cast<unsigned char>(EOT));
        m_Input.erase(m_Input.begin(), eot);
        // EOT, "00", two code digits, STX, at least two letters.
        if (m_Input.size() < 6)
            return;
        // Without STX in its place, only the EOT is dropped, and the search moves on to the next
        // EOT.
        if (m_Input[5] != STX) {
            AddLog("malformed frame");
            m_Input.erase(m_Input.begin());
            continue;
        }
        std::size_t end = 6;
        while (end < m_Input.size() && m_Input[end] != ETX && m_Input[end] != ENQ)
            ++end;
        if (end >= m_Input.size())
            return;
        // An incomplete body or a missing checksum leaves the bytes buffered until the next chunk.
        bool query = m_Input[end] == ENQ;
        if (!query && end + 1 >= m_Input.size())
            return;  // the checksum is still on its way
        std::string code(m_Input.begin() + 3, m_Input.begin() + 5);
        std::string body(m_Input.begin() + 6, m_Input.begin() + static_cast<std::ptrdiff_t>(end));
        unsigned char sum = static_cast<unsigned char>(m_Input[end]);
        for (char ch : body)
            sum ^= static_cast<unsigned char>(ch);
        // Queries carry no checksum, so they always count as good.
        bool good = query || sum == m_Input[end + 1];
        m_Input.erase(m_Input.begin(), m_Input.begin() + static_cast<std::ptrdiff_t>(end + (query ? 1 : 2)));
        // Drops apply to queries too; a dropped query gets no answer.
        if (m_Drop > 0) {
            --m_Drop;
            AddLog("dropped " + code + " " + body);
            continue;
        }
        // Only commands can be refused. An accepted command gets its ACK queued before it runs; a
        // query gets only its framed answer.
        if (!query) {
            if (!good || m_Refuse > 0) {
                if (good)
                    --m_Refuse;
                AddLog((good ? "refused " : "bad checksum ") + code + " " + body);
                ReplyAscii({static_cast<unsigned char>(NAK)}, false);
                continue;
            }
            ReplyAscii({static_cast<unsigned char>(ACK)}, false);
        }
        ExecuteAscii(code, body, query);
    }
}

// X, Y, Z, the X, Y and Z idle flags, the status word (bit 0: the air
// pressure failed), three unused fields and the pause button: the layout of
// the reply fields the program keeps for both controllers.
std::string CControllerSimulator::PositionReport(double now) const
{
    // X at 10, Y at 20 and moving, Z at 0, and no faults gives "10,20,0,1,0,1,0,0,0,0,0".
    std::uint8_t moving = MovingBits();
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += std::to_string(PositionOf(i, now)) + ",";
    for (int i = 0; i < 3; ++i)
        text += ((moving >> i) & 1) ? "0," : "1,";
    return text + (m_AirPressureFault ? "1" : "0") + ",0,0,0," +
           (m_PauseButton || m_EmergencyStop ? "1" : "0");
}

// letters is the first two characters of the body, and values are the comma-separated numbers
// after them. With code 33, "MA100,200" sends X to 100 and Y to 200.
void CControllerSimulator::ExecuteAscii(const std::string& code, const std::string& body, bool query)
{
    AddLog(code + " " + body + (query ? "?" : ""));
    double now = NowMs();
    std::vector<double> values;
    std::string letters = body.substr(0, body.size() >= 2 ? 2 : body.size());
    // Output switching: "O31" sets output 3 to 1. atoi reads the digits between the 'O' and the
    // last character, so "O121" names output 12, which is out of range and ignored.
    if (!body.empty() && body[0] == 'O' && body.size() >= 3 &&
        std::isdigit(static_cast<unsigned char>(body[1]))) {
        int output = std::atoi(body.substr(1, body.size() - 2).c_str());
        int state = body.back() - '0';
        if (output >= 0 && output < 10 && !m_EmergencyStop)
            m_AsciiOutputs[static_cast<std::size_t>(output)] = state;
        return;
    }
    // atof stops at the first character that is not part of a number. A body of only two letters
    // yields no values.
    for (std::size_t at = 2; at < body.size();) {
        values.push_back(std::atof(body.c_str() + at));
        std::size_t comma = body.find(',', at);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    // The frame code names the axes: 22 Z, 33 X and Y, 66 X, Y and Z.
    std::vector<int> axes;
    // Any other code leaves the axis list empty, so commands that need axes change nothing.
    if (code == "22")
        axes = {2};
    else if (code == "33")
        axes = {0, 1};
    else if (code == "66")
        axes = {0, 1, 2};
    // A framed answer is STX, text, ETX, with no EOT or checksum. true marks it as a frame that a
    // pending garble may alter.
    auto reply = [&](const std::string& text) {
        std::vector<unsigned char> frame{static_cast<unsigned char>(STX)};
        frame.insert(frame.end(), text.begin(), text.end());
        frame.push_back(static_cast<unsigned char>(ETX));
        ReplyAscii(frame, true);
    };
    // A query with letters not listed gets no answer at all.
    if (query) {
        AwaitMotion(now);
        if (letters == "ID")
            reply(AnyMoving() ? "id0" : "id1");
        else if (letters == "MP")
            reply("mp0");
        else if (letters == "ZZ")
            reply("zz" + PositionReport(now));
        else if (letters == "PS") {
            // The first digit of the code names the axis, so code "22" asks about Z. A digit
            // outside 0 to 3 answers "ps0".
            int axis = code[0] - '0';
            reply("ps" + std::to_string(axis >= 0 && axis < 4 ? PositionOf(axis, now) : 0));
        } else if (letters == "LM") {
            int axis = code[0] - '0';
            // For Z the answer also reports a probe touch, and the probe report is noted.
            bool pressed = axis >= 0 && axis < 3 && SwitchPressed(axis, now);
            reply(pressed || (axis == 2 && ProbeTouched(now)) ? "lm1" : "lm0");
            if (axis == 2)
                ProbeReported();
        } else if (letters == "ER") {
            reply(ProbeTouched(now) ? "er3" : "er0");
            ProbeReported();
        }
        else if (letters == "VL")
            reply("vl" + std::to_string(static_cast<long>(m_Speed[0])));
        return;
    }
    std::array<std::int64_t, 4> target{};
    for (int i = 0; i < 4; ++i)
        target[static_cast<std::size_t>(i)] = PositionOf(i, now);
    std::array<bool, 4> moved{};
    // Values pair with the code's axes in order; values or axes left over are ignored.
    if (letters == "SP") {
        for (std::size_t i = 0; i < axes.size() && i < values.size(); ++i)
            m_Speed[static_cast<std::size_t>(axes[i])] = values[i];
    } else if (letters == "AC") {
        for (std::size_t i = 0; i < axes.size() && i < values.size(); ++i)
            m_Acceleration[static_cast<std::size_t>(axes[i])] = values[i];
    } else if (letters == "HS") {
        // A home speed that is zero, negative or missing is ignored.
        if (!values.empty() && values[0] > 0)
            m_HomeSpeed = values[0];
    } else if (letters == "MA" || letters == "VA" || letters == "MR") {
        // MA and VA are absolute, MR is relative: with code 22, "MR-50" moves Z from 100 to 50.
        // Values are truncated toward zero.
        for (std::size_t i = 0; i < axes.size() && i < values.size(); ++i) {
            auto axis = static_cast<std::size_t>(axes[i]);
            auto value = static_cast<std::int64_t>(values[i]);
            target[axis] = letters == "MR" ? target[axis] + value : value;
            moved[axis] = true;
        }
        MoveAxes(target, moved);
    } else if (letters == "HM") {
        // Homing goes through MoveAxes as not commanded, so it runs at the home speed and is not
        // recorded among commanded moves. The target is 0, and no counter offset is used here.
        for (int axis : axes) {
            m_Homing[static_cast<std::size_t>(axis)] = 1;
            target[static_cast<std::size_t>(axis)] = 0;
            moved[static_cast<std::size_t>(axis)] = true;
        }
        MoveAxes(target, moved, false);
    } else if (letters == "ST") {
        StopAxes();
    } else if (letters == "EL" || letters == "DL") {
        m_ContactStop = letters == "EL";
        m_ContactStopArmings += m_ContactStop ? 1 : 0;
    } else if (letters == "EB") {
        // The drives are enabled only outside an emergency stop and with a non-zero first value;
        // an empty value list disables them.
        m_DrivesEnabled = !m_EmergencyStop && !values.empty() && values[0] != 0.0;
    } else if (letters == "CA" && values.size() >= 3) {
        double angle = values[2] * 3.14159265358979 / 180.0;
        double dx = double(target[0]) - values[0], dy = double(target[1]) - values[1];
        target[0] = std::llround(values[0] + dx * std::cos(angle) - dy * std::sin(angle));
        target[1] = std::llround(values[1] + dx * std::sin(angle) + dy * std::cos(angle));
        NoteArc(values[0], values[1], values[2]);
        MoveAxes(target, {true, true, false, false});
    }
}

// ---- Output ----

void CControllerSimulator::Queue(std::vector<unsigned char> bytes)
{
    // The delay is used by whichever reply is queued next, then cleared.
    double due = NowMs() + m_Delay;
    m_Delay = 0;
    // Truncation drops the last byte. A one-byte reply is left whole, and the flag stays set for
    // the next longer reply.
    if (m_Truncate && bytes.size() > 1) {
        bytes.pop_back();
        m_Truncate = false;
    }
    // The extra copy has the same due time and is queued after truncation, but it is never split.
    if (m_Duplicate) {
        m_Duplicate = false;
        m_Outgoing.push_back({due, bytes});
    }
    // The first half is due now and the rest after the gap: a 5-byte reply goes out as 2 bytes,
    // then 3. A one-byte reply keeps the split pending.
    if (m_SplitGap >= 0 && bytes.size() > 1) {
        std::size_t half = bytes.size() / 2;
        std::vector<unsigned char> second(bytes.begin() + static_cast<std::ptrdiff_t>(half), bytes.end());
        bytes.resize(half);
        m_Outgoing.push_back({due, bytes});
        m_Outgoing.push_back({due + m_SplitGap, second});
        m_SplitGap = -1;
        return;
    }
    m_Outgoing.push_back({due, std::move(bytes)});
}

// Only data answers are garbled: the last byte, their checksum, goes up by one and wraps from FF
// to 00. A bare kAck leaves the garble pending.
void CControllerSimulator::ReplyBinary(std::vector<unsigned char> bytes, bool isAnswerData)
{
    if (isAnswerData && m_Garble) {
        bytes.back() = static_cast<unsigned char>(bytes.back() + 1);
        m_Garble = false;
    }
    Queue(std::move(bytes));
}

// Everything between the first and last byte becomes '#', keeping STX and ETX. ACK and NAK replies
// leave the garble pending.
void CControllerSimulator::ReplyAscii(std::vector<unsigned char> bytes, bool isFrame)
{
    if (isFrame && m_Garble && bytes.size() > 2) {
        for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
            bytes[i] = '#';
        m_Garble = false;
    }
    Queue(std::move(bytes));
}

// ---- Control from the test or the command line ----

void CControllerSimulator::AddLog(const std::string& line)
{
    // Every caller shown holds m_Mutex, so the sink runs with the lock held and must not call the
    // simulator's locking methods.
    m_Log.push_back(line);
    if (m_Sink)
        m_Sink(line);
}

void CControllerSimulator::SetClock(std::function<double()> clock)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clock = std::move(clock);
    // Changing the clock restarts the clock marks while the lock is held, so the thread never sees
    // the new clock with old marks.
    RestartClockMarks();
}

void CControllerSimulator::SetTimeScale(double scale)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Affects only moves started from now on, since each duration is fixed when its move starts.
    m_TimeScale = scale;
}

void CControllerSimulator::HoldMotion(bool hold)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Settling first keeps moves that already finished from being frozen short of their targets.
    Advance(NowMs());
    m_Hold = hold;
}

void CControllerSimulator::SetInputs(std::uint8_t in4, std::uint8_t in5, std::uint8_t in6)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Inputs[0] = in4;
    m_Inputs[1] = in5;
    m_Inputs[2] = in6;
}

void CControllerSimulator::SetProbe(bool touched)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Probe = touched;
    m_TouchHeld = false;  // held by the test now, not by a passing hand
}

void CControllerSimulator::SetSurface(std::int32_t z)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HasSurface = true;
    m_HasShape = false;
    // Sets a flat surface at height z and drops any shape.
    m_SurfaceZ = z;
}

void CControllerSimulator::ClearSurface()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HasSurface = false;
}

void CControllerSimulator::SetPauseButton(bool held)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PauseButton = held;
}

void CControllerSimulator::SetAirPressureFault(bool failed)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AirPressureFault = failed;
}

// Places the axis still at value. An axis outside 0 to 3 is ignored, and homing flags and counter
// offsets are left as they are.
void CControllerSimulator::SetPosition(int axis, std::int32_t value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (axis >= 0 && axis < 4)
        m_Axes[static_cast<std::size_t>(axis)] = Axis{value, value, 0.0, 0.0};
}

void CControllerSimulator::RefuseNext(int frames)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Replaces any refusals still pending rather than adding to them.
    m_Refuse = frames;
}

void CControllerSimulator::DropNext(int frames)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Drop = frames;
}

void CControllerSimulator::GarbleNextAnswer()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Garble = true;
}

void CControllerSimulator::DelayNextReply(unsigned milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delay = milliseconds;
}

void CControllerSimulator::SplitNextReply(unsigned gapMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Pending until a reply longer than one byte is queued.
    m_SplitGap = static_cast<int>(gapMilliseconds);
}

void CControllerSimulator::AnswerWithNoise(std::uint32_t seed)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Reseeding makes the noise bytes repeat for the same seed. This noise lasts until the next
    // Start.
    m_NoiseSource.seed(seed);
    m_Noise = true;
    m_NoiseUntil = -1.0;
}

void CControllerSimulator::AnswerWithNoiseFor(std::uint32_t seed, unsigned milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_NoiseSource.seed(seed);
    m_Noise = true;
    // Noise ends at the first chunk heard after this many milliseconds.
    m_NoiseUntil = NowMs() + milliseconds;
}

void CControllerSimulator::DuplicateNextReply()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Duplicate = true;
}

void CControllerSimulator::TruncateNextAnswer()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Truncate = true;
}

void CControllerSimulator::HangUpOnNextFrame()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HangUpOnNext = true;
}

// Settles finished moves first, so the state reports them as still, and as homed where they were
// homing.
CControllerSimulator::State CControllerSimulator::GetState()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    double now = NowMs();
    Advance(now);
    State s;
    std::uint8_t moving = MovingBits();
    for (int i = 0; i < 4; ++i) {
        auto k = static_cast<std::size_t>(i);
        s.position[k] = PositionOf(i, now);
        s.moving[k] = (moving >> i) & 1;
        s.homed[k] = m_Homed[k];
        s.homings[k] = m_Homings[k];
        s.speed[k] = m_Speed[k];
    }
    s.limitSwitches = m_LimitSwitches;
    s.outputs = m_Outputs;
    s.asciiOutputs = m_AsciiOutputs;
    s.drivesEnabled = m_DrivesEnabled;
    s.spindleOn = SpindleRunning();
    for (int i = 0; i < 3; ++i)
        s.homeSwitch[static_cast<std::size_t>(i)] = SwitchPressed(i, now);
    s.probeTouched = ProbeTouched(now);
    s.contactStop = m_ContactStop;
    return s;
}

std::vector<std::string> CControllerSimulator::Log()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Returns a copy, so the caller can read it without holding the lock.
    return m_Log;
}

// Also clears the received bytes, the commanded moves and the count of contact-stop armings. The
// byte counters kept for Serve are not reset.
void CControllerSimulator::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Log.clear();
    m_Received.clear();
    m_Commanded.clear();
    m_ContactStopArmings = 0;
}

std::vector<CControllerSimulator::CommandedMove> CControllerSimulator::CommandedMoves()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Commanded;
}

int CControllerSimulator::ContactStopArmings()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ContactStopArmings;
}

std::vector<unsigned char> CControllerSimulator::Received()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Received;
}

void CControllerSimulator::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sink = std::move(sink);
}
