// How a machine job ends, off the line: every job of the view's commands
// against the simulated controller on both protocols, ended by STOP, by
// Home, by the window closed, by a controller that resets, by an emergency
// stop, by a limit switch (on any move, and on a plunge), by a lost link and
// by the board taken away (found at the next touch-off), at several points
// of the job.
// After each, judged by the simulator: either every item was cut once and
// the job said it was done, or the spindle, the drives and the outputs are
// off (or the one message says they could not be confirmed), exactly one
// message was shown, and nothing was cut after the fault.
#include "fault_job_fixture.h"
#include "machine_end_checks.h"

#include "link/machine_watch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class EEnd {
    Completion,
    Stop,
    Home,
    WindowClosed,
    Reset,
    EmergencyStop,
    LimitStop,
    LimitOnPlunge,
    LostLink,
    BoardGone
};

struct CEnd {
    EEnd end;
    const char* name;
};

const CEnd kEnds[] = {
    {EEnd::Completion, "completion"},
    {EEnd::Stop, "STOP"},
    {EEnd::Home, "Home"},
    {EEnd::WindowClosed, "the window closed"},
    {EEnd::Reset, "the controller reset"},
    {EEnd::EmergencyStop, "an emergency stop"},
    {EEnd::LimitStop, "a limit switch"},
    {EEnd::LimitOnPlunge, "a limit switch on the next plunge"},
    {EEnd::LostLink, "the link lost"},
    {EEnd::BoardGone, "the board taken away"},
};

bool IsProbing(const CJob& job) { return job.command == ID_MACHINE_SURFACE_PROBE; }

bool IsOperatorEnd(EEnd end)
{
    return end == EEnd::Stop || end == EEnd::Home || end == EEnd::WindowClosed;
}

class MachineEndTest : public ControllerFaultJobTest {
protected:
    void TearDown() override
    {
        m_Sim.SetEmergencyStop(false);
        ControllerFaultJobTest::TearDown();
    }

    // The end, given at the first pump after the controller heard `point`
    // commands of the job; the view timer's position poll at every pump.
    void EndAt(std::size_t point, EEnd end, const CJob& job)
    {
        m_Armed = false;
        m_MovedAt = 0;
        m_PlungeLimited = false;
        auto arm = [this, point, end, &job] {
            if (m_Armed && end == EEnd::LimitOnPlunge && !m_PlungeLimited)
                NotePlungeLimited(job);
            if (end == EEnd::Completion || !Arms(point, job))
                return;
            m_MovesWhenArmed = m_Sim.CommandedMoves().size();
            m_LimitsWhenArmed = m_Sim.GetState().limitSwitches;
            Give(end, job);
        };
        TestHost().OnPump([this, arm](int) {
            arm();
            // The operator lets go of the emergency stop when the homing
            // asks for the pause button.
            const std::vector<std::string> boxes = TestHost().BoxTexts();
            if (!boxes.empty() && boxes.back() == LoadResString(IDS_RELEASE_PAUSE_BUTTON))
                m_Sim.SetEmergencyStop(false);
            if (m_Armed && !m_MovedAt && m_Sim.CommandedMoves().size() > m_MovesWhenArmed)
                m_MovedAt = GetTickCount();
            if (m_View.timer && !g_PositionPollOff && g_BinLink.m_Port.IsOpen())
                ReadPositionReply(0);
        });
        // A job's waits may end without a pump (the probing's steps, which
        // the view timer gives, have none; a short job's last moves neither):
        // the controller's own faults may come in any pause. The operator's
        // commands come with the window's messages only.
        const bool inPauses = end == EEnd::Reset || end == EEnd::EmergencyStop ||
                              end == EEnd::LimitStop || end == EEnd::LimitOnPlunge ||
                              end == EEnd::LostLink || end == EEnd::BoardGone;
        TestHost().OnSleep([this, arm, inPauses] {
            Settle();
            if (inPauses)
                arm();
        });
    }

