// The isolation and milling runners (job codes 2 and 3) and the combined
// job that runs one after the other with one tool (code 5), which both
// runners watch for. They cut with the moves of path_jobs_internal.h.
#include "machining/path_jobs_internal.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "machining/position_dlg.h"
#include "platform/message_pump.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"

#include <algorithm>
#include <map>

using namespace path_jobs_internal;

int g_IsoMillPhase = 0;

namespace {

const CProgramObjectReset s_Reset([] { g_IsoMillPhase = 0; });

}  // namespace

// ---- Isolation ----

void RunIsolationJob(CRunnerView& view, CPathJobData& data)
{
    g_PlungeOffsetPulses = 0;
    RunnerShowAndHome(view);
    RunnerClaim();
    RunnerStartTimer(view);
    if (g_SkipProbeTest == 0)
        RunnerMoveToAreaCorner();
    RunnerPause(50);
    ShowRunnerCaption(LoadResString(IDS_MACHINE_POSITION));
    const COwnedList<CLayoutBlock>& blocks = view.Blocks();
    if (blocks.empty() || !data.isoSegments)
        return;

    const COwnedList<CGridPathSegment>& segments = *data.isoSegments;
    const std::size_t items = blocks.size() * segments.size();
    const double total = static_cast<double>(items) + 1.0;
    CCutRules rules;
    rules.feed = g_EngraveSpeed;
    rules.arcProgress = true;
    rules.arcLimit = 8.0f;
    rules.arcSpeed = 8.0f;
    bool firstTravel = true;
    const std::string requestPrompt = LoadResString(IDS_CHANGE_CUTTING_TOOL);
    LastEnd last;
    std::size_t next = ResumeStart(view, items);
    // Where the tool last went down: the segments of its chain are sent
    // on without a wait for each, and a limit switch that stopped one is
    // seen at a wait segments later, so none of them is known to be cut
    // until the tool is lifted.
    std::size_t chainFirst = next;
    const CLayoutBlock* copyOf = nullptr;
    for (; next < items && !g_AbortFlag && g_JobCode != JOB_IDLE; ++next) {
        const CLayoutBlock& block = *blocks[next / segments.size()];
        const CGridPathSegment& s = *segments[next % segments.size()];
        if (&block != copyOf) {
            copyOf = &block;
            last.reset();
        }
        StoreProgress(static_cast<long>(next));
        ShowCount(static_cast<long>(next), total);
        // STOP is served between items also when no wait had to pump.
        PumpMessages();
        if (view.ToolChangeRequest()) {
            view.ChangeTool(requestPrompt, 1);
            PlungeTool(g_EngraveSpeed);
        }
        if (g_AbortFlag)
            break;
        if (data.markIso)
            data.markIso(block, s);
        g_PlungeOffsetPulses = static_cast<int>(s.value);
        if (s.doneMark == 0) {
            // Placed in the frame the taught targets measured, as the
            // drilling places the holes these lines go round.
            const CCopy copy{&block, EAlign::Registration};
            const CCutSegment seg{CDPoint(s.x1, s.y1), CDPoint(s.x2, s.y2), CDPoint(s.cx, s.cy),
                                  s.type};
            if (!Continues(last, seg.start)) {
                LiftTool();
                chainFirst = next;
                if (!RunnerServeToolChangeRequest(view, requestPrompt, 1))
                    break;
                if (!TravelTo(copy.Machine(seg.start)))
                    break;
                if (firstTravel) {
                    g_PlungeSpeed = 3.0f;
                    view.ChangeTool(LoadResString(IDS_CHANGE_TO_ENGRAVING_CUTTER), 1);
                    firstTravel = false;
                }
                if (g_AbortFlag)
                    break;
                PlungeTool(g_EngraveSpeed);
            }
            CutSegment(view, copy, seg, rules, static_cast<long>(next));
            last = seg.end;
        }
        if (data.markIso)
            data.markIso(block, s);
    }

    CloseLift(false);
    if (g_AbortFlag) {
        // Stopped by a fault of the machine: Continue takes the job up with
        // the chain that was under way.
        if (MachineStopTold())
            StoreProgress(static_cast<long>(chainFirst));
        RunnerAbandon(view, false);
        return;
    }
    if (g_JobCode != JOB_ISOLATE_MILL) {
        StopAtHome(view);
    }
    // The name first: a death between the writes must not leave this job
    // to continue from its start.
    StoreWorkName("");
    RegSetLongValue("OUTLINE_NOW", 0);
    StoreProgress(0);
}

