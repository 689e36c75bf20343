// The view's camera and measuring commands: the vision tool bar (focus,
// drill-point sampling, clearing the targets, the measurement report, the
// CCD offset, the calibration hole, the origin adjustment) and the teach
// and measure keys. The work is the machining floor's (vision.h,
// measure_keys.h, camera_offset_dlg.h).
#include "view/velm_view.h"

#include "view/hole_text_walk.h"

#include "link/link_state.h"
#include "machining/camera_offset_dlg.h"
#include "machining/job_gate.h"
#include "machining/measure_keys.h"
#include "machining/vision.h"
#include "settings/vision_targets.h"
#include "ui/cmd_ui.h"
#include "ui/edit_wnd.h"
#include "resource_ids.h"

// Packs the view's home, connect and timer actions into lambdas that capture this, so the hooks
// must not be called after the view is gone.
CMachineViewHooks CVelmView::MachineHooks()
{
    CMachineViewHooks hooks;
    hooks.home = [this] { MachineHome(); };
    hooks.connect = [this] { return ConnectMachine(); };
    hooks.startTimer = [this] { m_TimerId = StartTimer(1, 30); };
    hooks.stopTimer = [this] { StopTimer(); };
    return hooks;
}

// Gives MeasureKey pointers to the view's three measuring points, the new drill diameter and the
// document's panel layout, so the key handler changes them in place; repaint lets it redraw the
// view.
void CVelmView::OnJogKey(unsigned code, int* speedIndex)
{
    CMeasureKeyView keys;
    keys.pointA = &m_MeasurePointA;
    keys.pointB = &m_MeasurePointB;
    keys.pointC = &m_MeasurePointC;
    keys.drillSize = &m_NewDrillDiameter;
    keys.layout = &m_Doc.m_PanelLayout;
    keys.repaint = [this] { Invalidate(); };
    MeasureKey(code, speedIndex, keys);
}

void CVelmView::OnVisionMeasure()
{
    // The dialog gets float copies of points A, B and C; the DoModal result is ignored and nothing
    // is written back to the view.
    CMeasureDlg dialog;
    dialog.m_Points.ax = static_cast<float>(m_MeasurePointA.x);
    dialog.m_Points.ay = static_cast<float>(m_MeasurePointA.y);
    dialog.m_Points.bx = static_cast<float>(m_MeasurePointB.x);
    dialog.m_Points.by = static_cast<float>(m_MeasurePointB.y);
    dialog.m_Points.cx = static_cast<float>(m_MeasurePointC.x);
    dialog.m_Points.cy = static_cast<float>(m_MeasurePointC.y);
    dialog.DoModal();
}

void CVelmView::OnAdjustOrigin()
{
    // AdjustOrigin gets the measurement window wrapped in CDrillTextWalk, the view's block list
    // and the machine hooks; the view is redrawn once it returns.
    CDrillTextWalk measure(g_MeasureDataWnd);
    AdjustOrigin(measure, m_BlockList, MachineHooks());
    Invalidate();
}

void CVelmView::RegisterVisionCommands()
{
    m_Commands.OnCommand(ID_CAMERA_FOCUS, [] { LensFocus(); });
    m_Commands.OnCommand(ID_SAMPLE_DRILLS, [this] { StartDrillSampling(&m_SampleDrillMode); });
    m_Commands.OnCommand(ID_CLEAR_VISION_TARGETS, [] { ClearVisionData(); });
    m_Commands.OnCommand(ID_VISION_MEASURE, [this] { OnVisionMeasure(); });
    m_Commands.OnCommand(ID_CAMERA_OFFSET, [] { ResetCcdOffset(); });
    m_Commands.OnCommand(ID_DRILL_CAMERA_HOLE, [] { DrillLensCalibrationHole(); });
    m_Commands.OnCommand(ID_VISION_SYSTEM, [this] { OnAdjustOrigin(); });
    // One enable rule shared by the six camera items: each is enabled only while
    // MachineIdleAndConnected() holds.
    const auto machineIdle = [](CCmdUI& ui) { ui.Enable(MachineIdleAndConnected()); };
    for (unsigned id : {ID_CAMERA_FOCUS, ID_CLEAR_VISION_TARGETS, ID_VISION_MEASURE,
                        ID_CAMERA_OFFSET, ID_DRILL_CAMERA_HOLE, ID_VISION_SYSTEM})
        m_Commands.OnUpdateCommand(id, machineIdle);
    // Sample drills reuses the idle rule and is checked while m_SampleDrillMode is 1;
    // StartDrillSampling receives that member's address.
    m_Commands.OnUpdateCommand(ID_SAMPLE_DRILLS, [this, machineIdle](CCmdUI& ui) {
        machineIdle(ui);
        ui.SetCheck(m_SampleDrillMode == 1);
    });
}
