// The engraving runners: the side's visible path layers (job code 12),
// their selection where it lies on the board (code 13), and a drawing layer
// of the machining data dialog (code 15). They share one layer walk with its
// tool prompts by size, working time and distance, and cut with the moves
// of path_jobs_internal.h.
#include "machining/path_jobs_internal.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/working_depth.h"
#include "machining/probe_test_dlg.h"
#include "machining/tool_change.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"

#include <cmath>
#include <cstdint>

using namespace path_jobs_internal;

namespace {

// The tool prompt of the engraving jobs.
enum class EEngraveKind { Board, Selection, CamData };

// What the three engraving jobs share: their layer walk, the tool prompts by
// size, time and distance, the pen-up travel and the cut.
struct CEngraveRun {
    CEngraveRun(CRunnerView& runnerView, EEngraveKind jobKind) : view(runnerView), kind(jobKind) {}

    CRunnerView& view;
    EEngraveKind kind;
    CCutRules rules;
    bool chinese = false;
    std::optional<float> lastTool;  // none: the first segment prompts
    std::uint32_t toolStart = 0;  // the host's clock when the tool began
    int dwellMs = 0;
    long cutDistance = 0;
    bool toolChanges = true;        // CAM data: the dialog's tool change box
    CLayerDepth depth;

    // The start of the engraving of the side and of its selection: nothing
    // when there is nothing to engrave; the job claimed and the table at the
    // machining area's corner. False when the job ends here.
    bool Open(const std::vector<CLayerVisit>& order, bool stopTimerOnAbort)
    {
        if (order.empty())
            return false;
        ClaimLayerJob(view);
        if (!ReachAreaCorner(view, stopTimerOnAbort))
            return false;
        RunnerPause(50);
        ShowRunnerCaption(LoadResString(IDS_MACHINE_POSITION));
        rules.feed = g_EngraveSpeed;
        rules.arcLimit = kEngraveArcLimit;
        return true;
    }

    bool Prompt(const CPathRecord& layer)
    {
        std::string text;
        if (kind == EEngraveKind::Board)
            text = EngraveToolPrompt(layer.size, layer.depth, chinese, dwellMs);
        else
            text = FormatResText(IDS_TOOL_SIZE, static_cast<double>(layer.size) * 2.54 / 100.0);
        lastTool = layer.size;
        if (kind == EEngraveKind::CamData)
            ShowRunnerCaption(text);
        view.ChangeTool(text, 1);
        depth.Apply();
        if (g_AbortFlag)
            return false;
        toolStart = GetTickCount();
        if (kind == EEngraveKind::CamData)
            RegSetInt("machineoffset", g_MachineOffset);
        if (kind != EEngraveKind::Selection) {
            cutDistance = 0;
            g_ToolDown = 1;
        }
        SendXYSpeed(rules.feed);
        return true;
    }

    // The checks before a segment: the working time of the tool, then the
    // prompt for a new size or an asked change. False: leave the job.
    bool BeforeSegment(const CPathRecord& layer)
    {
        if (kind != EEngraveKind::CamData && WorkingTimeOver(toolStart, GetTickCount(), g_CheckTime)) {
            view.ToolChangeRequest() = 1;
            if (kind == EEngraveKind::Selection)
                AfxMessageBox("Check Tool Again !");
        }
        bool prompt = view.ToolChangeRequest() != 0;
        if (kind == EEngraveKind::Board)
            prompt = prompt || !lastTool || std::fabs(*lastTool - layer.size) > 6.0f;
        else
            prompt = prompt || !lastTool || *lastTool != layer.size;
        if (kind == EEngraveKind::CamData && !toolChanges)
            prompt = false;
        if (prompt && !Prompt(layer))
            return false;
        return !g_AbortFlag;
    }

    // The travel with the tool lifted to the segment's start. False: leave.
    bool Travel(const CCopy& copy, const CDPoint& start)
    {
        LiftTool();
        depth.Apply();
        if (kind == EEngraveKind::Board && RunnerStopped())
            return false;
        if (!RunnerServeToolChangeRequest(view, LoadResString(IDS_CHANGE_CUTTING_TOOL), 1) &&
            g_AbortFlag)
            return false;
        if (g_ToolDistance > 0 && cutDistance > g_ToolDistance) {
            cutDistance = 0;
            if (kind == EEngraveKind::Board)
                view.ChangeTool("Re-Test Tool !", 1);
            else
                ProbeToolHeight(view);
        }
        if (kind == EEngraveKind::Board ? RunnerStopped() : g_AbortFlag != 0)
            return false;
        if (!TravelTo(copy.Machine(start)))
            return false;
        PlungeTool(rules.feed);
        if (kind == EEngraveKind::Board && dwellMs > 0)
            RunnerPause(static_cast<unsigned>(dwellMs));
        return !g_AbortFlag;
    }

