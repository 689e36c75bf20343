// The simulated controller's clock against moves worked out by hand: each
// move ramped from rest to rest with the acceleration and the speed it was
// given, an arc along its circle, Z and a dwell after it, and every
// character on the line at the controller's baud rate (ten bits each). The
// time scale paces the moves by the same clock.
#include "link_fixture.h"

#include "link/ascii_link.h"
#include "link/bin_link.h"
#include "settings/machine_settings.h"

#include <functional>

namespace {

using Kind = CControllerSimulator::Kind;

// Seconds of n characters at 115200 and at 9600 baud.
constexpr double Binary(int n) { return n * 10.0 / 115200.0; }
constexpr double Ascii(int n) { return n * 10.0 / 9600.0; }

class SimulatorClockTest : public LinkTest {
protected:
    // The seconds the machine's clock runs on over `step`, once the line
    // has settled.
    double Over(const std::function<void()>& step)
    {
        Settle();
        const double before = m_Sim.MachineSeconds();
        step();
        Settle();
        return m_Sim.MachineSeconds() - before;
    }
};

TEST_F(SimulatorClockTest, BinaryMovesTakeTheirRampsAndTheirFramesOnTheLine)
{
    Connect(Kind::Binary);
    g_BinLink.m_AbsoluteMode = 0;
    // 100 x 1000 pulses/s^2 for the table, 40 x 1000 for Z; 400 x 10
    // pulses/s for X, 60 x 10 for Z.
    ASSERT_TRUE(g_BinLink.Cmd12(100) && g_BinLink.Cmd13(100) && g_BinLink.Cmd14(40));
    ASSERT_TRUE(g_BinLink.SetSpeedX(400) && g_BinLink.SetSpeedZ(60));
    struct Case {
        const char* name;
        std::function<void()> step;
        double seconds;
    } cases[] = {
        // 50000 pulses: up to 4000 pulses/s over 80 pulses, on at speed,
        // down over 80: 49840 / 4000 + 2 x 0.04 = 12.54 s. The frame's 11
        // characters come before the move, the status answer's 2 after it;
        // the acknowledgement and the question go while it runs.
        {"a ramped line", [] { g_BinLink.LineMoveXY(30000, 40000); g_BinLink.QueryStatus(); },
         Binary(11 + 2) + 12.54},
        // 90 pulses never reach the speed (the ramps take 160): up for
        // 45, down for 45, 2 x sqrt(45 / 100000 x 2) = 2 x 0.03 s.
        {"a short line", [] { g_BinLink.LineMoveXY(90, 0); g_BinLink.QueryStatus(); },
         Binary(11 + 2) + 0.06},
        // 420 pulses down at 600 pulses/s, ramps of 4.5 pulses each at
        // 40000 pulses/s^2: 411 / 600 + 2 x 0.015 = 0.715 s, then the
        // 250 ms the program dwells. A step frame has 7 characters.
        {"a plunge with its dwell",
         [] {
             g_BinLink.MoveZBy(420);
             g_BinLink.QueryStatus();
             TestHost().Sleep(250);
         },
         Binary(7 + 2) + 0.715 + 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Over(c.step), c.seconds, 1e-9) << c.name;
}

TEST_F(SimulatorClockTest, AsciiArcsRunAlongTheirCircleAndCommandsTakeTheLineAt9600Baud)
{
    g_XYPulsesPerMM = 200.0f;
    Connect(Kind::Ascii);
    g_MachineLink.CmdAC2(100000.0f);
    g_MachineLink.Send();
    g_MachineLink.SetSpeed(20.0f);  // 4000 pulses/s
    const Bytes heard = m_Sim.Received();
    struct Case {
        const char* name;
        std::function<void()> step;
        int heard;
        double seconds;
    } cases[] = {
        // Three frames of 11 characters (EOT "0022" STX "O71" ETX and the
        // checksum), each acknowledged: 36 characters, 37.5 ms. (Sent while
        // the table moves they would take none of the machine's time.)
        {"a line of commands",
         [] {
             for (int state : {1, 0, 1}) {
                 g_MachineLink.CmdOutput(7, state);
                 g_MachineLink.Send();
             }
         },
         33, Ascii(36)},
        // Half a turn of radius 1000 about (0, 1000): 3141.59 pulses,
        // 3141.59 / 4000 + 4000 / 100000 = 0.825398 s, after the frame
        // EOT "0033" STX "CA0.0,1000.0,180.00" ETX and its checksum (27
        // characters); the acknowledgement goes while the table moves.
        {"an arc",
         [] {
             g_MachineLink.CmdCA(0.0f, 1000.0f, 180.0f);
             g_MachineLink.Send();
         },
         27, Ascii(27) + 3141.5926535897932 / 4000.0 + 0.04},
    };
    std::size_t before = heard.size();
    for (const Case& c : cases) {
        EXPECT_NEAR(Over(c.step), c.seconds, 1e-6) << c.name;
        EXPECT_EQ(m_Sim.Received().size() - before, static_cast<std::size_t>(c.heard)) << c.name;
        before = m_Sim.Received().size();
    }
}

// At a time scale of 1 a move lasts its machine time on the simulator's
// clock: the 0.06 s short line is under way at 59 ms and done at 60.
TEST_F(SimulatorClockTest, TheTimeScalePacesMovesByTheMachinesClock)
{
    Connect(Kind::Binary);
    g_BinLink.m_AbsoluteMode = 0;
    ASSERT_TRUE(g_BinLink.Cmd12(100) && g_BinLink.Cmd13(100) && g_BinLink.SetSpeedX(400));
    Settle();
    m_Sim.SetTimeScale(1.0);
    ASSERT_TRUE(g_BinLink.LineMoveXY(90, 0));
    Settle();
    TestHost().Advance(59);
    EXPECT_TRUE(m_Sim.GetState().moving[0]);
    TestHost().Advance(1);
    const CControllerSimulator::State state = m_Sim.GetState();
    EXPECT_FALSE(state.moving[0]);
    EXPECT_EQ(state.position[0], 90);
}

}  // namespace
