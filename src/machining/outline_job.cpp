// The outline runner (job code 4): the visible route layers of every panel
// copy in passes of growing depth, with the route tool's prompts and the
// layers the outline and its range resume count. It cuts with the moves of
// path_jobs_internal.h.
#include "machining/path_jobs_internal.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "machining/job_gate.h"
#include "machining/tool_change.h"
#include "platform/message_pump.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace path_jobs_internal;

namespace {

// The route tool in the spindle, kept from one outline run to the next.
float s_LastRouteTool = 0.0f;

const CProgramObjectReset s_Reset([] { s_LastRouteTool = 0.0f; });

}  // namespace

std::vector<const CPathRecord*> OutlineRouteLayers(
    const COwnedList<CPathRecord>& layers, const std::function<bool(const std::string&)>& visible)
{
    std::vector<const CPathRecord*> route;
    for (const auto& layer : layers)
        if (layer->side == 5 && (!visible || visible(layer->name)))
            route.push_back(layer.get());
    return route;
}

std::vector<float> RoutePassDepths(float total, bool stepped)
{
    std::vector<float> passes;
    float depth = 0.0f;
    while (total > depth) {
        depth += 0.6f;
        if (depth > total || !stepped)
            depth = total;
        passes.push_back(depth);
    }
    return passes;
}

std::string RouteToolPrompt(float sizeMil, bool chinese)
{
    const double mm = static_cast<double>(sizeMil) * 2.54 / 100.0;
    if (chinese && std::fabs(mm - 1.5) < 0.01)
        return "成型刀直徑 1.5 mm (白)";
    return FormatResText(IDS_TOOL_SIZE, mm);
}