    // A check line: the tool up and the table before the area's corner for
    // the operator to look; the next segment travels afresh.
    void CheckLine(LastEnd& last)
    {
        RunnerWait();
        g_ToolDown = 0;
        SendZSpeed(g_LiftSpeed);
        SendZTo(GetZUpPulses());
        RunnerWait();
        SendXYTo(g_LayoutExtent.left - 508.0, g_LayoutExtent.top - 508.0);
        RunnerWait();
        AfxMessageBox("Check Line !");
        last.reset();
    }

    // Walks `order` from `next`: the prompts, the travels and the cuts.
    void Walk(const std::vector<CLayerVisit>& order, std::size_t next, double total)
    {
        LastEnd last;
        const CLayoutBlock* copyOf = next < order.size() ? order[next].block : nullptr;
        const CPathRecord* layerOf = nullptr;
        const CCopy noCopy{nullptr, EAlign::Registration};
        for (; next < order.size() && !g_AbortFlag && g_JobCode != JOB_IDLE; ++next) {
            const CLayerVisit& visit = order[next];
            if (visit.layer != layerOf) {
                if (layerOf && kind != EEngraveKind::Selection)
                    RunnerWait();
                layerOf = visit.layer;
                depth.Reached(visit.layer->depth);
                if (kind != EEngraveKind::Selection)
                    last.reset();
            }
            if (visit.block != copyOf) {
                copyOf = visit.block;
                last.reset();
            }
            if (kind != EEngraveKind::CamData) {
                StoreProgress(static_cast<long>(next));
                ShowCount(static_cast<long>(next), total);
            }
            PumpMessages();
            if (!BeforeSegment(*visit.layer))
                break;
            if (visit.segment->flag != 0 || (visit.block && visit.block->m_Selected))
                continue;
            const CCopy copy = visit.block ? CCopy{visit.block, EAlign::Registration} : noCopy;
            const CCutSegment seg = FromPath(*visit.segment);
            cutDistance = static_cast<long>(static_cast<double>(cutDistance) + seg.Length());
            const bool travel = kind == EEngraveKind::Board
                                    ? !last || !EngraveJoins(last->x, last->y, seg.start.x, seg.start.y)
                                    : !Continues(last, seg.start);
            if (travel && !Travel(copy, seg.start))
                break;
            depth.Apply();
            // A controller sweeps an arc about its centre from where the
            // tool stands: from beside the arc's start it would cut a
            // circle of another radius, the whole arc off the plan. The
            // tool goes onto the start first; a line just ends where
            // planned.
            if (!travel && !seg.IsLine() && *last != seg.start) {
                const CCutSegment onto{*last, seg.start, CDPoint(), 0};
                CutSegment(view, copy, onto, rules, static_cast<long>(next));
            }
            CutSegment(view, copy, seg, rules, static_cast<long>(next));
            last = seg.end;
            if (seg.type == 10)
                CheckLine(last);
        }
        RunnerWait();
    }
};

std::vector<const CPathRecord*> LayersWhere(const CPathJobData& data,
                                            const std::function<bool(const CPathRecord&)>& pick)
{
    std::vector<const CPathRecord*> layers;
    if (data.layers)
        for (const auto& layer : *data.layers)
            if (pick(*layer))
                layers.push_back(layer.get());
    return layers;
}

bool Visible(const CPathJobData& data, const std::string& name)
{
    return !data.layerVisible || data.layerVisible(name);
}

}  // namespace

std::string EngraveToolPrompt(float sizeMil, float depthValue, bool chinese, int& dwellMs)
{
    const double mm = static_cast<double>(sizeMil) * 2.54 / 100.0;
    std::string text = FormatResText(IDS_TOOL_SIZE, mm);
    auto near = [mm](double v) { return std::fabs(mm - v) < 0.01; };
    const char* word = nullptr;
    if (near(0.15)) {
        const bool shallow = depthValue / g_ZPulsesPerMM - 0.055 < 0.01;
        word = shallow ? (chinese ? " (黃)" : " ( yellow )") : (chinese ? " (綠)" : " ( green )");
        dwellMs = 0;
    } else if (near(0.2)) {
        word = chinese ? " (黃)" : " ( yellow )";
        dwellMs = 0;
    } else if (near(0.5)) {
        word = chinese ? " (藍)" : " ( blue )";
        dwellMs = 100;
    } else if (near(1.5)) {
        word = chinese ? " (紅)" : " ( red )";
        dwellMs = 250;
    }
    if (word)
        text += word;
    return text;
}

