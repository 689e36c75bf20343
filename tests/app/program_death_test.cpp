// The program dying under a running job: a crash, a kill, the computer's
// power gone. What it leaves on disk is all the next start has, so the
// settings file must hold the job's name and progress as they were when it
// died. Opened again from the resume project, Continue then drills every
// hole and cuts every line the dead run had not, also when an earlier run
// of the same job had been stopped further on.
#include "app/simulated_program.h"
#include "link/job_codes.h"
#include "machining/position_dlg.h"
#include "platform/binary_io.h"
#include "platform/program_objects.h"
#include "platform/settings_store.h"
#include "settings/machine_param_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;
namespace fs = std::filesystem;

enum class Job { Drill, Engrave };

struct DeathCase {
    Kind controller;
    Job job;
    int tenths;          // the run dies this many tenths of the way through its work
    bool stoppedBefore;  // an earlier run of the job was stopped at 9/10
    // The resume project was first saved by a drill job, and the engraving
    // depth changed after it.
    bool depthChanged = false;
};

std::string DeathName(const testing::TestParamInfo<DeathCase>& info)
{
    const DeathCase& c = info.param;
    return std::string(c.controller == Kind::Binary ? "Binary" : "Ascii") +
           (c.job == Job::Drill ? "Drill" : "Engraving") + "DiesAt" + std::to_string(c.tenths) +
           "Tenths" + (c.stoppedBefore ? "AfterAStoppedRun" : "") + (c.depthChanged ? "AfterADepthChange" : "");
}

// The work the machine did: each hole drilled, or each move cut, by its
// ends (pulses).
using Work = std::set<std::array<std::int32_t, 4>>;

class ProgramDeath : public SimulatedProgramTest<DeathCase> {
protected:
    void SetUp() override
    {
        if (!HaveMultivibrator())
            GTEST_SKIP() << "no corpus";
        StartProgram(GetParam().controller);
    }

    Work Done()
    {
        Work done;
        if (GetParam().job == Job::Drill) {
            for (const auto& at : m_Sim.DrilledPositions())
                done.insert({at[0], at[1], 0, 0});
        } else {
            for (const auto& move : m_Sim.ToolPath())
                done.insert({move.from[0], move.from[1], move.to[0], move.to[1]});
        }
        return done;
    }

    void Forget()
    {
        m_Sim.ClearDrilledPositions();
        m_Sim.ClearToolPath();
    }

    unsigned Command() const { return GetParam().job == Job::Drill ? ID_MACHINE_DRILL : ID_MACHINE_ENGRAVE; }

    // The job, running `act` at its first pump after `items` holes or moves
    // were done.
    void RunWith(std::size_t items, const std::function<void()>& act)
    {
        bool done = false;
        TestHost().OnPump([&](int) {
            const std::size_t count = GetParam().job == Job::Drill ? m_Sim.DrilledPositions().size()
                                                                   : m_Sim.ToolPath().size();
            if (!done && count >= items) {
                done = true;
                act();
            }
        });
        AnswerTheJob();
        Choose(Command());
        TestHost().OnPump(nullptr);
        EXPECT_TRUE(done) << "the job ended before " << items << " items";
    }
};