    void Give(EEnd end, const CJob& job)
    {
        switch (end) {
        case EEnd::Completion: break;
        case EEnd::Stop:
            if (IsProbing(job))
                g_PlaneDetectDlg.PressButton(IDCANCEL);
            else
                g_PositionDlg.PressButton(IDC_POS_STOP);
            break;
        case EEnd::Home:
            // As the view's Home does: the probing runs under no runner.
            if (IsProbing(job))
                EndProbingForHome();
            else
                InterruptJobForHome();
            break;
        case EEnd::WindowClosed: CloseWindowDuringJob(); break;
        case EEnd::Reset: m_Sim.PowerDip(); break;
        case EEnd::EmergencyStop: m_Sim.SetEmergencyStop(true); break;
        case EEnd::LimitStop: m_Sim.TripLimitSwitchOnNextMove(); break;
        case EEnd::LimitOnPlunge: m_Sim.TripLimitSwitchOnNextPlunge(); break;
        case EEnd::LostLink: m_Sim.HangUpOnNextFrame(); break;
        case EEnd::BoardGone: m_Sim.ClearSurface(); break;
        }
    }

    // The spindle, the drives and every output the job switched are off.
    void ExpectMachineOff()
    {
        Settle();
        ::ExpectMachineOff(m_Sim, true);
    }

