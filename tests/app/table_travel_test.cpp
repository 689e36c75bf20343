// Board copies placed where the table cannot take them: moved off it in the
// layout (to the right, past its far edge, or before its origin), or a
// tool-height detection point chosen off it. A job on them would drive the
// machine past its travel, into its ends, and every move after a stalled
// one would land off its place: the job does not start, the machine does
// not move, and the operator reads where they lie. Copies and a point just
// inside the travel are machined.
#include "app/simulated_program.h"
#include "document/velm_doc.h"
#include "machining/manual_moves.h"
#include "settings/machine_param_dlg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

struct TravelCase {
    const char* name;
    Kind controller;
    unsigned command;
    double dx, dy;  // mm the copy is moved by from the table's middle
    bool onTheTable;
    double detectX = 0.0, detectY = 0.0;  // the detection point (mm), none at 0, 0
};

std::string TravelName(const testing::TestParamInfo<TravelCase>& info) { return info.param.name; }

class OffTheTable : public SimulatedProgramTest<TravelCase> {
protected:
    void SetUp() override
    {
        if (!HaveMultivibrator())
            GTEST_SKIP() << "no corpus";
        StartProgram(GetParam().controller);
    }
};

TEST_P(OffTheTable, NothingIsMachinedAndTheOperatorIsTold)
{
    const TravelCase& c = GetParam();
    NewMultivibratorJob();
    if (HasFatalFailure())
        return;
    if (c.command == ID_MACHINE_ENGRAVE) {
        TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PATH_CALC);
        Choose(ID_PATH_CALCULATION);
    }
    Choose(ID_STAGE_MACHINING);

    // The board (47 x 32 mm) lies in the middle of the table; the copy is
    // moved as the layout's move moves it.
    const double milPerMM = 1000.0 / 25.4;
    for (auto& block : m_App.Document()->m_PanelLayout.m_BlockList) {
        block->m_Centre.x += c.dx * milPerMM;
        block->m_Centre.y += c.dy * milPerMM;
    }
    m_App.Document()->m_DetectPosX = c.detectX * milPerMM;
    m_App.Document()->m_DetectPosY = c.detectY * milPerMM;
    const auto standing = m_Sim.GetState().position;
    const std::size_t boxes = TestHost().BoxTexts().size();
    AnswerTheJob();
    Choose(c.command);
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + static_cast<long>(boxes));

    const bool drill = c.command == ID_MACHINE_DRILL;
    const std::size_t done = drill ? m_Sim.DrilledPositions().size() : m_Sim.ToolPath().size();
    if (c.onTheTable) {
        EXPECT_GT(done, 25u);
        EXPECT_EQ(said, std::vector<std::string>{LoadResString(drill ? IDS_DRILLING_DONE : IDS_ENGRAVING_DONE)});
        // Everything it did lies inside the travel.
        const CTravel travel = TableTravel();
        for (const auto& hole : m_Sim.DrilledPositions())
            EXPECT_TRUE(hole[0] >= 0 && hole[0] <= travel.maxX && hole[1] >= 0 && hole[1] <= travel.maxY);
        return;
    }
    EXPECT_EQ(done, 0u);
    // Nothing moved, and the spindle never ran.
    EXPECT_EQ(m_Sim.GetState().position, standing);
    EXPECT_EQ(m_Sim.Plunges(), 0);
    ASSERT_EQ(said.size(), 1u);
    const unsigned told = c.detectX != 0.0 ? IDS_DETECT_POINT_BEYOND_TRAVEL : IDS_LAYOUT_BEYOND_TRAVEL;
    // The text up to its first number.
    const std::string refusal = LoadResString(told);
    const std::string head = refusal.substr(0, refusal.find('%'));
    EXPECT_EQ(said[0].substr(0, head.size()), head) << said[0];
}

INSTANTIATE_TEST_SUITE_P(
    BothControllers, OffTheTable,
    testing::Values(TravelCase{"BinaryDrillPastTheFarEdge", Kind::Binary, ID_MACHINE_DRILL, 80.0, 0.0, false},
                    TravelCase{"AsciiDrillBeforeTheOrigin", Kind::Ascii, ID_MACHINE_DRILL, -80.0, 0.0, false},
                    TravelCase{"BinaryEngravingPastTheTop", Kind::Binary, ID_MACHINE_ENGRAVE, 0.0, 140.0, false},
                    TravelCase{"AsciiEngravingBelowTheOrigin", Kind::Ascii, ID_MACHINE_ENGRAVE, 0.0, -140.0,
                               false},
                    TravelCase{"BinaryDrillJustInside", Kind::Binary, ID_MACHINE_DRILL, 75.0, 0.0, true},
                    TravelCase{"AsciiEngravingJustInside", Kind::Ascii, ID_MACHINE_ENGRAVE, -74.0, 130.0, true},
                    TravelCase{"BinaryDrillDetectedPastTheFarEdge", Kind::Binary, ID_MACHINE_DRILL, 0.0, 0.0,
                               false, 250.0, 10.0},
                    TravelCase{"AsciiEngravingDetectedJustInside", Kind::Ascii, ID_MACHINE_ENGRAVE, 0.0, 0.0,
                               true, 195.0, 5.0}),
    TravelName);

}  // namespace
