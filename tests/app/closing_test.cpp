// Closing the program's window against the simulated controller, with the
// spindle switched on by the operator and no job running: the spindle does
// not turn on behind a program that is gone. A controller that cannot be
// reached on the way out is said to be so.
//
// The program ended by the system (a shut-down's SIGTERM, the terminal's
// SIGHUP, Ctrl-C) stops the machine before it ends, whatever it was doing:
// the spindle left on by hand, or a drill job at any point of its run. So
// does a display that goes (the X server ends under the program), which
// the toolkit answers by ending the program from inside its event loop.
#include "app/application.h"
#include "app/simulated_program.h"
#include "link/job_codes.h"
#include "link/link_state.h"
#include "machining/job_gate.h"
#include "machining/job_runner.h"
#include "platform/qt/end_requests.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/dialog.h"
#include "ui/progress_dlg.h"

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace {

using Kind = CControllerSimulator::Kind;

enum class SwitchedOn { MachineMenu, JogWindow };

struct CloseCase {
    Kind controller;
    SwitchedOn by;
    bool controllerGone;  // the controller goes away before the window closes
};

std::string CaseName(const testing::TestParamInfo<CloseCase>& info)
{
    const CloseCase& c = info.param;
    return std::string(c.controller == Kind::Binary ? "Binary" : "Ascii") +
           (c.by == SwitchedOn::MachineMenu ? "MachineMenu" : "JogWindow") + (c.controllerGone ? "Gone" : "");
}

class ClosingTheWindow : public SimulatedProgramTest<CloseCase> {
protected:
    void SetUp() override { StartProgram(GetParam().controller); }
};

TEST_P(ClosingTheWindow, SwitchesOffTheSpindleTheOperatorLeftOn)
{
    const CloseCase& c = GetParam();
    Choose(ID_STAGE_MACHINING);
    if (c.by == SwitchedOn::MachineMenu) {
        Choose(ID_SPINDLE_ON);
    } else {
        TestHost().QueueDialog(
            [](CDialog& dlg) {
                dlg.PressButton(IDC_JOG_SPINDLE);
                dlg.PressButton(IDCANCEL);
            },
            IDD_JOG);
        Choose(ID_MACHINE_JOG);
    }
    m_Line.Settle();
    ASSERT_TRUE(m_Sim.GetState().spindleOn);
    if (c.controllerGone)
        m_Sim.HangUpOnNextFrame();

    const std::size_t boxes = TestHost().Boxes().size();
    m_Frame->close();
    m_Line.Settle();
    QApplication::processEvents();

    EXPECT_FALSE(m_Frame->isVisible());
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
    if (c.controllerGone) {
        // Nothing can reach that machine: the operator is told to switch
        // it off at its power switch.
        EXPECT_EQ(said, std::vector<std::string>{LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
    } else {
        EXPECT_FALSE(m_Sim.GetState().spindleOn);
        EXPECT_TRUE(said.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothControllers, ClosingTheWindow,
    testing::Values(CloseCase{Kind::Binary, SwitchedOn::MachineMenu, false},
                    CloseCase{Kind::Ascii, SwitchedOn::MachineMenu, false},
                    CloseCase{Kind::Binary, SwitchedOn::JogWindow, false},
                    CloseCase{Kind::Ascii, SwitchedOn::JogWindow, false},
                    CloseCase{Kind::Binary, SwitchedOn::MachineMenu, true},
                    CloseCase{Kind::Ascii, SwitchedOn::JogWindow, true}),
    CaseName);

// What the program was doing when the system ended it.
enum class Doing { SpindleOnByHand, DrillJob };

struct EndCase {
    Kind controller;
    int signal;
    Doing doing;
    int tenths;  // a drill job: ended this many tenths of the way through its pumps
};

std::string EndName(const testing::TestParamInfo<EndCase>& info)
{
    const EndCase& c = info.param;
    const char* signal = c.signal == SIGTERM ? "Term" : c.signal == SIGHUP ? "Hangup" : "Interrupt";
    return std::string(c.controller == Kind::Binary ? "Binary" : "Ascii") + signal +
           (c.doing == Doing::SpindleOnByHand ? "SpindleOnByHand"
                                              : "DrillJobAt" + std::to_string(c.tenths) + "Tenths");
}

class EndingAtTheSystemsRequest : public SimulatedProgramTest<EndCase> {
protected:
    void SetUp() override
    {
        if (GetParam().doing == Doing::DrillJob && !HaveMultivibrator())
            GTEST_SKIP() << "no corpus";
        StartProgram(GetParam().controller);
    }
    void TearDown() override
    {
        // The end leaves long work told to stop, for the rest of the
        // process: tests that follow in it calculate.
        CProgressDlg::SetClosing(false);
        SimulatedProgramTest::TearDown();
    }

    // Runs `work` from the program's event loop, with the system's end
    // requests served as the program serves them: the loop's exit code.
    int RunInTheEventLoop(const std::function<void()>& work)
    {
        bool asked = false;
        CEndRequests ends([this, &asked](int signal) {
            asked = true;
            m_Frame->EndAtTheSystemsRequest(signal);
        });
        EXPECT_TRUE(ends.Installed());
        QTimer::singleShot(0, m_Frame, [&work, &asked] {
            work();
            // Nothing asked the program to end: the loop ends here.
            if (!asked)
                QCoreApplication::exit(-1);
        });
        return QCoreApplication::exec();
    }
};

TEST_P(EndingAtTheSystemsRequest, StopsTheMachineFirst)
{
    const EndCase& c = GetParam();
    int code = 0;
    if (c.doing == Doing::SpindleOnByHand) {
        Choose(ID_STAGE_MACHINING);
        Choose(ID_SPINDLE_ON);
        m_Line.Settle();
        ASSERT_TRUE(m_Sim.GetState().spindleOn);
        code = RunInTheEventLoop([&c] {
            std::raise(c.signal);
            // The loop serves the request.
            QApplication::processEvents();
        });
    } else {
        NewMultivibratorJob();
        if (HasFatalFailure())
            return;
        Choose(ID_STAGE_MACHINING);
        // The pumps of a whole drill job, for the point of this one's end.
        AnswerTheJob();
        const int before = TestHost().Pumps();
        Choose(ID_MACHINE_DRILL);
        const int pumps = TestHost().Pumps() - before;
        const std::size_t holes = m_Sim.DrilledPositions().size();
        ASSERT_GT(pumps, 10);
        ASSERT_GT(holes, 25u);
        m_Sim.ClearDrilledPositions();

        const std::size_t boxes = TestHost().Boxes().size();
        const int at = TestHost().Pumps() + pumps * c.tenths / 10;
        bool raised = false;
        TestHost().OnPump([&](int pump) {
            if (pump != at)
                return;
            raised = MachineJobRunning();
            std::raise(c.signal);
            // The desktop's pump serves the window system's events.
            QApplication::processEvents();
        });
        AnswerTheJob();
        code = RunInTheEventLoop([this] { Choose(ID_MACHINE_DRILL); });
        TestHost().OnPump(nullptr);
        ASSERT_TRUE(raised) << "the job had ended";
        // Ended in its run, not said to have finished; a job that had
        // holes left keeps its progress for Continue.
        EXPECT_EQ(g_JobCode, JOB_IDLE);
        if (m_Sim.DrilledPositions().size() < holes) {
            EXPECT_FALSE(ReadStoredWork().name.empty());
        }
        std::vector<std::string> said = TestHost().BoxTexts();
        said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
        EXPECT_TRUE(said.empty()) << said.front();
    }
    EXPECT_EQ(code, 128 + c.signal);
    m_Line.Settle();
    const CControllerSimulator::State state = m_Sim.GetState();
    EXPECT_FALSE(state.spindleOn);
    EXPECT_FALSE(state.drivesEnabled);
    for (bool moving : state.moving)
        EXPECT_FALSE(moving);
}

INSTANTIATE_TEST_SUITE_P(
    EverySignalBothControllers, EndingAtTheSystemsRequest,
    testing::Values(EndCase{Kind::Binary, SIGTERM, Doing::SpindleOnByHand, 0},
                    EndCase{Kind::Ascii, SIGHUP, Doing::SpindleOnByHand, 0},
                    EndCase{Kind::Binary, SIGINT, Doing::SpindleOnByHand, 0},
                    EndCase{Kind::Binary, SIGTERM, Doing::DrillJob, 1},
                    EndCase{Kind::Binary, SIGHUP, Doing::DrillJob, 5},
                    EndCase{Kind::Binary, SIGTERM, Doing::DrillJob, 9},
                    EndCase{Kind::Ascii, SIGTERM, Doing::DrillJob, 2},
                    EndCase{Kind::Ascii, SIGINT, Doing::DrillJob, 6},
                    EndCase{Kind::Ascii, SIGTERM, Doing::DrillJob, 9}),
    EndName);

// A display of its own on a virtual X server: its name (":N"), or "" when
// the server could not be started.
std::string StartXServer(pid_t& server)
{
    int ready[2];
    if (pipe(ready) != 0)
        return "";
    // The server keeps no descriptor of this process but the one it is
    // told to answer on: a test waits for its own process's output to end.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ready[1], 3);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 4);
    const char* args[] = {"Xvfb",       "-displayfd", "3",   "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp", nullptr};
    const bool spawned =
        posix_spawnp(&server, "Xvfb", &files, nullptr, const_cast<char**>(args), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(ready[1]);
    std::string number;
    char c = 0;
    // The server writes its display's number once it takes connections.
    while (spawned && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    return number.empty() ? "" : ":" + number;
}

// The program on the binary controller with the spindle switched on by
// hand, then its display taken away: ends the process, saying on stderr
// whether the spindle was on once the program had done what it does.
[[noreturn]] void RunUntilTheDisplayGoes()
{
    BeginFreshTestState();
    // The process ends without its test runner's clean-up.
    const std::string root = std::filesystem::path(TestDir()).parent_path();
    pid_t server = 0;
    const std::string display = StartXServer(server);
    if (display.empty()) {
        std::fprintf(stderr, "no display\n");
        std::_Exit(2);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    const auto fail = [server, &root](const char* what) {
        ::kill(server, SIGKILL);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(2);
    };
    CDrivenLine line{TestHost()};
    CControllerSimulator sim;
    if (!StartSimulatedMachine(line, sim, Kind::Binary))
        fail("no simulator");
    TestQtApp();
    CVelmApp app;
    if (!app.InitInstance({"/nologo"}, false))
        fail("the program did not start");
    CMainFrame* frame = app.MainFrame();
    frame->show();
    QApplication::processEvents();
    for (unsigned id : {ID_STAGE_MACHINING, ID_SPINDLE_ON}) {
        frame->UpdateCommandUI();
        frame->MenuItem(id)->trigger();
    }
    line.Settle();
    if (!sim.GetState().spindleOn)
        fail("the spindle did not start");
    CAbruptExitGuard guard([&line, &sim, &root] {
        line.Settle();
        std::fprintf(stderr, "spindle %s\n", sim.GetState().spindleOn ? "on" : "off");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    ::kill(server, SIGKILL);
    // The toolkit ends the process once it sees the display gone; a loop
    // that ends, or a toolkit that never sees it, is told apart.
    QTimer::singleShot(60000, [] { std::_Exit(4); });
    QCoreApplication::exec();
    std::_Exit(3);
}

TEST(DisplayGone, TheMachineIsStoppedAndTheProgramEndsWithoutACrash)
{
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb to take a display from";
    // In a process of its own, started afresh: the toolkit ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilTheDisplayGoes(), testing::ExitedWithCode(1), "spindle off");
}

}  // namespace
