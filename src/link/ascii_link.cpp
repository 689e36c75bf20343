// The ASCII command language: frame builders, sending, reply parsing and
// readiness; each builder's binary road runs the matching binary commands.
#include "link/ascii_link.h"

#include "link/link_state.h"
#include "link/machine_wait.h"
#include "link/machine_watch.h"
#include "settings/machine_param_dlg.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "settings/machine_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A hook that SetSpindleSpeed calls with the rpm to set. While it is null, the spindle-speed steps
// of the binary road do nothing.
void (*g_SpindleSpeedSetter)(float rpm) = nullptr;

namespace {

// Each Format fills a fixed buffer with snprintf, so longer output is cut at the buffer's size.
// The floats are passed to the variadic call as doubles explicitly.
std::string Format(const char* format, float a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(a));
    return text;
}

std::string Format(const char* format, float a, float b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<double>(a), static_cast<double>(b));
    return text;
}

std::string Format(const char* format, float a, float b, float c)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<double>(a), static_cast<double>(b),
                  static_cast<double>(c));
    return text;
}

// The two-character address of an axis group: the digit written twice, so 2 gives "22", 3 gives
// "33" and 6 gives "66". A digit outside 0 to 9, such as -1, gives "00".
std::string DigitCode(int digit)
{
    char d = static_cast<char>('0' + (digit < 0 || digit > 9 ? 0 : digit));
    return std::string(2, d);
}

// The spindle's run-up and run-down pauses; false when STOP ended one.
bool PumpedPause(unsigned milliseconds) { return WaitPumping(milliseconds) == EWaitEnd::Done; }

// Does nothing while no setter is installed.
void SetSpindleSpeed(float rpm)
{
    if (g_SpindleSpeedSetter)
        g_SpindleSpeedSetter(rpm);
}

// Fields of the readiness and position replies keep what fits them.
void KeepText(std::string& field, const std::string& text, std::size_t capacity)
{
    // Keeps at most capacity - 1 characters, so a capacity of 10 keeps the first 9 characters of
    // the text.
    field = text.substr(0, capacity - 1);
}

}  // namespace

