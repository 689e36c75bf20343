// A newcomer's first run, through the window's menus as the README tells it:
// a fresh start of the program (no settings: the model it ships for), File >
// New job with a corpus board, the paths calculated, the project saved and
// opened again, then the machining stage (which connects) and the drilling,
// the engraving and the outline against the simulated controller as the program ordune-simulator
// starts it by default (its board under the tool), on both controllers. The
// operator answers the Detector Test by touching the detector (the
// simulator's "touch") and every tool prompt with OK. Each job must end with
// its finished message, having drilled every hole, cut below the board and
// stopped the spindle; every touch-off must have found the board. Skips
// without the corpus.
#include "app/simulated_program.h"
#include "link/link_state.h"
#include "machining/tool_change.h"
#include "machining/probe_test_dlg.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/command_router.h"
#include "view/qt/board_widget.h"
#include "view/velm_view.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

// The calculation a newcomer tries: Plan > Path calculation, or the
// isolation paths of the other engine.
enum class Engine { PathCalculation, IsolationPaths };

struct NewcomerCase {
    Kind controller;
    Engine engine;
    bool detectEachDrill;  // System settings: "Tool-height detection for each drill"
};

std::string RunName(const testing::TestParamInfo<NewcomerCase>& info)
{
    const NewcomerCase& r = info.param;
    return std::string(r.controller == Kind::Binary ? "Binary" : "Ascii") +
           (r.engine == Engine::PathCalculation ? "PathCalculation" : "IsolationPaths") +
           (r.detectEachDrill ? "DetectEachDrill" : "DetectFirstDrill");
}

class NewcomerRun : public SimulatedProgramTest<NewcomerCase> {
protected:
    void SetUp() override
    {
        if (CorpusPath("boards/multivibrator/multivibrator-B.Cu.gbr").empty())
            GTEST_SKIP() << "no corpus";
        // A first start (no settings stored at all) against the simulator
        // as `ordune-simulator` starts it.
        StartProgram(GetParam().controller);
        if (HasFatalFailure())
            return;
        m_Board = m_Frame->findChild<CBoardWidget*>();
        ASSERT_TRUE(m_Board && m_Board->View());
        // Where each touch-off of a tool change found the board: a change
        // that sent the tool down past the board's surface touched off, and
        // the height it measured is the offset it took (touch Z less the
        // surface map's height, none here).
        SetToolChangeObserver([this](bool begins) {
            m_Line.Settle();
            const auto moves = m_Sim.CommandedMoves();
            if (begins) {
                m_ChangeStart = moves.size();
                return;
            }
            for (std::size_t i = m_ChangeStart; i < moves.size(); ++i)
                if (moves[i].axes[2] && moves[i].target[2] > kSurface) {
                    m_Touches.push_back(g_MachineOffset);
                    break;
                }
        });
    }
    void TearDown() override
    {
        SetToolChangeObserver(nullptr);
        SimulatedProgramTest::TearDown();
    }

    // A machine job from the menu to its end: its finished message, no
    // other message, the spindle off, every touch-off on the board.
    void Machine(unsigned id, unsigned doneText)
    {
        AnswerTheJob();
        const std::size_t boxes = TestHost().Boxes().size();
        m_Touches.clear();
        Choose(id);
        std::vector<std::string> said = TestHost().BoxTexts();
        said.erase(said.begin(), said.begin() + static_cast<long>(boxes));
        EXPECT_EQ(said, std::vector<std::string>{LoadResString(doneText)});
        EXPECT_EQ(g_JobCode, 0);
        EXPECT_EQ(g_AbortFlag, 0);
        EXPECT_FALSE(m_Sim.GetState().spindleOn);
        EXPECT_FALSE(m_Touches.empty());
        for (int touch : m_Touches)
            EXPECT_EQ(touch, kSurface);
    }

