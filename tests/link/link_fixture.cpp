/*
 * Builds the link test fixture: a bare pseudo-terminal end that gathers every byte the link sends
 * and counts what the test writes back, and the shared set-up that puts the simulated controller
 * on the test's line and clock and shortens the link's deadlines. COM1 to COM10 are named through
 * environment variables; Connect starts the simulator on COM1, opens the port and checks the
 * detected kind. TearDown removes the hooks and the variables. Helpers filter the simulator's log,
 * note pump counts after new commands and probe a tilted plane.
 */
#include "link_fixture.h"

#include "link/working_depth.h"
#include "settings/machine_settings.h"

#include <algorithm>

#include <poll.h>
#include <unistd.h>

CRawPty::CRawPty()
{
    EXPECT_TRUE(m_Pty.Open());
}

CSimLineEnd::Account CRawPty::Serve(int waitMs)
{
    // A positive wait blocks until bytes arrive or the time runs out; ReadAll passes 0 and only
    // drains what is already there.
    if (waitMs > 0) {
        pollfd p{m_Pty.master, POLLIN, 0};
        ::poll(&p, 1, waitMs);
    }
    unsigned char buf[512];
    // Reads until read returns no bytes or fails, appending everything to the bytes heard so far.
    for (;;) {
        ssize_t got = ::read(m_Pty.master, buf, sizeof buf);
        if (got <= 0)
            break;
        m_Heard.insert(m_Heard.end(), buf, buf + got);
    }
    Account account;
    // Both counts are totals since construction, not counts for this call.
    account.heard = m_Heard.size();
    account.said = m_Said;
    account.waiting = m_Pty.Waiting();
    return account;
}

void CRawPty::Write(const std::string& bytes)
{
    ASSERT_EQ(::write(m_Pty.master, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    m_Said += bytes.size();
}

Bytes CRawPty::ReadAll()
{
    Serve(0);
    return m_Heard;
}

std::string ProtocolName(const ::testing::TestParamInfo<CControllerSimulator::Kind>& info)
{
    return info.param == CControllerSimulator::Kind::Binary ? "Binary" : "Ascii";
}

void LinkTest::SetUp()
{
    SetLineWaits(&m_Line);
    TestHost().OnSleep([this] { m_Line.Settle(); });
    CScriptedHost* host = &TestHost();
    m_Sim.SetClock([host] { return static_cast<double>(host->GetTickCount()); });
    g_BinLink.m_ReadTimeoutMs = 100;
    g_MachineLink.m_ReplyTimeoutMs = 100;
    // Every port first points at a missing device, so only the ports a test maps lead anywhere.
    for (int n = 1; n <= 10; ++n)
        MapPort(n, "/nonexistent/ttyS" + std::to_string(n));
}

void LinkTest::TearDown()
{
    g_BinLink.m_Port.Close();
    m_Sim.Stop();
    TestHost().OnSleep(nullptr);
    SetLineWaits(nullptr);
    for (int n = 1; n <= 10; ++n)
        ::unsetenv(("ORDUNE_COM" + std::to_string(n)).c_str());
}

void LinkTest::MapPort(int number, const std::string& device)
{
    ::setenv(("ORDUNE_COM" + std::to_string(number)).c_str(), device.c_str(), 1);
}

void LinkTest::Attach(CSimLineEnd& end) { m_Line.Attach(end); }

void LinkTest::StartController(CControllerSimulator::Kind kind)
{
    ASSERT_TRUE(m_Sim.Start(kind));
    Attach(m_Sim);
    m_Sim.SetTimeScale(0.0);
    MapPort(1, m_Sim.PortPath());
    // Index 0 selects COM1, which the call above just named.
    g_ComPortIndex = 0;
}

void LinkTest::Connect(CControllerSimulator::Kind kind)
{
    StartController(kind);
    ASSERT_EQ(g_MachineLink.OpenPort(), 1);
    ASSERT_EQ(g_ControllerKind, kind == CControllerSimulator::Kind::Binary ? 1 : 0);
    // Clearing the log leaves the detection traffic out of what tests compare.
    m_Sim.ClearLog();
}

std::vector<std::string> LinkTest::LogLines(const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : m_Sim.Log()) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

void LinkTest::NoteStopPoints(std::vector<int>& stops)
{
    const int start = TestHost().Pumps();
    TestHost().OnPump([this, &stops, start, seen = std::size_t{0}](int n) mutable {
        // Settling first lets the simulator log what has been sent before its size is compared.
        Settle();
        const std::size_t now = m_Sim.Log().size();
        if (now != seen) {
            seen = now;
            stops.push_back(n - start);
        }
    });
}

void LinkTest::ProbedTiltedBoard(double z0, double slopeX, double slopeY, const RECT& area)
{
    CSimSurface board;
    board.z0 = z0;
    board.slopeX = slopeX;
    board.slopeY = slopeY;
    m_Sim.SetSurfaceShape(board);
    CProbeGrid& grid = g_SurfaceGrid;
    grid.m_GridSpacing = 10;
    grid.m_AreaRect = area;
    grid.m_AverageZ = static_cast<std::int32_t>(z0);
    grid.m_Points.clear();
    const int step = static_cast<int>(10.0f * g_XYPulsesPerMM);
    // Each step is clamped to the edge so the last row and column lie on it: with left 0, right
    // 120 and step 50, x takes 0, 50, 100, 120.
    for (int y = area.top;; y = std::min<int>(y + step, area.bottom)) {
        for (int x = area.left;; x = std::min<int>(x + step, area.right)) {
            grid.m_Points.push_back(CProbePoint{static_cast<std::int32_t>(board.At(x, y)), x, y});
            if (x == area.right)
                break;
        }
        if (y == area.bottom)
            break;
    }
    g_SurfaceCompensation = 1;
}