// ---- Milling ----

namespace {

struct CStrokeVisit {
    const CClearRegion* region;
    const CLayoutBlock* block;
    std::size_t stroke;
    // The stroke's number in the clearing range (from 1): every copy cuts
    // the same strokes, so the range numbers each stroke once.
    long number;
};

// Regions outermost, then the copies, then the region's strokes.
std::vector<CStrokeVisit> StrokeOrder(const COwnedList<CClearRegion>& regions,
                                      const COwnedList<CLayoutBlock>& blocks)
{
    std::vector<CStrokeVisit> order;
    long before = 0;
    for (const auto& region : regions) {
        for (const auto& block : blocks)
            for (std::size_t i = 0; i < region->strokes.size(); ++i)
                order.push_back({region.get(), block.get(), i, before + static_cast<long>(i) + 1});
        before += static_cast<long>(region->strokes.size());
    }
    return order;
}

// A stroke is cut when it has a length and no range command set it aside;
// where its ends lie is no test of that.
bool StrokeToCut(const CClearStroke& s)
{
    return s.doneMark == 0 && CDPoint(s.x1, s.y1) != CDPoint(s.x2, s.y2);
}

}  // namespace

void RunMillJob(CRunnerView& view, CPathJobData& data, int argument)
{
    g_PlungeOffsetPulses = 0;
    if (g_JobCode != JOB_ISOLATE_MILL) {
        view.MachineHome();
        SendDefaultSpeed();
    }
    g_PositionDlg.CreateOnce();
    g_PositionDlg.ShowWindow(true);
    if (g_AbortFlag)
        return;
    g_MachineLink.CmdCO();
    g_MachineLink.Send();
    RunnerClaim();
    g_PositionPollOff = 0;
    if (g_SkipProbeTest == 0 && argument == 0) {
        RunnerMoveToAreaCorner();
        RunnerWait();
    }
    RunnerPause(50);
    const COwnedList<CLayoutBlock>& blocks = view.Blocks();
    if (!data.regions || data.regions->empty() || blocks.empty())
        return;

    const std::vector<CStrokeVisit> order = StrokeOrder(*data.regions, blocks);
    // The range resume numbers a stroke once for every copy and cuts the
    // strokes of its range on every copy again, none before its first. So
    // the progress kept is the stroke reached only on the region's last
    // copy; on an earlier one the copies after it still lack the region's
    // strokes before the one reached, and the progress is the region's
    // first stroke that this run cuts.
    std::map<const CClearRegion*, long> regionFirstCut;
    for (const CStrokeVisit& visit : order)
        if (StrokeToCut(*visit.region->strokes[visit.stroke]))
            regionFirstCut.emplace(visit.region, visit.number);
    const CLayoutBlock* lastCopy = blocks.back().get();
    // The progress where the tool last went down: the strokes of its chain
    // are followed only until the controller says it is ready, which it
    // also says under an emergency stop, after a reset or a limit switch,
    // so none of them is known to be cut until the tool is lifted. 0: none
    // yet.
    long chainFirst = 0;
    long unconfirmed = 0;
    const double total = static_cast<double>(order.size());
    CCutRules rules;
    rules.feed = g_ParamM19;
    rules.nowName = "MILL_NOW";
    rules.followBothLinks = true;
    rules.followLimit = 500.0;
    const std::string requestPrompt = LoadResString(IDS_CHANGE_CUTTING_TOOL);
    int cutter = 0;
    LastEnd last;
    const CLayoutBlock* copyOf = nullptr;
    const CClearRegion* regionOf = nullptr;
    std::size_t next = ResumeStart(view, order.size());
    // The same chain's first stroke in this run's order, for Continue.
    std::size_t chainFirstVisit = next;
    for (; next < order.size() && !g_AbortFlag; ++next) {
        const CStrokeVisit& visit = order[next];
        if (visit.region != regionOf) {
            regionOf = visit.region;
            PumpMessages();
            if (visit.region->step != cutter && argument == 0) {
                SendDefaultSpeed();
                cutter = visit.region->step;
                g_PlungeSpeed = 3.0f;
                view.ChangeTool(FormatResText(IDS_CHANGE_TO_MILLING_CUTTER, cutter), 1);
                RunnerPause(100);
            }
            if (g_AbortFlag)
                break;
            copyOf = nullptr;
        }
        if (visit.block != copyOf) {
            copyOf = visit.block;
            last.reset();
        }
        ShowCount(static_cast<long>(next), total);
        StoreProgress(static_cast<long>(next));
        PumpMessages();
        if (g_AbortFlag)
            break;
        if (view.ToolChangeRequest()) {
            view.ChangeTool(requestPrompt, 1);
            PlungeTool(g_EngraveSpeed);
        }
        const COwnedList<CClearStroke>& strokes = visit.region->strokes;
        const CClearStroke& s = *strokes[visit.stroke];
        if (data.markStroke)
            data.markStroke(*visit.block, s);
        g_PlungeOffsetPulses = s.plungeValue;
        if (StrokeToCut(s)) {
            const CCopy copy{visit.block, EAlign::Registration};
            CCutSegment seg{CDPoint(s.x1, s.y1), CDPoint(s.x2, s.y2), CDPoint(), 0};
            long reached = visit.number;
            if (visit.block != lastCopy && regionFirstCut.count(visit.region))
                reached = regionFirstCut[visit.region];
            unconfirmed = chainFirst ? std::min(chainFirst, reached) : reached;
            if (Continues(last, seg.start)) {
            } else if (Continues(last, seg.end)) {
                // Cut backwards, from where the tool stands to the start.
                seg.end = seg.start;
                seg.start = *last;
            } else {
                LiftTool();
                chainFirst = reached;
                chainFirstVisit = next;
                RunnerServeToolChangeRequest(view, requestPrompt, 1);
                TravelTo(copy.Machine(seg.start));
                PlungeTool(g_ParamM19);
            }
            if (s.pen == 0) {
                if (visit.stroke + 1 < strokes.size()) {
                    LiftTool();
                    TravelTo(copy.Machine(seg.end));
                    PlungeTool(g_ParamM19);
                }
            } else {
                // The stroke reached, as the clearing range numbers it:
                // after a STOP the range it proposes starts there.
                CutSegment(view, copy, seg, rules, reached);
            }
            last = seg.end;
        }
        if (data.markStroke)
            data.markStroke(*visit.block, s);
    }

    CloseLift(false);
    if (g_AbortFlag) {
        // Stopped by a fault of the machine, seen at a wait strokes later:
        // the range, and Continue, take the job up with the chain that was
        // under way.
        if (MachineStopTold()) {
            if (unconfirmed > 0)
                RegSetLongValue("MILL_NOW", static_cast<std::int32_t>(unconfirmed));
            StoreProgress(static_cast<long>(chainFirstVisit));
        }
        RunnerAbandon(view, false);
        return;
    }
    StopAtHome(view);
    RegSetLongValue("MILL_NOW", 0);
    StoreWorkName("");
}

void RunIsolateAndMill(CRunnerView& view, CPathJobData& data, int fresh)
{
    if (fresh) {
        g_IsoMillPhase = 2;
        g_MachineOffset = 0;
    }
    // Under a name of its own: Continue takes up the isolation half and then
    // mills. Under the isolation's name it cut only the isolation, and the
    // clearing was never milled, without a word.
    StoreWorkName(kIsolateMillWork);
    if (g_IsoMillPhase == 2) {
        RunIsolationJob(view, data);
        // The milling half counts its own strokes from its first.
        view.ResumeCount() = 0;
    }
    if (g_AbortFlag) {
        g_JobCode = JOB_IDLE;
        return;
    }
    g_JobCode = JOB_ISOLATE_MILL;
    g_IsoMillPhase = 1;
    StoreWorkName("MILL");
    RunMillJob(view, data, g_MachineModel == "ZELTA6" ? 0 : 1);
    g_JobCode = JOB_IDLE;
}