TEST_P(ProgramDeath, ContinueAfterTheRestartDoesEverythingTheDeadRunLeft)
{
    const DeathCase& c = GetParam();
    NewMultivibratorJob();
    if (HasFatalFailure())
        return;
    if (c.job == Job::Engrave) {
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PATH_CALC);
        Choose(ID_PATH_CALCULATION);
        ASSERT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_PATHS_DONE));
    }
    Choose(ID_STAGE_MACHINING);
    if (c.depthChanged) {
        // A drill job saves the resume project; then the operator sets the
        // engraving deeper.
        AnswerTheJob();
        Choose(ID_MACHINE_DRILL);
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog(
            [](CDialog& dlg) {
                dlg.SetDlgItemText(IDC_MP_ENGRAVE_DEPTH, "0.15");
                dlg.PressButton(IDOK);
            },
            IDD_MACHINE_PARAMS);
        Choose(ID_MACHINE_PARAMS);
        ASSERT_FLOAT_EQ(g_EngraveDepth, 0.15f);
    }

    // A whole run: the work of the job.
    AnswerTheJob();
    Choose(Command());
    const Work planned = Done();
    ASSERT_GT(planned.size(), 25u);
    std::set<std::int32_t> plannedDepths;
    for (const auto& move : m_Sim.ToolPath())
        plannedDepths.insert(move.z);

    if (c.stoppedBefore) {
        // Stopped near its end, by the position window's STOP; homed.
        Forget();
        RunWith(planned.size() * 9 / 10, [] { g_PositionDlg.PressButton(IDC_POS_STOP); });
        ASSERT_LT(Done().size(), planned.size());
        Choose(ID_MACHINE_HOME);
    }

    // The run that dies: what the disk holds at that pump is what a death
    // there leaves, and the work done so far is all it did. The rest of
    // its run in this process is stopped and forgotten.
    Forget();
    std::vector<std::uint8_t> settings, resume;
    Work before;
    const unsigned job = c.job == Job::Drill ? JOB_DRILL : JOB_ENGRAVE;
    RunWith(planned.size() * c.tenths / 10, [&] {
        ASSERT_EQ(g_JobCode, job);
        ReadWholeFile(CSettingsStore::DefaultPath(), settings);
        ReadWholeFile((fs::path(g_SystemDir) / ResumeProjectName(g_SystemDir)).string(), resume);
        before = Done();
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
    Forget();
    TestHost().DropQueuedDialogs();
    TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_NUMBER_INPUT);
    QueueTheJobsAnswers();
    const std::size_t boxes = TestHost().BoxTexts().size();
    Choose(ID_MACHINE_CONTINUE);
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
    EXPECT_EQ(said, std::vector<std::string>{LoadResString(c.job == Job::Drill ? IDS_DRILLING_DONE
                                                                              : IDS_ENGRAVING_DONE)});

    Work done = before;
    const Work after = Done();
    done.insert(after.begin(), after.end());
    std::vector<std::array<std::int32_t, 4>> missed;
    std::set_difference(planned.begin(), planned.end(), done.begin(), done.end(),
                        std::back_inserter(missed));
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << planned.size()
                                << " never done; the dead run did " << before.size();
    // The rest is cut at the depths the job is set to cut at.
    for (const auto& move : m_Sim.ToolPath())
        EXPECT_EQ(plannedDepths.count(move.z), 1u) << "a cut at Z " << move.z;
    again.ExitInstance();
}

// A few points of each job; with ORDUNE_FAULT_MATRIX=full every tenth of
// both jobs on both controllers, with and without an earlier stopped run.
std::vector<DeathCase> DeathCases()
{
    const char* full = std::getenv("ORDUNE_FAULT_MATRIX");
    if (!full || std::string(full) != "full")
        return {DeathCase{Kind::Binary, Job::Drill, 3, false}, DeathCase{Kind::Binary, Job::Drill, 5, true},
                DeathCase{Kind::Ascii, Job::Drill, 2, true},   DeathCase{Kind::Ascii, Job::Drill, 7, false},
                DeathCase{Kind::Binary, Job::Engrave, 4, true}, DeathCase{Kind::Ascii, Job::Engrave, 6, true},
                DeathCase{Kind::Binary, Job::Engrave, 5, false, true}};
    std::vector<DeathCase> cases;
    for (Kind controller : {Kind::Binary, Kind::Ascii})
        for (Job job : {Job::Drill, Job::Engrave})
            for (int tenths = 1; tenths <= 9; ++tenths)
                for (bool stopped : {false, true})
                    cases.push_back(DeathCase{controller, job, tenths, stopped, job == Job::Engrave && !stopped});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothControllers, ProgramDeath, testing::ValuesIn(DeathCases()), DeathName);

}  // namespace