    // One run of `job` ended by `end` at `point`; false when the end never
    // came (the job was over before the point).
    void RunEnded(const CJob& job, const CEnd& end, std::size_t point,
                  const std::vector<CCutItem>& expected)
    {
        EndAt(point, end.end, job);
        // Each case on a machine switched off and on again: what the last
        // case left on (a spindle behind a lost link) is not this one's.
        m_Sim.PowerDip();
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(RunFresh(job), 1);
        m_Sim.SetEmergencyStop(false);
        const std::vector<std::string> shown = BoxesSince(boxes);
        const std::vector<CCutItem> cut = CutSoFar(job);
        const std::vector<std::string> done =
            job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                         : std::vector<std::string>{};
        EXPECT_EQ(g_JobCode, JOB_IDLE);
        EXPECT_FALSE(MachineWatched());
        if (end.end == EEnd::Completion) {
            EXPECT_EQ(g_AbortFlag, 0);
            EXPECT_EQ(shown, done);
            ExpectEachCutOnce(expected, cut, nullptr);
            ExpectMachineOff();
            return;
        }
        // The operator acts at the window's pumps: a job that pumps no more
        // after the point is over before the operator can act there.
        if (!m_Armed && IsOperatorEnd(end.end))
            return;
        ASSERT_TRUE(m_Armed);
        const bool allCut = m_CutWhenArmed == expected.size();
        // A fault that did the job no harm (a limit switch armed after the
        // last move, a reset while the job homed, which the homing set
        // right) leaves it finished: every item cut once, and said so. An
        // emergency stop that came on the way home is released when the
        // homing asks for the pause button.
        // Home ends with a homing of its own, which lets the machine run.
        if (!g_AbortFlag && end.end == EEnd::Home) {
            EXPECT_LE(shown.size(), 1u);
            EXPECT_LE(cut.size(), m_CutWhenArmed + 1);
            ExpectMachineOff();
            return;
        }
        if (!g_AbortFlag) {
            std::vector<std::string> released = done;
            released.insert(released.begin(), LoadResString(IDS_RELEASE_PAUSE_BUTTON));
            EXPECT_TRUE(shown == done || (end.end == EEnd::EmergencyStop && shown == released))
                << shown.size() << " messages";
            ExpectEachCutOnce(expected, cut, nullptr);
            ExpectMachineOff();
            return;
        }
        // Nothing cut after the fault but the item under way, and no
        // plunge into the board after it but the one under way. A board
        // taken away is found at the next touch-off: the tool cuts the air
        // until then.
        if (end.end != EEnd::BoardGone) {
            EXPECT_LE(cut.size(), m_CutWhenArmed + 1);
            EXPECT_LE(DeepMovesSince(m_MovesWhenArmed), 1u);
        }
        // The one message.
        switch (end.end) {
        case EEnd::Stop:
            // The operator's own STOP: nothing to tell, but a finished job
            // may say so.
            EXPECT_TRUE(shown.empty() || (allCut && shown == done)) << shown.size();
            break;
        case EEnd::Home:
            EXPECT_LE(shown.size(), 1u);
            break;
        case EEnd::WindowClosed:
            ASSERT_GE(shown.size(), 1u);
            EXPECT_EQ(shown[0], LoadResString(IDS_JOB_RUNNING_QUIT));
            EXPECT_EQ(shown.size(), 1u) << shown.back();
            break;
        case EEnd::Reset:
        case EEnd::LimitStop:
        case EEnd::LimitOnPlunge:
            // During a touch-off the tool found no surface where it stood;
            // a controller that reset while it homed never ends the homing.
            ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
            EXPECT_TRUE(StartsAsResText(shown[0], IDS_MACHINE_POSITION_LOST) ||
                        shown[0] == LoadResString(IDS_TOUCH_FAILED_JOB_STOPPED) ||
                        (end.end == EEnd::Reset && StartsAsResText(shown[0], IDS_MACHINE_STALLED)))
                << shown[0];
            break;
        case EEnd::EmergencyStop:
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(StartsAsResText(shown[0], IDS_MACHINE_EMERGENCY_STOP)) << shown[0];
            // A machine at rest when the emergency stop came shows it at
            // its next move: noticed within a second of that, not at the
            // move's deadline.
            if (m_MovedAt) {
                EXPECT_LT(GetTickCount() - m_MovedAt, 1000u);
            }
            break;
        case EEnd::LostLink:
            EXPECT_EQ(shown, std::vector<std::string>{
                                 LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
            return;  // nothing reaches the machine any more
        case EEnd::BoardGone:
            // The probing that finds no board under its probe says where,
            // and offers no surface.
            ASSERT_EQ(shown.size(), 1u);
            if (IsProbing(job)) {
                EXPECT_TRUE(StartsAsResText(shown[0], IDS_PROBE_NO_CONTACT)) << shown[0];
                EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 0);
            } else {
                EXPECT_EQ(shown[0], LoadResString(IDS_TOUCH_FAILED_JOB_STOPPED)) << shown[0];
            }
            break;
        case EEnd::Completion: break;
        }
        ExpectMachineOff();
    }

    // A limit switch armed for the next plunge stops the job only when that
    // plunge comes: what was cut before it, and the touch-offs on the way
    // there, are the job's own. The plunge is the move under way.
    void NotePlungeLimited(const CJob& job)
    {
        Settle();
        if (m_Sim.GetState().limitSwitches == m_LimitsWhenArmed)
            return;
        m_PlungeLimited = true;
        m_CutWhenArmed = CutSoFar(job).size();
        m_MovesWhenArmed = m_Sim.CommandedMoves().size() - 1;
    }

    // The moves since the `first` commanded that went into the board.
    std::size_t DeepMovesSince(std::size_t first)
    {
        const auto moves = m_Sim.CommandedMoves();
        std::size_t deep = 0;
        for (std::size_t i = first; i < moves.size(); ++i)
            deep += moves[i].axes[2] && moves[i].target[2] > kSurfaceZ ? 1 : 0;
        return deep;
    }

    std::size_t m_MovesWhenArmed = 0;
    bool m_PlungeLimited = false;
    int m_LimitsWhenArmed = 0;
    // The clock at the first pump that found a move sent after the end.
    std::uint32_t m_MovedAt = 0;
};

// Every job of the view's commands, every end, on both controllers: by
// default each job meets each end at one point of it (the point turning
// with the job), with ORDUNE_FAULT_MATRIX=full at 1/5 .. 4/5 of it.
TEST_P(MachineEndTest, EveryJobEndsFinishedOrWithTheMachineStoppedAndOneMessage)
{
    int jobIndex = 0;
    for (const CJob& job : kMatrixJobs) {
        SCOPED_TRACE(job.name);
        EndAt(0, EEnd::Completion, job);
        ASSERT_EQ(RunFresh(job), 1);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CCutItem> expected = CutSoFar(job);
        ASSERT_FALSE(expected.empty());
        const std::size_t heard = m_Sim.Log().size();
        int endIndex = 0;
        for (const CEnd& end : kEnds) {
            for (int fifth = 1; fifth <= 4; ++fifth) {
                if (!FullMatrix() && fifth != 1 + (jobIndex + endIndex) % 4)
                    continue;
                const std::size_t point = heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(std::string(end.name) + " after " + std::to_string(point) + " of " +
                             std::to_string(heard) + " commands");
                const ::testing::TestResult& result =
                    *::testing::UnitTest::GetInstance()->current_test_info()->result();
                const int partsBefore = result.total_part_count();
                RunEnded(job, end, point, expected);
                // The full matrix prints one line a case, for its table.
                if (FullMatrix())
                    std::printf("ends | %s | %s | %d/5 | %s | %s\n", job.name, end.name, fifth,
                                g_AbortFlag ? "stopped" : "finished",
                                result.total_part_count() == partsBefore ? "pass" : "FAIL");
                if (end.end == EEnd::Completion)
                    break;
            }
            ++endIndex;
        }
        ++jobIndex;
    }
}

// Every end of a job that Continue takes up, and then another end while it
// does: the operator sets the machine right, finds the controller again and
// continues until the job is whole. Each item is cut, and none twice but the
// ones under way at an end, or after a fault of the machine those of the
// chain under way. By default each job meets a third of the ends
// and a limit switch at one point, and the continued run the same end;
// ORDUNE_FAULT_MATRIX=full gives every pair of ends at every point.
TEST_P(MachineEndTest, ContinueAfterAnyEndsCutsTheWholeJobOnce)
{
    int jobIndex = 0;
    for (const CJob& job : kMatrixJobs) {
        if (IsProbing(job) || job.command == ID_ENGRAVE_CAM_DATA || job.command == ID_MACHINE_ENGRAVE_LOCATING_HOLES ||
            job.command == ID_MACHINE_ROUTE || job.command == ID_MACHINE_DRILL_LOCATING_HOLES)
            continue;
        SCOPED_TRACE(job.name);
        EndAt(0, EEnd::Completion, job);
        ASSERT_EQ(RunFresh(job), 1);
        const std::vector<CCutItem> expected = CutSoFar(job);
        const std::size_t heard = m_Sim.Log().size();
        int endIndex = 0;
        for (const CEnd& first : kEnds) {
            ++endIndex;
            if (first.end == EEnd::Completion || first.end == EEnd::WindowClosed)
                continue;
            // By default a third of the ends, and a limit switch on every
            // job: it stops a move part way, which the job sees only at a
            // later wait.
            const bool limit = first.end == EEnd::LimitStop;
            if (!FullMatrix() && (endIndex + jobIndex) % 3 != 0 && !limit)
                continue;
            for (const CEnd& second : kEnds) {
                if (second.end == EEnd::WindowClosed || (!FullMatrix() && second.end != first.end))
                    continue;
                for (int fifth = 1; fifth <= 4; ++fifth) {
                    if (!FullMatrix() && fifth != (limit ? 2 : 1 + (jobIndex + endIndex) % 4))
                        continue;
                    const std::size_t point = heard * static_cast<std::size_t>(fifth) / 5;
                    const std::size_t secondPoint = heard / 5;
                    SCOPED_TRACE(std::string(first.name) + " after " + std::to_string(point) + ", then " +
                                 second.name + " after " + std::to_string(secondPoint) + " of " +
                                 std::to_string(heard) + " commands");
                    EndAt(point, first.end, job);
                    m_Sim.PowerDip();
                    RunFresh(job);
                    std::vector<CCutItem> underWay;
                    std::vector<CCutItem> cut = CutSoFar(job);
                    if (!m_Armed || (!g_AbortFlag && first.end != EEnd::Home))
                        continue;  // over before the end came, or no harm done
                    if (!cut.empty())
                        underWay.push_back(cut.back());
                    for (int round = 0; round < 3; ++round) {
                        // The operator lets go of the emergency stop, puts the
                        // board back and finds the controller again.
                        m_Sim.SetEmergencyStop(false);
                        m_JobStarted = false;
                        Reconnect();
                        m_Sim.ClearLog();
                        m_JobStarted = true;
                        EndAt(round == 0 ? secondPoint : 0, round == 0 ? second.end : EEnd::Completion, job);
                        TestHost().DropQueuedDialogs();
                        TestHost().QueueDialog([](CDialog& dlg) {
                            dlg.Control(1046).text = "0";
                            dlg.PressButton(IDOK);
                        });
                        AnswerPrompts(4);
                        std::string work;
                        RegGetString("WORK", work);
                        if (work.empty())
                            break;
                        Continue(m_Command);
                        const std::vector<CCutItem> now = CutSoFar(job);
                        if (now.size() > cut.size() && m_Armed)
                            underWay.push_back(now.back());
                        cut = now;
                        if (!g_AbortFlag && !(m_Armed && second.end == EEnd::Home && round == 0))
                            break;
                    }
                    m_Sim.SetEmergencyStop(false);
                    const bool machineFault = !IsOperatorEnd(first.end) || !IsOperatorEnd(second.end);
                    ExpectEachCutOnceBut(expected, cut, underWay, machineFault);
                }
            }
        }
        ++jobIndex;
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, MachineEndTest,
                         ::testing::Values(Kind::Binary, Kind::Ascii), ProtocolName);

}  // namespace
