// The view's surface commands: the probing window (its command and menu
// rule, and the view as the run's host), the surface map over the probed
// rectangle, its toggle, and the machining time estimate.
#include "view/velm_view.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/working_depth.h"
#include "machining/job_fingerprint.h"
#include "machining/job_gate.h"
#include "machining/job_runner.h"
#include "machining/machining_report.h"
#include "machining/surface_probing.h"
#include "records/planner_records.h"
#include "view/board_drawers.h"
#include "view/view_runner.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "ui/cmd_ui.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kViewTimer = 1;
constexpr unsigned kProbeTickMs = 30;

// The view as the probing run sees it.
class CViewProbing : public CProbingView {
public:
    explicit CViewProbing(CVelmView& view) : m_View(view) {}
    void MachineHome() override { m_View.MachineHome(); }
    void UpdatePositionDisplay() override { m_View.UpdatePositionDisplay(); }
    void StartTimer() override { m_View.m_TimerId = m_View.StartTimer(kViewTimer, kProbeTickMs); }
    const CPanelLayout* Layout() const override { return &m_View.GetDocument()->m_PanelLayout; }
    void Invalidate() override { m_View.Invalidate(); }
    void SurfaceChanged() override { m_View.GetDocument()->m_ResumeProjectSaved = 0; }
    void AtcReturnTool() override { m_View.AtcReturnTool(); }
    void ShowToolTable() override { m_View.ShowToolTable(); }
    void AtcExchangeTool(const std::string& prompt) override { m_View.AtcExchangeTool(prompt); }

private:
    CVelmView& m_View;
};

}  // namespace

CProbingView& CVelmView::ProbingHost()
{
    if (!m_ProbingHost)
        m_ProbingHost = std::make_unique<CViewProbing>(*this);
    return *m_ProbingHost;
}

namespace {

// The probing drives the machine by the view timer's steps: not while
// another job runs (whose runner may have cleared the job code to touch a
// tool off).
bool AnotherJobRunning()
{
    return JobRunnerActive() || (g_JobCode != JOB_IDLE && g_JobCode != JOB_SURFACE_PROBE);
}

}  // namespace

void CVelmView::OnMachinePlaneDetect()
{
    if (AnotherJobRunning())
        return;
    if (g_PortState >= 0 && (!g_MachineLink.IsReady() || g_AbortFlag))
        return;
    g_MachineLink.CmdSP2(g_RapidSpeed * g_XYPulsesPerMM, g_RapidSpeed * g_XYPulsesPerMM);
    g_MachineLink.Send();
    g_MachineLink.CmdSP1(g_PlungeSpeed * g_ZPulsesPerMM);
    g_MachineLink.Send();
    g_MachineLink.CmdHS2(g_HomeSpeed * g_XYPulsesPerMM, g_HomeSpeed * g_XYPulsesPerMM);
    g_MachineLink.Send();
    g_MachineLink.CmdHS1(g_ParamM14 * g_ZPulsesPerMM);
    g_MachineLink.Send();
    CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
    dlg.m_View = &ProbingHost();
    g_ProbeTestDlg.m_Layout = &m_Doc.m_PanelLayout;
    dlg.CreateModeless();
    g_ProbeTestDlg.CalcLayoutExtent();
    dlg.FormatCorners("%ld,%ld");
    dlg.UpdateData(false);
    dlg.ShowWindow(true);
    // The next job writes its resume project again, with the surface
    // probed here.
    m_Doc.m_ResumeProjectSaved = 0;
}

void CVelmView::OnUpdateMachinePlaneDetect(CCmdUI& ui)
{
    if (g_MachineModel == "TQ615") {
        ui.Enable(false);
        return;
    }
    ui.Enable(g_PortState >= 0 && !g_AbortFlag && !AnotherJobRunning());
    ui.SetCheck(g_JobCode == JOB_SURFACE_PROBE ? 1 : 0);
}

void CVelmView::OnToggleSurfaceMap()
{
    g_SurfaceCompensation = !g_SurfaceCompensation;
    Invalidate();
}

void CVelmView::DrawSurfaceMap()
{
    m_SurfaceDataPlausible = ::DrawSurfaceMap(DrawContext()) ? 1 : 0;
}

void CVelmView::OnEstimateTime()
{
    CMachiningReportDlg& report = g_ReportDlg;
    report.CreateModeless();
    report.ShowWindow(true);
    report.m_ReportText.ClearAll();
    CEstimateInput input;
    input.pathLayers = &m_Doc.m_PathLayerList;
    input.blocks = &m_BlockList;
    input.drillTools = &g_HoleList;
    for (const CRegistrationHole& hole : ReadRegistrationHoles())
        input.registrationHoles.push_back(hole.at);
    input.resumeCount = m_ResumeCount;
    // Between jobs the resume count is 0: after an engraving of this board
    // was stopped, Continue takes it up from its stored progress, and the
    // estimate covers what is left of it, not the whole side.
    if (input.resumeCount == 0) {
        const CStoredWork stored = ReadStoredWork();
        const std::uint64_t storedFor = FingerprintFromText(stored.job);
        std::int32_t count = 0;
        RegGetLong("count", count);
        if (stored.name == "TP" && count > 0 &&
            (storedFor == 0 || storedFor == MachiningDataFingerprint()))
            input.resumeCount = count;
    }
    input.layerVisible = [this](const std::string& name) { return IsLayerVisible(name.c_str()) != 0; };
    input.isolationSegments = m_Doc.m_GridPathList.size();
    for (const auto& region : m_Doc.m_ClearRegionList)
        input.clearingStrokes += region->strokes.size();
    report.Estimate(input);
}

void CVelmView::RegisterSurfaceCommands()
{
    m_Commands.OnCommand(ID_MACHINE_SURFACE_PROBE, [this] { OnMachinePlaneDetect(); });
    m_Commands.OnUpdateCommand(ID_MACHINE_SURFACE_PROBE,
                               [this](CCmdUI& ui) { OnUpdateMachinePlaneDetect(ui); });
    m_Commands.OnCommand(ID_SURFACE_COMPENSATION, [this] { OnToggleSurfaceMap(); });
    m_Commands.OnUpdateCommand(ID_SURFACE_COMPENSATION,
                               [](CCmdUI& ui) { ui.SetCheck(g_SurfaceCompensation ? 1 : 0); });
    m_Commands.OnCommand(ID_WINDOW_TIME_ESTIMATE, [this] { OnEstimateTime(); });
}
