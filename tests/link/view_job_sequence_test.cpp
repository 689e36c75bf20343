// The view's job commands one after another, as the operator gives them from
// the menu, against the simulated controller: a drilling run to its end and
// then the engraving and the outline each cut their paths and say so.
#include "link_fixture.h"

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

constexpr std::int32_t kSurfaceZ = 3000;

class ViewJobSequenceTest : public LinkTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Connect(GetParam());
        g_PortState = 0;
        g_MachineModel = "KX4100";
        doc = std::make_unique<CVelmDoc>();
        view = std::make_unique<CVelmView>(*doc);
        g_SkipProbeTest = 0;
        g_FixedPlungeMode = 0;
        g_ZTop = 10.0f;
        g_DrillDepth = 2.0f;
        g_EngraveDepth = 0.1f;
        g_RouteDepth = 1.6f;
        g_RouteAutoFlag = 0;  // one pass
        g_LiftHeight = 2.0f;
        g_TableWidth = 10000;
        g_TableHeight = 8000;
        g_CurrentSide = 0;
        g_BoardMinX = 0;
        g_BoardMinY = 0;
        g_BoardMaxX = 400;
        g_BoardMaxY = 300;
        g_HoleList.clear();
        AddDrillTool(g_HoleList, 1, 30, 1, {CDPoint(100, 50), CDPoint(200, 250)});
        CPathRecord* iso = doc->AddPathLayer("T1ISO", 8, 1, 0, RGB(170, 170, 220));
        AddSegment(*iso, 0, 50, 40, 150, 40);
        AddSegment(*iso, 0, 150, 40, 150, 140);
        CPathRecord* route = doc->AddPathLayer("ROUTE", 59, 1, 5, RGB(0, 0, 0));
        AddSegment(*route, 0, 0, 0, 400, 0);
        AddSegment(*route, 0, 400, 0, 400, 300);
        g_ShowLayerT1Iso = 1;
        auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
        block->m_Centre = CDPoint(1000, 1000);
        block->m_RefCentre = CDPoint(200, 150);
        view->m_BlockList.push_back(std::move(block));
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetCutLevel(kSurfaceZ + 1);
        m_Sim.SetDrillLevel(kSurfaceZ + 1);
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        g_HoleList.clear();
        LinkTest::TearDown();
    }
    // The probe test passes at once and every tool prompt is answered.
    void Answer(int prompts)
    {
        TestHost().QueueDialog(
            [](CDialog& dlg) {
                g_ProbeTestDlg.m_Success = 1;
                dlg.PressButton(IDOK);
            },
            IDD_PROBE_TEST);
        for (int i = 0; i < prompts; ++i)
            TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PLUNGE_SPEED);
    }
    std::unique_ptr<CVelmDoc> doc;
    std::unique_ptr<CVelmView> view;
};

TEST_P(ViewJobSequenceTest, EngraveAndOutlineAfterAFinishedDrilling)
{
    Answer(1);
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_DRILL));
    EXPECT_EQ(m_Sim.DrilledPositions().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_DRILLING_DONE));
    EXPECT_EQ(g_JobCode, 0);
    EXPECT_EQ(g_AbortFlag, 0);

    Answer(1);
    m_Sim.ClearToolPath();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ENGRAVE));
    EXPECT_EQ(m_Sim.ToolPath().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_ENGRAVING_DONE));

    Answer(1);
    m_Sim.ClearToolPath();
    ASSERT_TRUE(CommandRouter().Dispatch(ID_MACHINE_ROUTE));
    EXPECT_EQ(m_Sim.ToolPath().size(), 2u);
    EXPECT_EQ(TestHost().BoxTexts().back(), LoadResString(IDS_ROUTING_DONE));
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, ViewJobSequenceTest,
                         ::testing::Values(Kind::Ascii, Kind::Binary), ProtocolName);

}  // namespace
