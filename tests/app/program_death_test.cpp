// The program dying under a running job: a crash, a kill, the computer's
// power gone. What it leaves on disk is all the next start has, so the
// settings file must hold the job's name and progress as they were when it
// died. Opened again from the resume project, Continue then drills every
// hole the dead run had not, also when an earlier run of the same job had
// been stopped further on.
#include "app/simulated_program.h"
#include "link/job_codes.h"
#include "machining/position_dlg.h"
#include "platform/program_objects.h"
#include "platform/binary_io.h"
#include "platform/settings_store.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;
namespace fs = std::filesystem;

struct DeathCase {
    Kind controller;
    int tenths;          // the run dies this many tenths of the way through its holes
    bool stoppedBefore;  // an earlier run of the job was stopped at 9/10
};

std::string DeathName(const testing::TestParamInfo<DeathCase>& info)
{
    const DeathCase& c = info.param;
    return std::string(c.controller == Kind::Binary ? "Binary" : "Ascii") + "DiesAt" +
           std::to_string(c.tenths) + "Tenths" + (c.stoppedBefore ? "AfterAStoppedRun" : "");
}

using Holes = std::set<std::array<std::int32_t, 2>>;

class ProgramDeath : public SimulatedProgramTest<DeathCase> {
protected:
    void SetUp() override
    {
        if (CorpusPath("boards/multivibrator/multivibrator.drl").empty())
            GTEST_SKIP() << "no corpus";
        StartProgram(GetParam().controller);
    }

    Holes Drilled()
    {
        const auto drilled = m_Sim.DrilledPositions();
        return Holes(drilled.begin(), drilled.end());
    }

    // A drill job that runs `act` at its first pump after `holes` holes
    // were drilled.
    void DrillWith(std::size_t holes, const std::function<void()>& act)
    {
        bool done = false;
        TestHost().OnPump([&](int) {
            if (!done && m_Sim.DrilledPositions().size() >= holes) {
                done = true;
                act();
            }
        });
        AnswerTheJob();
        Choose(ID_MACHINE_DRILL);
        TestHost().OnPump(nullptr);
        EXPECT_TRUE(done) << "the job ended before " << holes << " holes";
    }
};

TEST_P(ProgramDeath, ContinueAfterTheRestartDrillsEveryHoleTheDeadRunLeft)
{
    const DeathCase& c = GetParam();
    const std::string board = CorpusPath("boards/multivibrator") + "/multivibrator";
    NewJob(board + "-B.Cu.gbr", board + ".drl", "");
    if (HasFatalFailure())
        return;
    Choose(ID_STAGE_MACHINING);

    // A whole run: the holes.
    AnswerTheJob();
    Choose(ID_MACHINE_DRILL);
    const Holes planned = Drilled();
    ASSERT_GT(planned.size(), 25u);

    if (c.stoppedBefore) {
        // Stopped near its end, by the position window's STOP; homed.
        m_Sim.ClearDrilledPositions();
        DrillWith(planned.size() * 9 / 10, [] { g_PositionDlg.PressButton(IDC_POS_STOP); });
        ASSERT_LT(Drilled().size(), planned.size());
        Choose(ID_MACHINE_HOME);
    }

    // The run that dies: what the disk holds at that pump is what a death
    // there leaves, and the holes drilled so far are all it drilled. The
    // rest of its run in this process is stopped and forgotten.
    m_Sim.ClearDrilledPositions();
    std::vector<std::uint8_t> settings, resume;
    Holes before;
    DrillWith(planned.size() * c.tenths / 10, [&] {
        ASSERT_EQ(g_JobCode, JOB_DRILL);
        ReadWholeFile(CSettingsStore::DefaultPath(), settings);
        ReadWholeFile((fs::path(g_SystemDir) / ResumeProjectName(g_SystemDir)).string(), resume);
        before = Drilled();
        g_PositionDlg.PressButton(IDC_POS_STOP);
    });
    ASSERT_FALSE(settings.empty());
    ASSERT_FALSE(resume.empty()) << "no resume project";
    ASSERT_LT(before.size(), planned.size());

    // The next start: the files as the death left them, the program's
    // state as a new process has it.
    m_App.ExitInstance();
    m_Started = false;
    ASSERT_TRUE(WriteFileAtomically(CSettingsStore::DefaultPath(), settings));
    const std::string project = TestDir() + "/resumed.prj";
    ASSERT_TRUE(WriteFileAtomically(project, resume));
    ResetProgramObjects();
    CVelmApp again;
    ASSERT_TRUE(again.InitInstance({"/nologo"}, false));
    m_Frame = again.MainFrame();
    m_Frame->show();
    TestHost().QueueFileChoice({project});
    Choose(ID_FILE_OPEN_PROJECT);
    Choose(ID_STAGE_MACHINING);
    Choose(ID_MACHINE_HOME);

    // Continue, one record back as it offers.
    m_Sim.ClearDrilledPositions();
    TestHost().DropQueuedDialogs();
    TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_NUMBER_INPUT);
    QueueTheJobsAnswers();
    const std::size_t boxes = TestHost().BoxTexts().size();
    Choose(ID_MACHINE_CONTINUE);
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
    EXPECT_EQ(said, std::vector<std::string>{LoadResString(IDS_DRILLING_DONE)});

    Holes drilled = before;
    const Holes after = Drilled();
    drilled.insert(after.begin(), after.end());
    std::vector<std::array<std::int32_t, 2>> missed;
    std::set_difference(planned.begin(), planned.end(), drilled.begin(), drilled.end(),
                        std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << planned.size()
                                << " holes never drilled; the dead run drilled " << before.size();
    again.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(BothControllers, ProgramDeath,
                         testing::Values(DeathCase{Kind::Binary, 3, false},
                                         DeathCase{Kind::Binary, 5, true},
                                         DeathCase{Kind::Ascii, 2, true},
                                         DeathCase{Kind::Ascii, 7, false}),
                         DeathName);

}  // namespace
