// The general scan-line isolation run, which serves the calculation
// settings and the processing macros, and the scope a planning run keeps
// while it works. The run's steps live in scan_isolation_internal.h; the
// tool runs, the clearing rows and the offset engine's grid passes have files
// of their own (isolation_tool_layers.cpp, isolation_clearing_rows.cpp,
// template_grid_pass.cpp, grid_passes_ahead.cpp).
#include "planning/scan_isolation.h"

#include "planning/scan_isolation_internal.h"
#include "platform/program_state.h"
#include "records/board_model.h"
#include "ui/edit_wnd.h"
#include "ui/message_dlg.h"

using namespace scan_isolation_internal;

CCalculating::CCalculating()
{
    g_Calculating = 1;
    if (g_MeasureDataWnd.IsVisible())
        g_MeasureDataWnd.ShowWindow(false);
    if (g_RouteDataWnd.IsVisible())
        g_RouteDataWnd.ShowWindow(false);
}

CCalculating::~CCalculating() { g_Calculating = 0; }

void CalcIsolationLines(CBoardModel& model, float offset, int pitch, int generateLines,
                        const CPlanningHooks& hooks)
{
    model.m_GridStep = pitch;
    CCalculating calculating;
    CRunSettings run;
    run.offset = offset;
    run.endCaps = true;
    run.generatePaths = generateLines != 0;
    bool cancelled = false;
    CMessageDlg notice;
    cancelled = !CutRasterWithProgress(model, run, hooks, notice);
    WalkAndPlunge(model, run, hooks, notice, cancelled);
    FinishRun(model, hooks);
}
