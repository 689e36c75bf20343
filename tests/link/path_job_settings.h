// The machine the path-job tests cut on: a KX1100 with the probe test and
// the fixed plunge off, the depths, lifts and speeds the expected cuts are
// worked out with, no surface map, and a layout of 20000 by 10000 pulses.
#pragma once

#include "link/working_depth.h"
#include "machining/machine_setup.h"
#include "machining/probe_test_dlg.h"
#include "records/board_records.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"

inline void SetPathJobMachine()
{
    g_PortState = 0;
    g_MachineModel = "KX1100";
    g_ToolChangePosition = 0;
    g_SkipProbeTest = 0;
    g_FixedPlungeMode = 0;
    g_ZTop = 10.0f;
    g_EngraveDepth = 0.1f;
    g_RouteDepth = 1.6f;
    g_RouteAutoFlag = 1;
    g_LiftHeight = 2.0f;
    g_LiftSpeed = 50.0f;
    g_RapidSpeed = 100.0f;
    g_RouteSpeed = 10.0f;
    g_EngraveSpeed = 10.0f;
    g_ParamM19 = 5.0f;
    g_ToolDistance = 0;
    g_CheckTime = 0;
    g_CurrentSide = 0;
    g_PlungeOffsetPulses = 0;
    g_MachineOffset = 0;
    g_SurfaceGrid.m_Points.clear();
    g_LayoutExtent = {0, 0, 20000, 10000};
}
