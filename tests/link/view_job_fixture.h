// The view's machine commands against the simulated controller, on either
// protocol: a document and its view with one copy of a 400 x 300 mil board
// on the panel, the machine settings the jobs read, and the simulator
// recording holes and cuts below the board's surface. The tests add the
// job's data.
#pragma once

#include "link_fixture.h"

#include "link/working_depth.h"
#include "machining/probe_test_dlg.h"
#include "resource_ids.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "view/velm_view.h"

#include <memory>

class ViewJobTest : public LinkTest,
                    public ::testing::WithParamInterface<CControllerSimulator::Kind> {
protected:
    static constexpr std::int32_t kSurfaceZ = 3000;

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
        auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
        block->m_Centre = CDPoint(1000, 1000);
        block->m_RefCentre = CDPoint(200, 150);
        view->m_BlockList.push_back(std::move(block));
        SetUpSurface();
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        g_HoleList.clear();
        LinkTest::TearDown();
    }
    // The board under the simulator's tool, after each start of it.
    void SetUpSurface()
    {
        m_Sim.SetSurface(kSurfaceZ);
        m_Sim.SetCutLevel(kSurfaceZ + 1);
        m_Sim.SetDrillLevel(kSurfaceZ + 1);
    }

    // The probe test passes at once and the next `prompts` tool prompts
    // are answered; the dialogs queued before are dropped unless `append`.
    void AnswerJobDialogs(int prompts, bool append = false)
    {
        if (!append)
            TestHost().DropQueuedDialogs();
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
