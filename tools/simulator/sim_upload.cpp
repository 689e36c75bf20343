/*
 * Plays the controller end of the upload protocol on a pseudo-terminal. Start runs a thread that
 * calls Serve repeatedly; Serve reads what the program sent and feeds it byte by byte to Handle.
 * Handle pairs 0xF0 wake bytes, counts run and home bytes, and gathers 21-byte packets that begin
 * with 0xE8 or 0x6C, answering each with its checksum or a wrong one. Tests arm faults, read the
 * records through locked accessors, and can watch packets through a sink. m_Mutex guards this
 * state between the test and the serving thread.
 */
#include "sim_upload.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

CUploadControllerSim::~CUploadControllerSim() { Stop(); }

// Stopping first ensures only one serving thread runs and the previous pseudo-terminal is closed
// before a new one opens.
bool CUploadControllerSim::Start()
{
    Stop();
    if (!m_Pty.Open())
        return false;
    m_Heard = m_Said = 0;
    m_HeardBytes.clear();
    // A new start has none of the faults and records of the last run.
    m_Packets.clear();
    m_Pending.clear();
    m_PrevWake = false;
    m_Wakes = m_RunBytes = m_HomeBytes = 0;
    m_Refuse = m_Ignore = 0;
    m_FaultAt = 0;
    m_Noise = m_HangUp = m_Late = m_ThenDead = m_Restarted = false;
    m_SinceFault = -1;
    m_Held.clear();
    m_Stop = false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void CUploadControllerSim::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    // The thread is joined before the pseudo-terminal closes, so it is gone before its descriptors
    // are released.
    if (m_Thread.joinable())
        m_Thread.join();
    m_Pty.Close();
}

void CUploadControllerSim::RefuseNext(int n)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Refuse = n;
}

void CUploadControllerSim::IgnoreNext(int n)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Ignore = n;
}

void CUploadControllerSim::StayAsleep(bool asleep)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Asleep = asleep;
}

void CUploadControllerSim::FaultAfter(std::size_t packets, EFault fault, int count, bool thenDead)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Stored one past the packet count so that 0 means unarmed. FaultAfter(3, ...) stores 4, and
    // ArmIfDue fires once 3 packets are recorded, or at once if that many already are.
    m_FaultAt = packets + 1;
    m_Fault = fault;
    m_FaultCount = count;
    m_ThenDead = thenDead;
    ArmIfDue();
}

void CUploadControllerSim::ArmIfDue()
{
    if (m_FaultAt == 0 || m_Packets.size() + 1 < m_FaultAt)
        return;
    m_FaultAt = 0;
    m_SinceFault = 0;
    switch (m_Fault) {
    case EFault::Refuse: m_Refuse = m_FaultCount; break;
    case EFault::Ignore: m_Ignore = m_FaultCount; break;
    // Silent ignores a practically endless count of packets.
    case EFault::Silent: m_Ignore = 1 << 30; break;
    case EFault::Noise: m_Noise = true; break;
    case EFault::HangUp: m_HangUp = true; break;
    case EFault::Late: m_Late = true; break;
    case EFault::Reset:
        // Forgets the packets received. m_Restarted makes Handle drop every packet until a wake
        // pair clears it.
        m_Packets.clear();
        m_Restarted = true;
        break;
    }
}

void CUploadControllerSim::SetPacketSink(std::function<void(const Packet&)> sink)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sink = std::move(sink);
}

std::string CUploadControllerSim::Describe(const Packet& packet)
{
    float values[3];
    // The first 12 record bytes are read as three floats, and byte 15 is shown as the kind.
    std::memcpy(values, packet.record.data(), sizeof values);
    char text[160];
    std::snprintf(text, sizeof text, "%s #%u kind 0x%02X %g %g %g", 
                  packet.command == 0x6C ? "move" : "record", packet.number, packet.record[15],
                  values[0], values[1], values[2]);
    return text;
}

std::vector<CUploadControllerSim::Packet> CUploadControllerSim::Packets()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Packets;
}

std::vector<unsigned char> CUploadControllerSim::Heard()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HeardBytes;
}

int CUploadControllerSim::Wakes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Wakes;
}

int CUploadControllerSim::HomeBytes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HomeBytes;
}

int CUploadControllerSim::RunBytes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_RunBytes;
}

void CUploadControllerSim::Run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stop)
                return;
        }
        Serve(5);
    }
}

