// The offset engine's single grid pass: its pitch and settings, the raster
// cut from the marked copper, the walks over it with their pieces reaching
// into the tips of narrow wedges, and the first isolation's cut through the
// necks between nets. It calls the run's steps of scan_isolation_internal.h,
// the walks, the ordering's wedge reach and the necks' cut.
#include "planning/scan_isolation.h"

#include "planning/isolation_necks.h"
#include "planning/path_generation.h"
#include "planning/path_ordering.h"
#include "planning/scan_isolation_internal.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "resource_ids.h"
#include "ui/message_dlg.h"

#include <algorithm>

using namespace scan_isolation_internal;

namespace {

// The offset engine's grid passes use no coarser pitch (mil).
constexpr int kTemplatePitchLimit = 6;

}  // namespace

namespace scan_isolation_internal {

int TemplatePitch(float distance)
{
    return std::min(static_cast<int>(distance / 2.0f), kTemplatePitchLimit);
}

namespace {

// The settings of a grid pass at `distance`. Beside copper the grid does not
// cut (the exact groups') a rectangle is widened round; where the grid holds
// all the copper, a square corner meets the others' widened copper on the
// raster and is cut off there. The discs go to `corners`: they are the
// walks' sources and live until the walks are done.
CRunSettings TemplateRun(const CBoardModel& model, float distance, COwnedList<CFlashRecord>& corners)
{
    CRunSettings run;
    run.offset = distance;
    run.markedOnly = true;
    run.numberNets = false;
    const bool someUncut =
        std::any_of(model.m_TrackList.begin(), model.m_TrackList.end(), [](const auto& t) { return !t->used; }) ||
        std::any_of(model.m_FlashList.begin(), model.m_FlashList.end(), [](const auto& f) { return !f->used; });
    if (someUncut)
        run.roundCorners = &corners;
    return run;
}

}  // namespace

CRunSettings AllCopperRun(float distance)
{
    CRunSettings run;
    run.offset = distance;
    run.numberNets = false;
    return run;
}

void WalkTemplate(CBoardModel& model, float distance, const CWalkStepHook& drawStep)
{
    // The offset engine takes these pieces for exact ones: they keep to the
    // points walked, round ends round.
    const std::size_t before = model.m_GridPathList.size();
    GenerateWalkPaths(model, drawStep, CWalkPieces::True);
    // Its pieces are not ordered into chains as the isolation's are, but
    // they part the copper the same way: into the tips of narrow wedges.
    CRunCopper copper(model);
    ReachIntoWedges(model.m_GridPathList, before, model.m_GridStep, ReachTest(copper, distance));
    model.m_IsolationDone = 1;
}

}  // namespace scan_isolation_internal

int TemplateGridPass(CBoardModel& model, float distance, const CPlanningHooks& hooks)
{
    const int pitch = TemplatePitch(distance);
    if (pitch <= 0)
        return 1;
    model.m_GridStep = pitch;
    COwnedList<CFlashRecord> corners;
    const CRunSettings run = TemplateRun(model, distance, corners);
    CCalculating calculating;
    CMessageDlg notice;
    if (!CutRasterWithProgress(model, run, hooks, notice))
        return 0;
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_PATHS);
    WalkTemplate(model, distance, hooks.drawStep);
    return 1;
}

void CutThroughNecks(CBoardModel& model, float distance)
{
    CutIsolationNecks(model, distance, std::max(TemplatePitch(distance), 1));
}
