// The raster of a clearing tool: the rows alone cut, short intervals
// pruned, the plunge written into every interval. It calls the run's steps
// of scan_isolation_internal.h and the walks' pruning.
#include "planning/scan_isolation.h"

#include "planning/path_generation.h"
#include "planning/scan_isolation_internal.h"
#include "records/board_model.h"
#include "ui/message_dlg.h"

using namespace scan_isolation_internal;

int CutClearingRows(CBoardModel& model, float offset, int pitch, const CPlanningHooks& hooks)
{
    model.m_GridStep = pitch;
    if (pitch <= 0)
        return 0;
    CRunSettings run;
    run.offset = offset;
    run.linkEnds = false;
    run.generatePaths = false;
    run.cutColumns = false;
    CCalculating calculating;
    CMessageDlg notice;
    if (!CutToolRaster(model, run, hooks, notice))
        return 0;
    PruneShortIntervals(model);
    PlungeIntervals(model);
    FinishRun(model, hooks);
    return 1;
}
