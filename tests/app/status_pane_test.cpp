// The status pane while a job runs: the tool change tells the operator the
// spindle motor is off while the tool is changed; once the spindle turns
// again the pane no longer says so, for the rest of the job.
#include "app/simulated_program.h"
#include "platform/program_state.h"

#include <string>

namespace {

using Kind = CControllerSimulator::Kind;

class StatusPane : public SimulatedProgramTest<Kind> {
protected:
    void SetUp() override
    {
        if (!HaveMultivibrator())
            GTEST_SKIP() << "no corpus";
        StartProgram(GetParam());
    }
};

TEST_P(StatusPane, NeverSaysTheSpindleIsOffWhileItTurns)
{
    NewMultivibratorJob();
    if (HasFatalFailure())
        return;
    Choose(ID_STAGE_MACHINING);
    const std::string off = LoadResString(IDS_SPINDLE_OFF);
    int turning = 0, said = 0, saidOff = 0;
    TestHost().OnPump([&](int) {
        const bool on = m_Sim.GetState().spindleOn;
        saidOff += !on && g_StatusText == off;
        if (!on)
            return;
        ++turning;
        said += g_StatusText == off;
    });
    AnswerTheJob();
    Choose(ID_MACHINE_DRILL);
    TestHost().OnPump(nullptr);
    EXPECT_GT(saidOff, 0);  // the changes said so while the spindle stood
    EXPECT_GT(turning, 10);
    EXPECT_EQ(said, 0) << "of " << turning << " pumps with the spindle turning";
}

INSTANTIATE_TEST_SUITE_P(BothControllers, StatusPane, testing::Values(Kind::Binary, Kind::Ascii));

}  // namespace