// XOR of every byte of the body. An empty body gives 0, and "AB" gives 0x41 ^ 0x42 = 0x03. Build
// passes the body together with its ETX or ENQ terminator but without the header.
unsigned char AsciiChecksum(const std::string& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

// A null body is checksummed as an empty one and gives 0.
unsigned char CAsciiLink::Checksum(const char* body)
{
    return AsciiChecksum(body ? std::string(body) : std::string());
}

// Controller kind 0 speaks the ASCII frames. Any other kind makes every builder below run its
// binary road instead, and makes the port-level calls do nothing.
bool CAsciiLink::AsciiRoad() const
{
    return g_ControllerKind == 0;
}

// ---- Port level ----

int CAsciiLink::WriteBytes(const void* buf, unsigned n)
{
    // Off the ASCII road nothing is written, and the call reports failure.
    if (!AsciiRoad())
        return 0;
    // Whatever is still queued is thrown away first, so a stale byte cannot be read as this
    // frame's answer.
    Drain();
    if (g_BinLink.m_Port.Write(buf, n) == n)
        return 1;
    // A short write counts as the controller lost.
    ControllerLost();
    return 0;
}

unsigned CAsciiLink::ReadBytes(void* buf, unsigned n)
{
    if (!AsciiRoad())
        return 0;
    return static_cast<unsigned>(g_BinLink.m_Port.ReadNow(buf, n));
}

unsigned CAsciiLink::ReadAvailable(char* buf, unsigned size)
{
    // With no room even for the terminating zero, nothing is read.
    if (size == 0)
        return 0;
    // The buffer holds an empty string on every early return.
    buf[0] = 0;
    if (!AsciiRoad())
        return 0;
    std::size_t queued = g_BinLink.m_Port.Queued();
    // Nothing queued may mean the line dropped, so a hang-up is checked before returning 0.
    if (queued == 0) {
        NoticeHangUp();
        return 0;
    }
    // Reads at most size - 1 bytes, so the terminating zero always fits at buf[count].
    unsigned count = ReadBytes(buf, static_cast<unsigned>(std::min<std::size_t>(queued, size - 1)));
    buf[count] = 0;
    return count;
}

void CAsciiLink::Drain()
{
    if (!AsciiRoad())
        return;
    char scratch[256];
    // Reads in 256-byte chunks until the queue is empty. A read that returns nothing also ends the
    // loop, even while Queued still counts bytes.
    while (g_BinLink.m_Port.Queued() > 0 && ReadBytes(scratch, sizeof scratch) > 0) {
    }
}

// Gathers what is queued, chunk by chunk, until nothing more is queued. Past `limit` the text is
// cut to `limit` and the rest of the input is drained.
std::string CAsciiLink::ReadQueuedText(std::size_t limit)
{
    std::string text;
    char chunk[128];
    while (unsigned got = ReadAvailable(chunk, sizeof chunk)) {
        text.append(chunk, got);
        if (text.size() >= limit) {
            text.resize(limit);
            Drain();
            break;
        }
    }
    return text;
}

std::string CAsciiLink::AwaitReplyText(unsigned pauseMs)
{
    // The fixed pause is what a controller needs to answer; the deadline
    // after it covers a busy system without making a slow reply a failure.
    constexpr std::size_t kLimit = 99;
    // The deadline is counted from the end of this pause, not from the call.
    Sleep(pauseMs);
    const std::uint32_t start = GetTickCount();
    std::string text = ReadQueuedText(kLimit);
    for (;;) {
        // The reply is complete once an STX is followed somewhere by an ETX, or once the text
        // reaches the limit.
        std::size_t stx = text.find(ASCII_STX);
        if ((stx != std::string::npos && text.find(ASCII_ETX, stx) != std::string::npos) ||
            text.size() >= kLimit)
            break;
        // Unsigned subtraction keeps `spent` right across a wrap of the tick count.
        const std::uint32_t spent = GetTickCount() - start;
        // Waits only for the time left of m_ReplyTimeoutMs and gives up once no input comes in
        // that time.
        if (spent >= m_ReplyTimeoutMs || !g_BinLink.m_Port.WaitForInput(m_ReplyTimeoutMs - spent))
            break;
        // Reads only what still fits under the limit.
        text += ReadQueuedText(kLimit - text.size());
    }
    NoticeHangUp();
    return text;
}

// ---- Sending ----

int CAsciiLink::Send()
{
    // An empty frame sends nothing: this is the case after BuildMove under STOP.
    if (!AsciiRoad() || m_Frame.empty())
        return 0;
    // The + 1 is the checksum byte, which is appended after the frame.
    if (m_Frame.size() + 1 > ASCII_MAX_FRAME)
        return 0;
    // The checksum goes on the wire as one raw byte behind the ETX-terminated body.
    if (!SendAcknowledged(m_Frame + static_cast<char>(m_Checksum)))
        return 0;
    // The frame was taken: where it sends the axes is where they must rest.
    if (m_Frame.size() > 5 && !m_Body.empty())
        WatchAsciiFrame(m_Frame.substr(3, 2), m_Body.substr(0, m_Body.size() - 1));
    // Reached only once the controller accepted the frame.
    return 1;
}

namespace {

// The question after a command's silence: the X speed, which nothing else
// of the program asks for, so its reply frame ("vl...") cannot be a late
// reply to another query.
const std::string kHeardQuestion = std::string(1, ASCII_EOT) + "0066" + ASCII_STX + "VL" + ASCII_ENQ;

// Adapts one command frame to the CFrameExchange interface that ExchangeFrame drives through Send,
// Ask, Read and Quiet. It holds a reference to the wire text, so that string must outlive the
// exchange, as it does in SendAcknowledged.
class CAsciiExchange : public CFrameExchange {
public:
    CAsciiExchange(CAsciiLink& link, const std::string& wire) : m_Link(link), m_Wire(wire) {}
    // A command frame, answered by ACK, not a query with a reply frame.
    bool IsQuery() const override { return false; }
    bool Send() override
    {
        // Goes through WriteBytes, which drains stale input first and reports a short write as the
        // controller lost.
        return m_Link.WriteBytes(m_Wire.data(), static_cast<unsigned>(m_Wire.size())) != 0;
    }
    bool Ask() override
    {
        // Writes straight to the port, without WriteBytes' drain, so an answer already on its way
        // to the command is not thrown away.
        return g_BinLink.m_Port.Write(kHeardQuestion.data(), kHeardQuestion.size()) ==
               kHeardQuestion.size();
    }
    EAnswer Read(unsigned windowMs, bool asked) override
    {
        // The whole window is read as ReadFrameAnswer judges it.
        return m_Link.ReadFrameAnswer(windowMs, asked);
    }
    // Throws away everything that arrives within `ms` of the call. It returns once no input comes
    // in the time left, or once the port is closed.
    void Quiet(unsigned ms) override
    {
        CSerialPort& port = g_BinLink.m_Port;
        const std::uint32_t start = GetTickCount();
        for (;;) {
            const std::uint32_t spent = GetTickCount() - start;
            if (spent >= ms || !port.IsOpen() || !port.WaitForInput(ms - spent))
                return;
            m_Link.Drain();
        }
    }

private:
    CAsciiLink& m_Link;
    // A reference to the caller's string, not a copy.
    const std::string& m_Wire;
};

}  // namespace

int CAsciiLink::SendAcknowledged(const std::string& wire)
{
    CAsciiExchange exchange(*this, wire);
    // Only an acceptance counts. Silent, refused, unheard and gone answers all end in the abort
    // below.
    if (ExchangeFrame(exchange) == EAnswer::Accepted)
        return 1;
    // A frame that never gets through leaves the job with a step missing:
    // the line is not fit to go on.
    g_AbortFlag = 1;
    // Reports the line as lost after the abort flag is set.
    ControllerLost();
    return 0;
}

EAnswer CAsciiLink::ReadFrameAnswer(unsigned windowMs, bool asked)
{
    CSerialPort& port = g_BinLink.m_Port;
    const std::uint32_t start = GetTickCount();
    // One window, counted from the call, is shared by every byte. A byte is false once the window
    // is spent, the port is closed, no input comes, or the read fails.
    auto nextByte = [&](char& byte) {
        const std::uint32_t spent = GetTickCount() - start;
        return port.IsOpen() && spent < windowMs && port.WaitForInput(windowMs - spent) &&
               ReadBytes(&byte, 1) == 1;
    };
    // Any unreadable answer clears the ACK flag and throws away the rest of the input, so the
    // exchange can ask or resend on a quiet line.
    auto garbled = [&] {
        m_AckFlag = 0;
        Drain();
        return EAnswer::Refused;
    };
    char byte = 0;
    for (;;) {
        if (!nextByte(byte)) {
            NoticeHangUp();
            // No byte at all reads as Silent while the port is still open and the line is not hung
            // up; otherwise it reads as Gone.
            return port.IsOpen() && !port.HungUp() ? EAnswer::Silent : EAnswer::Gone;
        }
        // Any byte other than STX leaves the loop to be judged as an ACK or as noise.
        if (byte != ASCII_STX)
            break;
        // A reply frame (two lower-case letters, text): the question's
        // answer, or a late reply of an earlier query, passed over.
        // Anything else is noise.
        std::string frame;
        // Collects up to the ETX, or up to REPLY_BUFFER_SIZE characters, whichever comes first.
        while (nextByte(byte) && byte != ASCII_ETX && frame.size() < REPLY_BUFFER_SIZE)
            frame += byte;
        // A frame without its ETX, shorter than two characters, or whose code is not two
        // lower-case letters is noise.
        if (byte != ASCII_ETX || frame.size() < 2 || !std::islower(static_cast<unsigned char>(frame[0])) ||
            !std::islower(static_cast<unsigned char>(frame[1])))
            return garbled();
        // A "vl" frame after the question means the controller answered the question but never
        // acknowledged the frame, so the frame was not heard. Any other reply frame is passed over
        // and the next byte is read.
        if (asked && frame.rfind("vl", 0) == 0)
            return EAnswer::Unheard;
    }
    if (byte != ASCII_ACK)
        return garbled();
    // The controller answers a frame with the one byte. Behind it may come
    // the question's answer (thrown away before the next frame) or the same
    // byte again (a repeated answer); anything else makes the ACK part of a
    // burst of noise, not an acceptance.
    if (!asked) {
        // Only the bytes already queued are checked; the loop does not wait for more.
        while (port.Queued() > 0) {
            if (ReadBytes(&byte, 1) != 1 || byte != ASCII_ACK)
                return garbled();
        }
    }
    // Sets the same ACK flag that ReadReplyStep sets.
    m_AckFlag = 1;
    return EAnswer::Accepted;
}

// Queries carry no checksum and wait for no ACK. The frame is written, and the pause gives the
// reply time to arrive before the caller reads it.
int CAsciiLink::SendQuery()
{
    // No + 1 here, since no checksum byte is appended.
    if (!AsciiRoad() || m_Frame.empty() || m_Frame.size() > ASCII_MAX_FRAME)
        return 0;
    int ok = WriteBytes(m_Frame.data(), static_cast<unsigned>(m_Frame.size()));
    if (!ok)
        g_AbortFlag = 1;
    Sleep(kQueryPauseMs);
    return ok;
}

// Builds its own frame and leaves m_Frame and m_Body alone. Digit 2 gives EOT, "0022", STX, the
// text, ETX and then the checksum of the text and ETX.
int CAsciiLink::SendText(int digit, const char* text)
{
    if (!AsciiRoad() || text == nullptr)
        return 0;
    std::string body = std::string(text) + ASCII_ETX;
    std::string frame = std::string(1, ASCII_EOT) + "00" + DigitCode(digit) + ASCII_STX + body;
    // The + 1 leaves room for the checksum byte.
    if (frame.size() + 1 > ASCII_MAX_FRAME)
        return 0;
    frame += static_cast<char>(AsciiChecksum(body));
    return SendAcknowledged(frame);
}

// ---- Builders ----

const char* CAsciiLink::Build(const char* code, const std::string& body, bool query)
{
    // A query's body ends in ENQ and a command's in ETX. The checksum covers this body, terminator
    // included, but not the header.
    m_Body = body + (query ? ASCII_ENQ : ASCII_ETX);
    // For example, Build("22", "HS12.5", false) gives EOT "0022" STX "HS12.5" ETX. The returned
    // pointer stays valid only until the next Build.
    m_Frame = std::string(1, ASCII_EOT) + "00" + code + ASCII_STX + m_Body;
    m_Checksum = AsciiChecksum(m_Body);
    return m_Frame.c_str();
}

const char* CAsciiLink::BuildCommand(const char* code, const char* letters,
                                     const std::string& params, bool query)
{
    // The letters name the command and params follow them directly, with no separator.
    return Build(code, std::string(letters) + params, query);
}

// A move while STOP is pressed builds nothing, so the Send after it sends
// nothing either.
const char* CAsciiLink::BuildMove(const char* code, const char* letters, const std::string& params)
{
    // Clearing both makes Send return 0 and makes the builder's binary road see an empty frame.
    if (g_AbortFlag) {
        m_Frame.clear();
        m_Body.clear();
        return m_Frame.c_str();
    }
    return Build(code, letters + params, false);
}

// The HS builders have no binary road: off the ASCII road they only build, and Send then sends
// nothing.
const char* CAsciiLink::CmdHS1(float z) { return Build("22", "HS" + Format("%.1f", z), false); }

const char* CAsciiLink::CmdHS2(float x, float y)
{
    return Build("33", "HS" + Format("%.1f,%.1f", x, y), false);
}

const char* CAsciiLink::CmdHS3(float x, float y, float z)
{
    return Build("66", "HS" + Format("%.1f,%.1f,%.1f", x, y, z), false);
}

const char* CAsciiLink::CmdSP1(float z)
{
    // The binary Z speed is z / 10, truncated, so z = 250 gives 25. A failed binary set returns
    // nullptr in place of the frame.
    const char* frame = Build("22", "SP" + Format("%.1f", z), false);
    if (!AsciiRoad() && !g_BinLink.SetSpeedZ(static_cast<int>(z / 10)))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdSP2(float x, float y)
{
    const char* frame = Build("33", "SP" + Format("%.1f,%.1f", x, y), false);
    // The Y speed is scaled by 1.414 after the division, so x = y = 1000 gives X 100 and Y 141.
    if (!AsciiRoad() && !(g_BinLink.SetSpeedX(static_cast<int>(x / 10)) &&
                          g_BinLink.SetSpeedY(static_cast<int>(y / 10 * 1.414))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdSP3(float x, float y, float z)
{
    const char* frame = Build("66", "SP" + Format("%.1f,%.1f,%.1f", x, y, z), false);
    if (!AsciiRoad() && !(g_BinLink.SetSpeedX(static_cast<int>(x / 10)) &&
                          g_BinLink.SetSpeedY(static_cast<int>(y / 10 * 1.414)) &&
                          g_BinLink.SetSpeedZ(static_cast<int>(z / 10))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdOutput(int output, int state)
{
    // Appended rather than "O" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about a string built from a literal plus a temporary.
    std::string field(1, 'O');
    // Output and state are joined with no separator: output 5 with state 1 gives "O51".
    field += std::to_string(output);
    field += std::to_string(state);
    const char* frame = Build("22", field, false);
    // The binary road switches the output at once, and the frame still goes back to the caller.
    if (!AsciiRoad())
        OutputBinary(output, state);
    return frame;
}

const char* CAsciiLink::CmdVA2(float x, float y)
{
    const char* frame = BuildMove("33", "VA", Format("%.1f,%.1f", x, y));
    // Under STOP the binary move is skipped as well, and the cleared frame goes back.
    if (!AsciiRoad() && !g_AbortFlag &&
        !g_BinLink.LineMoveXY(BinPulses(x), BinPulses(y)))
        return nullptr;
    return frame;
}

// CmdVA3 has no binary road.
const char* CAsciiLink::CmdVA3(float x, float y, float z)
{
    return Build("66", "VA" + Format("%.1f,%.1f,%.1f", x, y, z), false);
}

// Fails at once under STOP. Otherwise it waits for the axes of the mask: 0x04 before the Z move,
// 0x03 before X and Y, and 0x07 before all three, as the moves below pass them.
bool CAsciiLink::WaitIdleForMove(unsigned char axisMask)
{
    // A move given while an axis still runs would be lost: wait for the axes
    // first, and fail the move when they do not come to rest.
    return !g_AbortFlag && g_BinLink.WaitAxesIdle(axisMask);
}

const char* CAsciiLink::CmdMA1(float z)
{
    const char* frame = BuildMove("22", "MA", Format("%.1f", z));
    // MoveZTo gets z only truncated, whereas CmdMA2 converts its coordinates with BinPulses.
    if (!AsciiRoad() &&
        !(WaitIdleForMove(0x04) && g_BinLink.MoveZTo(static_cast<std::int32_t>(z))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdMA2(float x, float y)
{
    const char* frame = BuildMove("33", "MA", Format("%.1f,%.1f", x, y));
    if (!AsciiRoad() && !(WaitIdleForMove(0x03) && g_BinLink.MoveXTo(BinPulses(x)) &&
                          g_BinLink.MoveYTo(BinPulses(y))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdMA3(float x, float y, float z)
{
    // CmdMA3 has no binary road.
    return BuildMove("66", "MA", Format("%.1f,%.1f,%.1f", x, y, z));
}

const char* CAsciiLink::CmdMR2(float x, float y)
{
    // Builds with Build, not BuildMove, so the frame stands even under STOP. On the binary road it
    // is WaitIdleForMove that fails under STOP.
    const char* frame = Build("33", "MR" + Format("%.1f,%.1f", x, y), false);
    if (!AsciiRoad() && !(WaitIdleForMove(0x03) && g_BinLink.MoveXBy(static_cast<std::int32_t>(x)) &&
                          g_BinLink.MoveYBy(static_cast<std::int32_t>(y))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdMR3(float x, float y, float z)
{
    const char* frame = BuildMove("66", "MR", Format("%.1f,%.1f,%.1f", x, y, z));
    if (!AsciiRoad() && !(WaitIdleForMove(0x07) && g_BinLink.MoveXBy(static_cast<std::int32_t>(x)) &&
                          g_BinLink.MoveYBy(static_cast<std::int32_t>(y)) &&
                          g_BinLink.MoveZBy(static_cast<std::int32_t>(z))))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdST3() { return Build("66", "ST", false); }

const char* CAsciiLink::CmdHM1()
{
    // On the binary road homing runs at once, here, and nullptr goes back in place of the frame.
    const char* frame = Build("22", "HM0", false);
    if (AsciiRoad())
        return frame;
    HomeZBinary();
    return nullptr;
}

const char* CAsciiLink::CmdHM2()
{
    const char* frame = Build("33", "HM0,0", false);
    if (AsciiRoad())
        return frame;
    HomeXYBinary();
    return nullptr;
}

const char* CAsciiLink::CmdDL3()
{
    const char* frame = Build("66", "DL", false);
    // Each binary step runs only if the one before it succeeded. Any failure returns nullptr.
    if (!AsciiRoad() && !(g_BinLink.Cmd02(0) && g_BinLink.CmdLess() && g_BinLink.CmdSeven() &&
                          g_BinLink.SetOutputBit(1, 0, false)))
        return nullptr;
    return frame;
}

const char* CAsciiLink::CmdEL3() { return Build("66", "EL", false); }
const char* CAsciiLink::CmdCO() { return Build("33", "CO", false); }
const char* CAsciiLink::CmdCT() { return Build("66", "CT", false); }

// The centre has one decimal and the angle two.
const char* CAsciiLink::CmdCA(float centreX, float centreY, float angle)
{
    char params[128];
    std::snprintf(params, sizeof params, "%.1f,%.1f,%.2f", static_cast<double>(centreX),
                  static_cast<double>(centreY), static_cast<double>(angle));
    return BuildMove("33", "CA", params);
}

const char* CAsciiLink::CmdAC1(float value) { return Build("22", "AC" + Format("%.1f", value), false); }

const char* CAsciiLink::CmdAC2(float value)
{
    // Both axes get the same value.
    return Build("33", "AC" + Format("%.1f,%.1f", value, value), false);
}

const char* CAsciiLink::CmdEB(int on)
{
    // CmdOutput overwrites m_Frame, so the output frame is sent before the EB frame is built. The
    // EB frame then goes back for the caller to send.
    if (AsciiRoad()) {
        // The drives' enable output is switched the opposite way first.
        CmdOutput(5, on ? 0 : 1);
        Send();
        return Build("00", "EB" + std::to_string(on), false);
    }
    // The binary road runs a fixed sequence. Unlike the other builders, it ignores the results and
    // always returns the frame.
    const char* frame = Build("00", "EB" + std::to_string(on), false);
    g_BinLink.Cmd1F(292);
    g_BinLink.Cmd20(59);
    // Enabling clears output bits 1 to 3; disabling sets them, with an extra Cmd20 in between.
    if (on) {
        g_BinLink.CmdLess();
        g_BinLink.SetOutputBit(1, 0, false);
        g_BinLink.SetOutputBit(2, 0, false);
        g_BinLink.SetOutputBit(3, 0, false);
    } else {
        g_BinLink.SetOutputBit(1, 0, true);
        g_BinLink.Cmd20(38);
        g_BinLink.SetOutputBit(2, 0, true);
        g_BinLink.SetOutputBit(3, 0, true);
    }
    return frame;
}

// Queries built for any axis digit; the caller sends them with SendQuery.
const char* CAsciiLink::CmdLM(int digit) { return Build(DigitCode(digit).c_str(), "LM", true); }
const char* CAsciiLink::CmdER(int digit) { return Build(DigitCode(digit).c_str(), "ER", true); }

const char* CAsciiLink::CmdZZ()
{
    // Cleared here so that only a "zz" reply read after this query sets it.
    m_ZZReceived = 0;
    return Build("66", "ZZ", true);
}

int CAsciiLink::CmdMP()
{
    // Only builds the query. ConnectedState sends it and reads the "mp" reply.
    Build("33", "MP", true);
    return 0;
}

int CAsciiLink::CmdPS(int digit)
{
    // A digit outside 0 to 2 clears no flag, and its "ps" reply is later ignored.
    if (digit >= 0 && digit < 3)
        m_PSReceived[static_cast<std::size_t>(digit)] = 0;
    m_AwaitedPSAxis = digit;
    Build(DigitCode(digit).c_str(), "PS", true);
    return 0;
}

int CAsciiLink::CmdID()
{
    // Cleared so that ReadReplyStep's "id" branch marks a fresh answer.
    m_IDReceived = 0;
    Build("66", "ID", true);
    return 1;
}

// Only a whole reply frame of the awaited code is an answer: bytes without
// one are noise, and a line of noise is as good as a silent controller,
// which the waits give up, not a busy one that they would sit out.
bool CAsciiLink::ReplyFrame(const std::string& text, const char* code, std::string& frame)
{
    // Tries each STX in turn. The candidate frame runs from it to the next ETX, and the first
    // frame starting with the code wins. With text STX "ps12" ETX STX "id1" ETX and code "id", the
    // frame is "id1". An STX with no ETX after it ends the search.
    for (std::size_t stx = text.find(ASCII_STX); stx != std::string::npos;
         stx = text.find(ASCII_STX, stx + 1)) {
        const std::size_t etx = text.find(ASCII_ETX, stx);
        if (etx == std::string::npos)
            break;
        frame = text.substr(stx + 1, etx - stx - 1);
        if (frame.rfind(code, 0) == 0)
            return true;
    }
    // On false the frame is left empty.
    frame.clear();
    return false;
}

void CAsciiLink::SetDefaultSpeed()
{
    SetSpeed(g_RapidSpeed);
    // Set after SetSpeed, which clears this flag.
    m_DefaultSpeed = 1;
}

void CAsciiLink::SetSpeed(float mmPerSecond)
{
    // Pulses per second: 20 mm/s at 100 pulses per mm gives 2000, used for both X and Y.
    float speed = mmPerSecond * g_XYPulsesPerMM;
    CmdSP2(speed, speed);
    Send();
    m_DefaultSpeed = 0;
}

// ---- Binary road of the outputs and the homing ----

void CAsciiLink::OutputBinary(int output, int state)
{
    // Output 7 is the spindle and output 5 drives two bits; any other output is ignored on this
    // road.
    if (output == 7) {
        if (state)
            SpindleOnBinary();
        else
            SpindleOffBinary();
    } else if (output == 5) {
        g_BinLink.SetOutputBit(3, 3, state != 0);
        g_BinLink.SetOutputBit(2, 2, state != 0);
    }
}

void CAsciiLink::SpindleOnBinary()
{
    // Bit 0x04 of the input byte is the spindle sense.
    auto sense = [] { return g_BinLink.ReadInputs6() & 0x04; };
    // Read before switching on. The loop below repeats while the reading after the settle differs
    // from this one.
    int before = sense();
    g_BinLink.SetOutputBit(1, 1, true);
    g_SpindleOn = 1;
    bool modelH = g_MachineModel.find('H') != std::string::npos;
    // H wins over J: a model naming both letters is treated as H.
    bool modelJ = !modelH && g_MachineModel.find('J') != std::string::npos;
    // Other models get a fixed two-second pause and no check.
    if (!modelH && !modelJ) {
        PumpedPause(2000);
        return;
    }
    // The settle time is 6 s for H and 3 s for J.
    unsigned settle = modelH ? 6000 : 3000;
    if (modelH)
        PumpedPause(200);
    SetSpindleSpeed(g_SpindleSpeed);
    // A STOP during the settle leaves at once, with no check and the output still on.
    if (!PumpedPause(settle))
        return;
    int after = sense();
    // A spindle that never comes up must not hold the operator in this loop.
    int attempts = 0;
    while (after != before) {
        // Past m_SpindleCheckLimit retries, or on STOP, the spindle is switched off and the abort
        // flag is set.
        if (++attempts > g_BinLink.m_SpindleCheckLimit || g_AbortFlag) {
            g_BinLink.SetOutputBit(1, 1, false);
            g_BinLink.SpindleOffPulse();
            g_SpindleOn = 0;
            g_AbortFlag = 1;
            return;
        }
        // Each retry switches off, tells the operator, rereads the baseline, switches on again and
        // waits the same settle time.
        g_BinLink.SetOutputBit(1, 1, false);
        g_BinLink.SpindleOffPulse();
        AfxMessageBox("Check the Spindle !");
        before = sense();
        g_BinLink.SetOutputBit(1, 1, true);
        if (modelH) {
            g_BinLink.SpindleOnPulse();
            PumpedPause(200);
        }
        SetSpindleSpeed(g_SpindleSpeed);
        PumpedPause(settle);
        after = sense();
    }
    // J models get three more seconds once the spindle checks out.
    if (modelJ)
        PumpedPause(3000);
}

void CAsciiLink::SpindleOffBinary()
{
    if (g_MachineModel.find('H') != std::string::npos) {
        // H models first get 6000 rpm and then wait g_SpindleSpeed / 30 ms, so 12000 rpm waits 400
        // ms. A negative speed gives no wait.
        SetSpindleSpeed(6000);
        PumpedPause(static_cast<unsigned>(std::max(0.0f, g_SpindleSpeed / 30)));
    }
    g_BinLink.SetOutputBit(1, 1, false);
    g_BinLink.SpindleOffPulse();
    g_SpindleOn = 0;
    PumpedPause(2000);
}

void CAsciiLink::HomeZBinary()
{
    // A homing already in progress is not started again.
    if (m_ZHomingRunning)
        return;
    // Z is given a position of 10000 before the homing run.
    g_BinLink.SetPosZ(10000);
    // The first value is the home speed times the Z pulses per mm, divided by 30. The second is
    // 0.2 mm in pulses, so 200 pulses per mm gives 40.
    g_BinLink.CmdColon(static_cast<std::int32_t>(g_HomeSpeed * g_ZPulsesPerMM / 30),
                       static_cast<std::int32_t>(g_ZPulsesPerMM * 0.2f), 0, 0);
    // The start command goes out only once per homing. The flag is reset after the wait below.
    if (!m_HomingStarted[2]) {
        g_BinLink.HomeStartZ();
        m_HomingStarted[2] = 1;
    }
    m_ZHomingRunning = 1;
    g_BinLink.WaitUntil([](bool* answered) {
        *answered = true;  // a silent status sets the abort flag itself
        // Waits until status bit 0x08 is set.
        return g_BinLink.StatusBit(0x08);
    });
    m_HomingStarted[2] = 0;
    // On abort the counter is left unzeroed.
    if (g_AbortFlag) {
        m_ZHomingRunning = 0;
        return;
    }
    // The Z counter is zeroed until the controller confirms it.
    g_BinLink.WaitUntil([](bool* answered) {
        std::int32_t x, y, z;
        // Z is set to 0 again on every poll, until the read-back shows 0.
        g_BinLink.SetPosZ(0);
        *answered = g_BinLink.ReadPosition(&x, &y, &z) != 0;
        return *answered && z == 0;
    });
    m_ZHomingRunning = 0;
}

void CAsciiLink::HomeXYBinary()
{
    if (m_XYHomingRunning)
        return;
    // Unlike Z, this guard is cleared after the first wait, before the counters are zeroed.
    m_XYHomingRunning = 1;
    // The same scheme as Z, but with a divisor of 10 and 0.1 mm in pulses.
    g_BinLink.CmdColon(static_cast<std::int32_t>(g_HomeSpeed * g_XYPulsesPerMM / 10),
                       static_cast<std::int32_t>(g_XYPulsesPerMM * 0.1f), 0, 0);
    if (!m_HomingStarted[0]) {
        g_BinLink.HomeStartX();
        m_HomingStarted[0] = 1;
    }
    if (!m_HomingStarted[1]) {
        g_BinLink.HomeStartY();
        m_HomingStarted[1] = 1;
    }
    Sleep(200);
    g_BinLink.WaitUntil([](bool* answered) {
        *answered = true;
        // Both status bits 0x02 and 0x04 must be set.
        return (g_BinLink.StatusByte() & 0x06) == 0x06;
    });
    m_HomingStarted[0] = m_HomingStarted[1] = 0;
    m_XYHomingRunning = 0;
    if (g_AbortFlag)
        return;
    g_BinLink.WaitUntil([](bool* answered) {
        g_BinLink.SetPosX(0);
        g_BinLink.SetPosY(0);
        std::int32_t x, y, z;
        *answered = g_BinLink.ReadPosition(&x, &y, &z) != 0;
        return *answered && x == 0 && y == 0;
    });
}

// ---- Replies ----

int CAsciiLink::ParseZZReply(const char* text)
{
    int count = 0;
    const char* p = text;
    // Each comma-separated field goes through atol, up to REPLY_FIELD_COUNT fields. "10,-5,3"
    // gives the three values 10, -5 and 3, and an empty text gives none. A field atol cannot read
    // stores 0.
    while (p && *p && count < REPLY_FIELD_COUNT) {
        m_ReplyFields[static_cast<std::size_t>(count++)] = static_cast<std::int32_t>(std::atol(p));
        p = std::strchr(p, ',');
        if (p)
            ++p;
    }
    return count;
}

int CAsciiLink::ReadReplyStep()
{
    char chunk[REPLY_BUFFER_SIZE];
    unsigned got = ReadAvailable(chunk, sizeof chunk);
    // Appends to the text kept from earlier reads.
    m_ReplyBuffer.append(chunk, got);
    // An unfinished frame that outgrows the buffer is noise, not a reply.
    if (m_ReplyBuffer.size() > REPLY_BUFFER_SIZE - 1)
        m_ReplyBuffer.erase(0, m_ReplyBuffer.size() - (REPLY_BUFFER_SIZE - 1));
    // The count passes 20 only within the nested reads of one unfinished frame, about 20 waits of
    // 10 ms. The outermost call then clears the buffer and the count.
    if (++m_ReplyAttempts > 20)
        return 0;
    std::size_t i = 0;
    for (; i < m_ReplyBuffer.size(); ++i) {
        char c = m_ReplyBuffer[i];
        // ACK and NAK anywhere in the input set and clear the flag that ReadFrameAnswer also sets.
        if (c == ASCII_ACK) {
            m_AckFlag = 1;
        } else if (c == ASCII_NAK) {
            m_AckFlag = 0;
        } else if (c == ASCII_STX) {
            std::size_t etx = m_ReplyBuffer.find(ASCII_ETX, i + 1);
            // An unfinished frame drops what comes before its STX, waits 10 ms and reads on. The
            // outermost call's result stands, and the buffer is then cleared.
            if (etx == std::string::npos) {
                m_ReplyBuffer.erase(0, i);
                Sleep(10);
                int result = ReadReplyStep();
                m_ReplyBuffer.clear();
                m_ReplyAttempts = 0;
                return result;
            }
            // Fewer than two characters between STX and ETX leave no room for a code.
            if (etx < i + 3) {
                i = etx;  // too short to carry a code: not a reply
                continue;
            }
            // The code is the two characters after STX, and the text is everything after them up
            // to the ETX.
            m_ReplyCode = m_ReplyBuffer.substr(i + 1, 2);
            std::string text = m_ReplyBuffer.substr(i + 3, etx - i - 3);
            if (m_ReplyCode.find("zz") != std::string::npos) {
                // A capacity of 21 keeps at most 20 characters.
                KeepText(m_ZZText, text, 21);
                ParseZZReply(text.c_str());
                m_ZZReceived = 1;
            } else if (m_ReplyCode.find("ps") != std::string::npos) {
                // A "ps" reply goes to the axis that CmdPS last named, and to none when that digit
                // was out of range.
                if (m_AwaitedPSAxis >= 0 && m_AwaitedPSAxis < 3) {
                    auto axis = static_cast<std::size_t>(m_AwaitedPSAxis);
                    // Read through atol, so a fractional part is lost: "12.7" gives 12.
                    m_PSValues[axis] = static_cast<float>(std::atol(text.c_str()));
                    m_PSReceived[axis] = 1;
                }
            } else if (m_ReplyCode.find("mp") != std::string::npos) {
                KeepText(m_MPText, text, 10);
                m_MPReceived = 1;
            } else if (m_ReplyCode.find("id") != std::string::npos) {
                KeepText(m_IDText, text, 10);
                m_IDReceived = 1;
            }
            i = etx;
        }
    }
    m_ReplyBuffer.clear();
    m_ReplyAttempts = 0;
    // The index reached is the buffer's length, that is, the count of bytes processed.
    return static_cast<int>(i);
}

int CAsciiLink::ReadReplyBinary()
{
    // Positions fill fields 0 to 2, and the busy bit 0x40 fills REPLY_BUSY_FLAG.
    g_BinLink.ReadPosition(&m_ReplyFields[0], &m_ReplyFields[1], &m_ReplyFields[2]);
    m_ReplyFields[REPLY_BUSY_FLAG] = (g_BinLink.QueryStatus() & 0x40) ? 1 : 0;
    // The binary controller reports no status word: nothing is amiss.
    m_ReplyFields[REPLY_STATUS_WORD] = 0;
    bool answered = false;
    unsigned char moving = g_BinLink.QueryDone(&answered);
    // Without an answer, the done fields 3 to 5 keep their last values.
    if (!answered)
        return 0;
    // A clear bit means that axis is done, so the field is 1.
    m_ReplyFields[3] = (moving & 0x01) == 0;
    m_ReplyFields[4] = (moving & 0x02) == 0;
    m_ReplyFields[5] = (moving & 0x04) == 0;
    return 0;
}

int CAsciiLink::ReadReply()
{
    return AsciiRoad() ? ReadReplyStep() : ReadReplyBinary();
}

bool CAsciiLink::IsReady() { return ReadyState() == 1; }

// Returns 1 when ready, 0 when busy or moving, and -1 when nothing answers.
int CAsciiLink::ReadyState()
{
    if (AsciiRoad()) {
        CmdID();
        if (!SendQuery())
            return -1;
        std::string frame;
        if (!ReplyFrame(AwaitReplyText(kReadyReplyPauseMs), "id", frame))
            return -1;
        // "id1" is ready; any other "id" frame is busy.
        return frame.rfind("id1", 0) == 0 ? 1 : 0;
    }
    bool answered = false;
    unsigned char status = g_BinLink.QueryByte('2', &answered);
    if (!answered)
        return -1;
    // Status bit 0x40 means busy.
    if (status & 0x40) {
        JudgeBinaryRestWhileBusy();
        return 0;
    }
    unsigned char done = g_BinLink.QueryDone(&answered);
    if (!answered)
        return -1;
    // Any of the three low done bits set means an axis is still moving.
    if (done & 0x07)
        return 0;
    // A failed position read keeps the stored positions.
    g_BinLink.ReadPosition(&g_BinLink.m_PosX, &g_BinLink.m_PosY, &g_BinLink.m_PosZ);
    return 1;
}

bool CAsciiLink::CheckConnected() { return ConnectedState() == 1; }

int CAsciiLink::ConnectedState()
{
    // The binary road has no connection query of its own, so readiness stands in for it.
    if (!AsciiRoad())
        return ReadyState();
    CmdMP();
    if (!SendQuery())
        return -1;
    std::string frame;
    if (!ReplyFrame(AwaitReplyText(kConnectedReplyPauseMs), "mp", frame))
        return -1;
    // "mp0" counts as connected; any other "mp" frame does not.
    return frame.rfind("mp0", 0) == 0 ? 1 : 0;
}

bool CAsciiLink::WaitAck()
{
    // One attempt's answer, read as every command frame's is.
    return AsciiRoad() && ReadFrameAnswer(AnswerRule().windowMs, false) == EAnswer::Accepted;
}

// Keeps the current frame and its checksum in the current slot, which is 0 or 1.
int CAsciiLink::SaveFrame()
{
    if (!AsciiRoad())
        return 0;
    auto slot = static_cast<std::size_t>(m_CurrentSlot);
    m_SavedFrames[slot] = m_Frame;
    m_SavedChecksums[slot] = m_Checksum;
    return 1;
}

int CAsciiLink::ResendSaved()
{
    if (!AsciiRoad())
        return 0;
    auto slot = static_cast<std::size_t>(m_CurrentSlot);
    // An empty slot has nothing to resend.
    if (m_SavedFrames[slot].empty())
        return 0;
    std::string wire = m_SavedFrames[slot] + static_cast<char>(m_SavedChecksums[slot]);
    if (!SendAcknowledged(wire))
        return 0;
    // Once the frame is accepted, its slot is emptied and the other slot becomes current.
    m_SavedFrames[slot].clear();
    m_CurrentSlot = 1 - m_CurrentSlot;
    return 1;
}

void CAsciiLink::NoticeHangUp()
{
    // Only a hang-up reported by the port counts as the controller lost.
    if (g_BinLink.m_Port.HungUp())
        ControllerLost();
}