CSimLineEnd::Account CUploadControllerSim::Serve(int waitMs)
{
    // poll only waits for input; the master is non-blocking, so the loop below drains it until
    // read returns 0 or fails.
    if (waitMs > 0) {
        pollfd p{m_Pty.master, POLLIN, 0};
        ::poll(&p, 1, waitMs);
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    Account account;
    // After HangUp the master is -1, and the account reports gone with zero counts.
    if (m_Pty.master < 0) {
        account.gone = true;
        return account;
    }
    unsigned char buf[256];
    for (;;) {
        const ssize_t got = ::read(m_Pty.master, buf, sizeof buf);
        if (got <= 0)
            break;
        m_Heard += static_cast<std::size_t>(got);
        m_HeardBytes.insert(m_HeardBytes.end(), buf, buf + got);
        // With the hang-up fault, the first bytes read after it arms close the line before they
        // are handled, though they are still recorded as heard.
        if (m_HangUp) {
            // Closing our side hangs the line up for the program.
            m_Pty.HangUp();
            account.gone = true;
            return account;
        }
        // A late answer goes out as the program sends again.
        if (!m_Held.empty()) {
            for (unsigned char b : m_Held)
                Answer(b);
            m_Held.clear();
        }
        for (ssize_t i = 0; i < got; ++i)
            Handle(buf[i]);
    }
    account.heard = m_Heard;
    account.said = m_Said;
    account.waiting = m_Pty.Waiting();
    return account;
}

void CUploadControllerSim::Answer(unsigned char b)
{
    if (::write(m_Pty.master, &b, 1) == 1)
        ++m_Said;
    // Otherwise the program side went away; nothing to answer.
}

void CUploadControllerSim::Handle(unsigned char b)
{
    // Gathers bytes from the command byte up to 21 in total: command, a byte that must be 0xAA, a
    // little-endian number, 16 record bytes and a checksum.
    if (!m_Pending.empty()) {
        m_Pending.push_back(b);
        if (m_Pending.size() < 21)
            return;
        Packet packet;
        packet.wire = m_Pending;
        packet.command = m_Pending[0];
        packet.number = m_Pending[2] | (m_Pending[3] << 8);
        std::memcpy(packet.record.data(), &m_Pending[4], 16);
        packet.checksum = m_Pending[20];
        m_Pending.clear();
        // The checksum is the low byte of the sum of bytes 2 to 19, the number and the record.
        // Example: number 1 with an all-zero record sums to 1, so the expected answer is 0x01.
        unsigned sum = 0;
        for (int i = 2; i < 20; ++i)
            sum += packet.wire[static_cast<std::size_t>(i)];
        const auto expected = static_cast<unsigned char>(sum & 0xFF);
        // After a fault arms, the first complete packet still goes through the checks below. From
        // the second on, a controller set to die after the fault drops every packet unanswered.
        if (m_SinceFault >= 0 && m_SinceFault++ >= 1 && m_ThenDead)
            return;
        if (m_Restarted)
            return;
        if (m_Ignore > 0) {
            --m_Ignore;
            return;
        }
        // Refusal takes precedence over validity: even a well-formed packet gets a wrong answer
        // and is not recorded.
        if (m_Refuse > 0 || m_Noise) {
            m_Refuse -= m_Refuse > 0 ? 1 : 0;
            // expected + 1 wraps from 0xFF to 0x00 in the cast, so it never equals the true
            // checksum.
            Answer(static_cast<unsigned char>(expected + 1));
            return;
        }
        if (packet.wire[1] != 0xAA || packet.checksum != expected) {
            Answer(static_cast<unsigned char>(expected + 1));
            return;
        }
        // Only accepted packets are recorded. ArmIfDue runs after this one is counted, so a fault
        // due at this count applies from the next packet.
        m_Packets.push_back(packet);
        if (m_Late) {
            m_Late = false;
            m_Held.push_back(expected);
        } else {
            Answer(expected);
        }
        if (m_Sink)
            m_Sink(packet);
        ArmIfDue();
        return;
    }
    // Outside a packet, only two 0xF0 bytes in a row make a wake; any other byte breaks the pair.
    switch (b) {
    case 0xE8:
    case 0x6C:
        m_PrevWake = false;
        m_Pending.push_back(b);
        return;
    case 0xF0:
        if (m_PrevWake) {
            m_PrevWake = false;
            ++m_Wakes;
            m_Restarted = false;
            // A wake clears the reset state even when StayAsleep keeps the controller from
            // answering.
            if (!m_Asleep)
                Answer(0xF0);
        } else {
            m_PrevWake = true;
        }
        return;
    case 0xEC:
        ++m_RunBytes;
        // A run byte reaches the sink as a packet built from 0xEC alone, and is not recorded in
        // m_Packets.
        if (m_Sink)
            m_Sink(Packet{0xEC, 0, {}, 0, {0xEC}});
        break;
    case 0xEB:
        ++m_HomeBytes;
        break;
    default:
        break;
    }
    m_PrevWake = false;
}