    // A click of the board window at a point of the board (mil).
    void Mouse(QEvent::Type type, CDPoint mil, Qt::MouseButton button)
    {
        m_Board->View()->DocToScreenD(&mil);
        const QPointF at(std::round(mil.x), std::round(mil.y));
        QMouseEvent event(type, at, m_Board->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(m_Board, &event);
        QApplication::processEvents();
    }
    void Click(CDPoint mil, Qt::MouseButton button)
    {
        Mouse(QEvent::MouseButtonPress, mil, button);
        Mouse(QEvent::MouseButtonRelease, mil, button);
    }

    // The outline's path from the route file, as the edit stage's
    // right-button menu makes it (To route data > From the route file...):
    // the router's diameter as offered, the current route cleared, the
    // outer ring of the board's edge picked and the pick ended with the
    // right button.
    void OutlineFromTheRouteFile()
    {
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_NUMBER_INPUT);
        TestHost().QueueAnswer(IDYES);
        ASSERT_TRUE(CommandRouter().Dispatch(ID_ROUTE_FROM_LAYERS));
        CVelmView& view = *m_Board->View();
        ASSERT_EQ(view.m_CopperToRouteMode, 1);
        // The outer ring reaches furthest left.
        const CWidthGroup* outer = nullptr;
        double left = 1e9;
        for (const auto& ring : view.m_TrimList)
            for (const auto& s : ring->segments)
                if (std::min(s->x1, s->x2) < left) {
                    left = std::min(s->x1, s->x2);
                    outer = ring.get();
                }
        ASSERT_NE(outer, nullptr);
        const auto& s = *outer->segments.front();
        Click(CDPoint((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2), Qt::LeftButton);
        ASSERT_EQ(outer->width, 0) << "the ring was not picked";
        Click(CDPoint(0, 0), Qt::RightButton);
        ASSERT_EQ(view.m_CopperToRouteMode, 0);
    }

    static std::size_t Holes()
    {
        std::size_t holes = 0;
        for (const auto& tool : g_HoleList)
            holes += tool->holes.size();
        return holes;
    }

    std::size_t m_ChangeStart = 0;
    std::vector<int> m_Touches;
    CBoardWidget* m_Board = nullptr;
    static constexpr std::int32_t kSurface = CControllerSimulator::kProgramBoardSurfaceZ;
};

TEST_P(NewcomerRun, MachinesTheBoardFromTheMenus)
{
    const NewcomerCase run = GetParam();
    // The model the program ships for: its high-speed spindle turns for
    // the touch-off on the binary controller.
    ASSERT_EQ(g_MachineModel, "KX1300H");
    g_DrillMultiplyDetect = run.detectEachDrill ? 1 : 0;

    // File > New job: the solder side's copper, the drill file and the
    // board's edge, nothing else changed (the drill file says it is metric).
    const std::string board = CorpusPath("boards/multivibrator") + "/multivibrator";
    NewJob(board + "-B.Cu.gbr", board + ".drl", board + "-Edge.Cuts.gbr");
    if (HasFatalFailure())
        return;
    // The board's 25 holes, and the rows of holes its three slots are
    // drilled as (which the load tells of).
    const std::size_t holes = Holes();
    ASSERT_GT(holes, 25u);

    OutlineFromTheRouteFile();

    // The paths.
    if (run.engine == Engine::PathCalculation) {
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PATH_CALC);
        Choose(ID_PATH_CALCULATION);
    } else {
        // The board's right-button menu in the edit stage offers it; its
        // tools as offered.
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PATH_METHOD);
        ASSERT_TRUE(CommandRouter().Dispatch(ID_PATHS_GENERATE_ISOLATION));
    }
    ASSERT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_PATHS_DONE));

    // Saved, and opened again.
    const std::string project = TestDir() + "/multivibrator.prj";
    TestHost().QueueFileChoice({project});
    Choose(ID_FILE_SAVE);
    TestHost().QueueFileChoice({project});
    Choose(ID_FILE_OPEN_PROJECT);
    ASSERT_EQ(Holes(), holes);

    // The machining stage connects the machine.
    Choose(ID_STAGE_MACHINING);
    ASSERT_GE(g_PortState, 0);

    Machine(ID_MACHINE_DRILL, IDS_DRILLING_DONE);
    EXPECT_EQ(m_Sim.DrilledPositions().size(), holes);
    // Each drill's height is detected when the operator asked for each,
    // else the first one's only.
    EXPECT_EQ(m_Touches.size(), run.detectEachDrill ? g_HoleList.size() : 1u);

    m_Sim.ClearToolPath();
    Machine(ID_MACHINE_ENGRAVE, IDS_ENGRAVING_DONE);
    EXPECT_FALSE(m_Sim.ToolPath().empty());

    m_Sim.ClearToolPath();
    Machine(ID_MACHINE_ROUTE, IDS_ROUTING_DONE);
    // Cut round the board's edge (46.99 x 31.75 mm in the route file), the
    // router's centre its radius outside.
    const auto cuts = m_Sim.ToolPath();
    ASSERT_FALSE(cuts.empty());
    std::int32_t minX = cuts[0].from[0], maxX = minX, minY = cuts[0].from[1], maxY = minY;
    for (const auto& cut : cuts)
        for (const auto& p : {cut.from, cut.to}) {
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        }
    const double perMM = g_XYPulsesPerMM;
    EXPECT_NEAR(maxX - minX, (46.99 + g_SimToolSize) * perMM, 0.1 * perMM);
    EXPECT_NEAR(maxY - minY, (31.75 + g_SimToolSize) * perMM, 0.1 * perMM);
}

INSTANTIATE_TEST_SUITE_P(
    BothControllers, NewcomerRun,
    testing::Values(NewcomerCase{Kind::Binary, Engine::PathCalculation, true},
                    NewcomerCase{Kind::Ascii, Engine::PathCalculation, false},
                    NewcomerCase{Kind::Binary, Engine::IsolationPaths, false},
                    NewcomerCase{Kind::Ascii, Engine::IsolationPaths, true}),
    RunName);

}  // namespace