void RunEngraveJob(CRunnerView& view, CPathJobData& data)
{
    CEngraveRun run(view, EEngraveKind::Board);
    run.toolStart = GetTickCount();
    g_SkipProbeTest = 0;
    run.chinese = ChineseLanguage();
    view.SaveResumeProject();
    g_PlungeOffsetPulses = 0;
    const COwnedList<CLayoutBlock>& blocks = view.Blocks();
    const std::vector<const CPathRecord*> layers = LayersWhere(data, [&](const CPathRecord& l) {
        return l.side == g_CurrentSide && Visible(data, l.name);
    });
    const std::vector<CLayerVisit> order = LayerOrder(layers, &blocks);
    if (!run.Open(order, true))
        return;
    run.rules.arcSpeed = kEngraveArcSpeed;
    const std::size_t next = ResumeStart(view, order.size());
    run.toolStart = GetTickCount();
    view.ToolChangeRequest() = 1;
    run.Walk(order, next, static_cast<double>(order.size()));
    if (g_AbortFlag) {
        RunnerAbandon(view, true);
        return;
    }
    CloseLift(false);
    FinishPathJob(view, IDS_ENGRAVING_DONE, false);
}

namespace {

// A selection layer's name: the base layer's name with "-S"; the base name
// is the name up to its first "-".
bool SelectionOf(const CPathRecord& layer, std::string& base)
{
    if (layer.name.find("-S") == std::string::npos)
        return false;
    base = layer.name.substr(0, layer.name.find('-'));
    return true;
}

}  // namespace

void RunEngraveSelectionJob(CRunnerView& view, CPathJobData& data)
{
    CEngraveRun run(view, EEngraveKind::Selection);
    run.toolStart = GetTickCount();
    g_SkipProbeTest = 0;
    g_PlungeOffsetPulses = 0;
    const std::vector<const CPathRecord*> layers = LayersWhere(data, [&](const CPathRecord& l) {
        std::string base;
        return l.side == g_CurrentSide && SelectionOf(l, base) && Visible(data, base);
    });
    const std::vector<CLayerVisit> order = LayerOrder(layers, nullptr);
    if (!run.Open(order, false))
        return;
    run.rules.arcSpeed = 8.0f;
    run.rules.mirrorArcs = false;
    run.Walk(order, ResumeStart(view, order.size()), static_cast<double>(order.size()));
    CloseLift(false);
    if (g_AbortFlag) {
        RunnerAbandon(view, false);
        return;
    }
    FinishPathJob(view, IDS_ENGRAVING_DONE, false);
}

void RunCamEngraveJob(CRunnerView& view, CPathJobData& data, int spindleOn, bool toolChanges,
                      bool spindleStaysOn)
{
    CEngraveRun run(view, EEngraveKind::CamData);
    run.toolChanges = toolChanges;
    g_PlungeOffsetPulses = 0;
    g_SkipProbeTest = 0;
    RunnerShowAndHome(view);
    RunnerClaim();
    if (g_PlungeSpeed < 1.0f || g_PlungeSpeed > 30.0f)
        g_PlungeSpeed = 3.0f;
    RunnerStartTimer(view);
    RunnerMoveToAreaCorner();
    PumpMessages();
    RunnerWait();
    RunnerPause(50);
    if (spindleOn)
        SendOutput(7, 1);
    ShowRunnerCaption(LoadResString(IDS_MACHINE_POSITION));
    const COwnedList<CLayoutBlock>& blocks = view.Blocks();
    if (blocks.empty()) {
        view.StopTimer();
        return;
    }
    const std::vector<const CPathRecord*> layers =
        LayersWhere(data, [](const CPathRecord& l) { return l.side == 5; });
    const std::vector<CLayerVisit> order = LayerOrder(layers, &blocks);
    const std::size_t next = ResumeStart(view, order.size());
    if (!run.toolChanges) {
        if (g_SpindleOn != 1)
            SendOutput(7, 1);
        RegGetInt("machineoffset", g_MachineOffset);
    }
    run.rules.feed = g_ParamM7;
    run.Walk(order, next, 0.0);
    g_ToolDown = 0;
    SendZTo(GetZUpPulses());
    RunnerWait();
    g_JobCode = JOB_IDLE;
    g_PlungeOffsetPulses = 0;
    if (g_AbortFlag) {
        RunnerAbandon(view, true);
        return;
    }
    PulseSignalOutput();
    g_JobRunning = 0;
    if (!spindleStaysOn)
        SendOutput(7, 0);
    RunnerReturnHome(view, false);
}
