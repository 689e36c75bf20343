// The view's job commands one after another, as the operator gives them from
// the menu, against the simulated controller: a drilling run to its end and
// then the engraving and the outline each cut their paths and say so.
#include "view_job_fixture.h"

#include "link/job_codes.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/homing.h"
#include "platform/resources.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/record_makers.h"
#include "ui/command_router.h"
#include "view/velm_view.h"

#include <memory>

namespace {

using Kind = CControllerSimulator::Kind;

// Adds to the fixture's board one drill tool with two holes, an engraving layer with two segments
// and an outline layer with two segments, so that each job below should produce exactly two holes
// or two tool-path entries.
class ViewJobSequenceTest : public ViewJobTest {
protected:
    void SetUp() override
    {
        ViewJobTest::SetUp();
        AddDrillTool(g_HoleList, 1, 30, 1, {CDPoint(100, 50), CDPoint(200, 250)});
        CPathRecord* iso = doc->AddPathLayer("T1ISO", 8, 1, 0, RGB(170, 170, 220));
        AddSegment(*iso, 0, 50, 40, 150, 40);
        AddSegment(*iso, 0, 150, 40, 150, 140);
        CPathRecord* route = doc->AddPathLayer("ROUTE", 59, 1, 5, RGB(0, 0, 0));
        AddSegment(*route, 0, 0, 0, 400, 0);
        AddSegment(*route, 0, 400, 0, 400, 300);
        // The engraving job below expects to cut this layer's two segments, so the flag is set for
        // the layer.
        g_ShowLayerT1Iso = 1;
    }
    // Appends rather than drops, so dialogs still queued from an earlier job stay in place.
    void Answer(int prompts) { AnswerJobDialogs(prompts, true); }
};

TEST_P(ViewJobSequenceTest, EngraveAndOutlineAfterAFinishedDrilling)
{
    // The probe test plus one tool prompt, for the single drill tool.
    Answer(1);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    EXPECT_EQ(m_Sim.DrilledPositions().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_DRILLING_DONE));
    EXPECT_EQ(g_JobCode, 0);
    EXPECT_EQ(g_AbortFlag, 0);

    Answer(1);
    // Cleared before each cutting job so the count holds only that job's moves.
    m_Sim.ClearToolPath();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ENGRAVE));
    EXPECT_EQ(m_Sim.ToolPath().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_ENGRAVING_DONE));

    Answer(1);
    m_Sim.ClearToolPath();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    EXPECT_EQ(m_Sim.ToolPath().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_ROUTING_DONE));
    // Every queued probe test and tool prompt was used by its job.
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}

// Each test runs once on the ASCII protocol and once on the binary one.
INSTANTIATE_TEST_SUITE_P(BothProtocols, ViewJobSequenceTest,
                         ::testing::Values(Kind::Ascii, Kind::Binary), ProtocolName);

}  // namespace