void RunOutlineJob(CRunnerView& view, CPathJobData& data)
{
    const bool chinese = ChineseLanguage();
    const COwnedList<CLayoutBlock>& blocks = view.Blocks();
    if (blocks.empty())
        return;
    view.SaveResumeProject();
    g_PlungeOffsetPulses = 0;
    std::vector<const CPathRecord*> layers;
    if (data.layers)
        layers = OutlineRouteLayers(*data.layers, data.layerVisible);
    const std::vector<CLayerVisit> order = LayerOrder(layers, &blocks);
    if (order.empty())
        return;
    ClaimLayerJob(view);
    if (g_SkipProbeTest == 1)
        SendOutput(7, 1);
    else
        s_LastRouteTool = -1.0f;
    if (!ReachAreaCorner(view, false))
        return;
    ShowRunnerCaption(LoadResString(IDS_MACHINE_POSITION));
    view.ResumeCount() = 0;

    CCutRules rules;
    rules.feed = g_RouteSpeed;
    rules.nowName = nullptr;  // the record reached is stored before each visit
    rules.arcLimit = 8.0f;
    rules.arcSpeed = 8.0f;
    const std::string requestPrompt = LoadResString(IDS_CHANGE_CUTTING_TOOL);
    const float totalDepth = g_RouteDepth;
    const double total = static_cast<double>(order.size());
    long counter = 0;
    long cutDistance = 0;
    CLayerDepth layerDepth;
    const std::vector<float> passes = RoutePassDepths(totalDepth, g_RouteAutoFlag != 0);
    // The range resume numbers a record once for every copy and cuts the
    // records of its range in every pass and on every copy again, none
    // before its first. So the progress kept is the record reached only in
    // the last pass on the last copy cut; on an earlier copy the copies
    // after it still lack the layer's records before the one reached, and
    // in an earlier pass every record still lacks its deeper passes: the
    // progress is then the first record of the layer, or of the run, that
    // this run cuts.
    long firstCut = 0;
    std::map<const CPathRecord*, long> layerFirstCut;
    for (const CLayerVisit& visit : order)
        if (visit.segment->skip == 0) {
            if (firstCut == 0)
                firstCut = visit.record;
            layerFirstCut.emplace(visit.layer, visit.record);
        }
    const CLayoutBlock* lastCopyCut = nullptr;
    for (const auto& block : blocks)
        if (block->m_Selected == 0)
            lastCopyCut = block.get();
    // The progress where the tool last went down: the cuts of its chain are
    // sent without a wait, so none of them is known to be made until the
    // tool is lifted. STOP halts the machine on the record reached; an
    // emergency stop or a controller reset is seen only at a wait, cuts
    // later, and the records since the chain began may not have been cut.
    // 0: none yet.
    long chainFirst = 0;
    long unconfirmed = 0;
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        if (g_AbortFlag)
            break;
        const float depth = passes[pass];
        const bool lastPass = pass + 1 == passes.size();
        g_RouteDepth = depth;
        LastEnd last;
        const CLayoutBlock* copyOf = nullptr;
        const CPathRecord* layerOf = nullptr;
        for (const CLayerVisit& visit : order) {
            if (g_AbortFlag || g_JobCode == JOB_IDLE)
                break;
            if (visit.layer != layerOf) {
                if (layerOf)
                    RunnerWait();
                layerOf = visit.layer;
                copyOf = nullptr;
            }
            if (visit.block != copyOf) {
                copyOf = visit.block;
                last.reset();
                layerDepth.Reached(visit.layer->depth);
            }
            // "count" is left to the job that "WORK" names: the outline is
            // never resumed by Continue, and its count would send that job
            // on from the wrong item. Its own progress is the record reached,
            // numbered as the range resume numbers the outline's records:
            // after a STOP the range it proposes starts with the record that
            // was interrupted, or with the next one when none was, or
            // earlier where the range could not otherwise cut the rest.
            long reached = visit.record;
            if (!lastPass && firstCut != 0)
                reached = firstCut;
            else if (visit.block != lastCopyCut && layerFirstCut.count(visit.layer))
                reached = layerFirstCut[visit.layer];
            unconfirmed = chainFirst ? std::min(chainFirst, reached) : reached;
            RegSetLongValue("OUTLINE_NOW", static_cast<std::int32_t>(reached));
            WriteProgressThrough(counter == 0);
            ShowCount(counter, total);
            PumpMessages();
            if (view.ToolChangeRequest() || s_LastRouteTool != visit.layer->size) {
                const std::string prompt = RouteToolPrompt(visit.layer->size, chinese);
                s_LastRouteTool = visit.layer->size;
                view.ChangeTool(prompt, 1);
                // Stopped at its prompt, the change may have left the last
                // router in the spindle: the next outline asks again.
                if (RunnerStopped())
                    s_LastRouteTool = -1.0f;
                layerDepth.Apply();
                cutDistance = 0;
                g_ToolDown = 1;
                SendXYSpeed(g_RouteSpeed);
                // The change leaves the new tool lifted where the chain was
                // left: the next segment travels and plunges, or the rest of
                // the chain would be cut in the air.
                last.reset();
            }
            if (g_AbortFlag)
                break;
            // A record outside the range of a resume is counted, not cut.
            if (visit.segment->flag == 0 && visit.segment->skip == 0 &&
                visit.block->m_Selected == 0) {
                const CCopy copy{visit.block, EAlign::Registration};
                const CCutSegment seg = FromPath(*visit.segment);
                cutDistance = static_cast<long>(static_cast<double>(cutDistance) + seg.Length());
                if (!Continues(last, seg.start)) {
                    LiftTool();
                    layerDepth.Apply();
                    RunnerServeToolChangeRequest(view, requestPrompt, 1);
                    if (g_ToolDistance > 0 && cutDistance > g_ToolDistance) {
                        cutDistance = 0;
                        ProbeToolHeight(view);
                    }
                    chainFirst = reached;
                    TravelTo(copy.Machine(seg.start));
                    PlungeTool(g_RouteSpeed);
                }
                layerDepth.Apply();
                CutSegment(view, copy, seg, rules, visit.record);
                last = seg.end;
            }
            ++counter;
        }
        RunnerWait();
    }
    CloseLift(false);
    g_RouteDepth = totalDepth;
    if (g_AbortFlag) {
        // Stopped by a fault of the machine: the range starts with the
        // chain that was under way.
        if (MachineStopTold() && unconfirmed > 0)
            RegSetLongValue("OUTLINE_NOW", static_cast<std::int32_t>(unconfirmed));
        RunnerAbandon(view, false);
        return;
    }
    FinishPathJob(view, IDS_ROUTING_DONE, true);
}

